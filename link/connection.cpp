/*
 * Reads and checks the receiver's connection settings and keeps the profile list in Profiles.ini.
 * Texts pass through withoutControls and numbers through leadingNumber, whether typed or loaded,
 * so a field reads the same both ways. portNumber narrows leadingNumber to a port, and the
 * settings-problem functions return the first message that forbids a session. profilesToBytes and
 * profilesFromBytes map nine lines per profile to bytes and back; saveProfiles and loadProfiles
 * add the file work and fall back to the default profile. The edit functions take the list by
 * value and return a changed copy with the row to select.
 */
#include "connection.h"

#include "core/typed_number.h"
#include "link/program_folder.h"
#include "text/name_text.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kestrovan {

int leadingNumber(const QString &text)
{
    // Returns 0 both when no number is read and when it falls outside int32, so callers cannot
    // tell those cases apart.
    const auto value = toWhole(readLeadingNumber(text.toStdString()), 0, Rounding::Floor);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<int>(*value);
}

std::optional<quint16> portNumber(const QString &text)
{
    const int value = leadingNumber(text);
    // The 0 given for a text without a number falls below 1, so such a text is refused too.
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

QString withoutControls(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    // Only the Other_Control category is dropped; format and other characters stay.
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            kept.append(c);
    return kept;
}

QString hostName(const QString &text)
{
    // Controls go before trimming, so "\t host \n" becomes " host " and then "host".
    return withoutControls(text).trimmed();
}

ConnectionSettings cleanSettings(ConnectionSettings settings)
{
    // Only the host is trimmed; the other fields keep their blanks.
    settings.host = hostName(settings.host);
    settings.user = withoutControls(settings.user);
    settings.password = withoutControls(settings.password);
    settings.ftpPort = withoutControls(settings.ftpPort);
    settings.telnetPort = withoutControls(settings.telnetPort);
    settings.prompt = withoutControls(settings.prompt);
    return settings;
}

namespace {

// A user name or password that would reach the receiver as "?".
std::optional<LinkMessage> loginTextProblem(const ConnectionSettings &settings)
{
    // Builds the refusal naming the offending field.
    const auto refusal = [](const QString &field) {
        return LinkMessage{LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
                           QStringLiteral("The %1 holds a character that cannot be sent to the AZBox.").arg(field)};
    };
    // The user is checked before the password, so only the first bad field is reported.
    if (!nameHolds(settings.user))
        return refusal(QStringLiteral("user name"));
    if (!nameHolds(settings.password))
        return refusal(QStringLiteral("password"));
    return std::nullopt;
}

} // namespace

std::optional<LinkMessage> ftpSettingsProblem(const ConnectionSettings &settings)
{
    // The port is checked before the login texts, so a bad port is reported first.
    if (!portNumber(settings.ftpPort))
        return badPortMessage(QStringLiteral("FTP Port"), settings.ftpPort);
    return loginTextProblem(settings);
}

std::optional<LinkMessage> telnetSettingsProblem(const ConnectionSettings &settings, bool login)
{
    if (!portNumber(settings.telnetPort))
        return badPortMessage(QStringLiteral("Telnet Port"), settings.telnetPort);
    if (!login)
        return std::nullopt;
    // An empty prompt is refused before the login texts are looked at.
    if (settings.prompt.isEmpty())
        return LinkMessage{LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
                           QStringLiteral("The command prompt is empty.")};
    return loginTextProblem(settings);
}

namespace {

constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// The text as one line of the file: CR and LF would split the profile.
QByteArray encodeLine(QString text)
{
    // A CR or LF left in the text would end its line early and shift every later field of the
    // file.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return nameByteArray(text);
}

// A whole line that is a signed decimal number fitting 32 bits, blanks
// around it allowed.
std::optional<std::int32_t> wholeNumber(const QByteArray &line)
{
    const QString text = QString::fromLatin1(line).trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // A lone sign, or a blank line, is not a number.
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - '0');
        // Stopping above kMax32 + 1 keeps value small for any number of digits while still letting
        // -2147483648 through, whose size is one more than kMax32.
        if (value > kMax32 + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // This refuses +2147483648, which passed the loop's bound.
    if (value < kMin32 || value > kMax32)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

Profile defaultProfile()
{
    Profile p;
    p.name = QStringLiteral("TEST Connection");
    p.host = QStringLiteral("192.168.1.100");
    p.user = QStringLiteral("root");
    p.password = QStringLiteral("vekru");
    p.ftpPort = 21;
    p.telnetPort = 23;
    p.passive = false;
    p.prompt = QStringLiteral("[~]$");
    p.color = kActiveTitleBarColor;
    return p;
}

QByteArray profilesToBytes(const std::vector<Profile> &profiles)
{
    QByteArray out;
    auto line = [&out](const QByteArray &text) {
        out += text;
        out += "\r\n";
    };
    for (const Profile &p : profiles) {
        line(encodeLine(p.name));
        // Host, user and password lose every control character, as profilesFromBytes does on
        // reading; name and prompt lose only CR and LF.
        line(encodeLine(withoutControls(p.host)));
        line(encodeLine(withoutControls(p.user)));
        line(encodeLine(withoutControls(p.password)));
        line(QByteArray::number(p.ftpPort));
        line(QByteArray::number(p.telnetPort));
        line(p.passive ? "1" : "0");
        line(encodeLine(p.prompt));
        // No colour is written as an empty line.
        line(p.color ? QByteArray::number(*p.color) : QByteArray());
    }
    return out;
}

std::optional<std::vector<Profile>> profilesFromBytes(const QByteArray &bytes)
{
    // For example "a\r\nb\r\n" splits into "a\r", "b\r" and "", and the empty last piece is
    // dropped.
    QList<QByteArray> lines = bytes.split('\n');
    // The line end of the last line does not start another one.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    const qsizetype count = lines.size() / kLinesPerProfile;
    // Empty bytes leave no lines after the drop and are refused, as is a count beyond kMaxProfiles
    // or a partial profile.
    if (lines.isEmpty() || lines.size() % kLinesPerProfile != 0 || count > kMaxProfiles)
        return std::nullopt;

    std::vector<Profile> profiles;
    profiles.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < lines.size(); i += kLinesPerProfile) {
        Profile p;
        p.name = nameText(lines[i]);
        // A lone CR or another control character in these would end a
        // line on the way to the receiver.
        p.host = withoutControls(nameText(lines[i + 1]));
        p.user = withoutControls(nameText(lines[i + 2]));
        p.password = withoutControls(nameText(lines[i + 3]));
        p.ftpPort = leadingNumber(withoutControls(nameText(lines[i + 4])));
        p.telnetPort = leadingNumber(withoutControls(nameText(lines[i + 5])));
        // Any nonzero leading number counts as passive, not only 1.
        p.passive = leadingNumber(nameText(lines[i + 6])) != 0;
        p.prompt = nameText(lines[i + 7]);
        const QByteArray &color = lines[i + 8];
        // A blank colour line means no colour; any other text must be a whole 32-bit number, or
        // the whole file is refused.
        if (!color.trimmed().isEmpty()) {
            p.color = wholeNumber(color);
            if (!p.color)
                return std::nullopt;
        }
        profiles.push_back(std::move(p));
    }
    return profiles;
}

bool saveProfiles(const QString &path, const std::vector<Profile> &profiles, QString *why)
{
    QSaveFile file(path);
    const QByteArray bytes = profilesToBytes(profiles);
    const bool opened = file.open(QIODevice::WriteOnly);
    // It holds passwords.
    if (opened)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Each step must succeed; commit replaces the target only after all bytes are written and
    // flushed.
    if (opened && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return true;
    if (why)
        *why = writeProblemText(file, QFileInfo(path).absolutePath(), path, bytes.size());
    // Discards the file written beside the target, so an existing file stays as it was.
    file.cancelWriting();
    return false;
}

LoadedProfiles loadProfiles(const QString &path)
{
    using Outcome = LoadedProfiles::Outcome;
    const std::vector<Profile> fallback{defaultProfile()};

    if (!QFileInfo::exists(path))
        return {fallback, saveProfiles(path, fallback) ? Outcome::Created : Outcome::InMemory};

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // A file that opens but does not parse falls through to the backup path, as does one that
        // cannot be opened.
        if (auto read = profilesFromBytes(file.readAll()))
            return {std::move(*read), Outcome::Read};
        file.close();
    }

    // Given up: keep it for the user, then start again from the default.
    const QString backup = path + QStringLiteral(".bak");
    // QFile::rename does not overwrite, so an older backup is removed first.
    QFile::remove(backup);
    if (!QFile::rename(path, backup))
        return {fallback, Outcome::InMemory};
    return {fallback, saveProfiles(path, fallback) ? Outcome::Replaced : Outcome::InMemory};
}

std::optional<ProfileEdit> addProfile(std::vector<Profile> profiles, Profile fromForm)
{
    if (static_cast<int>(profiles.size()) >= kMaxProfiles)
        return std::nullopt;
    fromForm.color.reset();
    profiles.push_back(std::move(fromForm));
    const int last = static_cast<int>(profiles.size()) - 1;
    return ProfileEdit{std::move(profiles), last};
}

std::optional<ProfileEdit> updateProfile(std::vector<Profile> profiles, int index, const Profile &fromForm)
{
    if (index < 0 || index >= static_cast<int>(profiles.size()))
        return std::nullopt;
    Profile &p = profiles[static_cast<std::size_t>(index)];
    // The colour is saved before the form's profile overwrites p, then put back.
    const auto color = p.color;
    p = fromForm;
    p.color = color;
    return ProfileEdit{std::move(profiles), index};
}

std::optional<ProfileEdit> removeProfile(std::vector<Profile> profiles, int index)
{
    const int count = static_cast<int>(profiles.size());
    // At least one profile must remain.
    if (count < 2 || index < 0 || index >= count)
        return std::nullopt;
    profiles.erase(profiles.begin() + index);
    // Removing index 4 of 5 selects 3, the new last profile; any earlier index stays selected.
    const int selected = std::min(index, count - 2);
    return ProfileEdit{std::move(profiles), selected};
}

} // namespace kestrovan
