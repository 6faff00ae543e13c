// The receiver's connection settings as the "Options" tab holds them when a
// transfer or a Telnet session starts, the one reading of their texts, the
// time limits of the link, and the profiles that store the settings.
//
// Profiles.ini holds nine lines per profile, one profile after the other:
// name, host, user, password, FTP port, Telnet port, passive flag (0 or 1),
// shell prompt and list colour (a signed 32-bit number, or an empty line for
// none). Lines end with CR LF; LF alone is read as well. Texts are
// single-byte Windows-1252, written as they are, without quotes. Nothing
// here touches a widget: the Options page turns gestures into these calls
// and shows what they return.
#pragma once

#include "link_message.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrovan {

struct ConnectionSettings {
    QString host;                        // IP address of the receiver
    QString user;                        // user on the receiver
    QString password;                    // never shown, logged or put in a URL
    QString ftpPort = QStringLiteral("21");    // as typed
    QString telnetPort = QStringLiteral("23"); // as typed; messages show it so
    QString prompt = QStringLiteral("[~]$");   // the shell prompt
    bool passive = false;                // passive FTP
};

// The number a text begins with, read as every typed number is
// (core/typed_number.h) with its fraction dropped; 0 when it begins with
// none or the number does not fit 32 bits. Every number field of a profile
// is read this way, typed or stored.
int leadingNumber(const QString &text);

// A port text as a port number: its leading number, when that is a port
// from 1 to 65535. The field is used and stored by this one reading, so
// "2e1" is port 2 and "21abc" port 21 everywhere.
std::optional<quint16> portNumber(const QString &text);

// The text without its control characters (CR, LF, TAB and the others):
// what a connection field may hold, however it was typed, pasted or read.
QString withoutControls(const QString &text);
// The host as it is connected to: without control characters and without
// blanks around it.
QString hostName(const QString &text);
// The settings as the link uses them: host, user, password, ports and
// prompt without control characters, the host trimmed.
ConnectionSettings cleanSettings(ConnectionSettings settings);

// Why the settings cannot be used for an FTP session, or for a Telnet
// session (with a login: the prompt and the login's texts are needed too);
// nothing when they can.
std::optional<LinkMessage> ftpSettingsProblem(const ConnectionSettings &settings);
std::optional<LinkMessage> telnetSettingsProblem(const ConnectionSettings &settings, bool login);

// How long each wait of the link may last and how much it may take in.
// Tests shorten them.
struct LinkLimits {
    int connectMs = 15000; // TCP connect, and the FTP login with it
    // An FTP transfer that moves less than minBytesPerSecond over stallMs has
    // stalled, and so has a reply that does not come within stallMs: no LAN
    // is that slow.
    int stallMs = 30000;
    int minBytesPerSecond = 1024;
    int answerMs = 15000;  // each wait for the receiver's Telnet text
    int pauseMs = 3000;    // between the last upload and the reload
    // Once the window is closed during a send, the deletion of the send's
    // temporary files is given this long before its session is ended.
    int closingCleanUpMs = 5000;
    // No file of the set comes near this; a larger download is refused.
    qint64 maxFileBytes = 16 * 1024 * 1024;
};

// The receiver profiles of Profiles.ini.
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

} // namespace kestrovan
