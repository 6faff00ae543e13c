// The receiver connection profiles and their file, Profiles.ini.
//
// Profiles.ini holds nine lines per profile, one profile after the other:
// name, host, user, password, FTP port, Telnet port, passive flag (0 or 1),
// shell prompt and list colour (a signed 32-bit number, or an empty line for
// none). Lines end with CR LF; LF alone is read as well. Texts are
// single-byte Windows-1252, written as they are, without quotes.
//
// Nothing here touches a widget: the Options page turns gestures into these
// calls and shows what they return.
#pragma once

#include "link/connection.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrovan {

struct Profile {
    QString name;
    QString host;
    QString user;
    QString password;
    int ftpPort = 0;
    int telnetPort = 0;
    bool passive = false;
    QString prompt;
    // 0x00BBGGRR, or a system colour with the top bit set; none counts as black.
    std::optional<std::int32_t> color;

    bool operator==(const Profile &) const = default;
};

inline constexpr int kMaxProfiles = 101;
inline constexpr int kLinesPerProfile = 9;
// The system colour of the active window's title bar (0x80000002).
inline constexpr std::int32_t kActiveTitleBarColor = static_cast<std::int32_t>(0x80000002u);
inline constexpr const char *kProfilesFileName = "Profiles.ini";

// "TEST Connection" on a LAN address, root / vekru, ports 21 and 23, active
// FTP, prompt "[~]$", the title bar colour.
Profile defaultProfile();

// The file's bytes for these profiles: nine CR LF lines each, CR and LF
// taken out of the texts, and every control character out of the host, the
// user and the password.
QByteArray profilesToBytes(const std::vector<Profile> &profiles);
// The profiles in a file's bytes (the host, user and password without
// control characters, the numbers read by leadingNumber), or nothing when
// they are not whole
// profiles: a last profile short of nine lines (an empty line after the last
// profile counts as a further name), a colour line that is neither empty nor
// a 32-bit number, more than 101 profiles, or no profile at all.
std::optional<std::vector<Profile>> profilesFromBytes(const QByteArray &bytes);

// Writes the file whole: beside it first, then renamed over it, readable and
// writable by its owner only. False when it could not be written, with why
// in `why` (a full disk and a read-only folder told as such).
bool saveProfiles(const QString &path, const std::vector<Profile> &profiles, QString *why = nullptr);

struct LoadedProfiles {
    enum class Outcome {
        Read, // the file held whole profiles
        Created, // there was no file; the default profile was written
        Replaced, // the file could not be read as profiles: kept as .bak, default written
        InMemory, // no file could be written: the default profile lives in memory only
    };
    std::vector<Profile> profiles; // never empty
    Outcome outcome = Outcome::Read;
};

// The profiles at start-up: creates the file with the default profile when
// it is missing, then reads it. A file that cannot be read as profiles is
// renamed to Profiles.ini.bak (replacing an older one) and the default
// profile's file takes its place.
LoadedProfiles loadProfiles(const QString &path);

// The edits of the profile list. Each returns the new list and the position
// to select, or nothing when the edit is refused.
struct ProfileEdit {
    std::vector<Profile> profiles;
    int selected = -1;
};
// The form's profile, without a colour, as a new last profile; refused when
// 101 profiles exist.
std::optional<ProfileEdit> addProfile(std::vector<Profile> profiles, Profile fromForm);
// The form's fields into profile `index`; its colour stays.
std::optional<ProfileEdit> updateProfile(std::vector<Profile> profiles, int index, const Profile &fromForm);
// Profile `index` out; the later ones move up. The one now at `index`, or
// the new last one, is selected. Refused for the only profile.
std::optional<ProfileEdit> removeProfile(std::vector<Profile> profiles, int index);

// The colour a stored value stands for: 0x00BBGGRR, or with the top bit set
// one of the system colours (the usual desktop scheme; 0x80000002 is the
// active title bar). No value, or an unknown system colour, is black.
QColor colorFromStored(std::optional<std::int32_t> value);
// The stored value of a colour: 0x00BBGGRR.
std::int32_t storedColor(const QColor &color);

} // namespace kestrovan
