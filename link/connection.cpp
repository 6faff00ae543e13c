#include "connection.h"

#include "text/name_text.h"
#include "core/typed_number.h"

#include <cstdint>
#include <limits>

namespace kestrovan {

int leadingNumber(const QString &text)
{
    const auto value = toWhole(readLeadingNumber(text.toStdString()), 0, Rounding::Floor);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<int>(*value);
}

std::optional<quint16> portNumber(const QString &text)
{
    const int value = leadingNumber(text);
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

QString withoutControls(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            kept.append(c);
    return kept;
}

QString hostName(const QString &text)
{
    return withoutControls(text).trimmed();
}

ConnectionSettings cleanSettings(ConnectionSettings settings)
{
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
    const auto refusal = [](const QString &field) {
        return LinkMessage{LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
                           QStringLiteral("The %1 holds a character that cannot be sent to the AZBox.").arg(field)};
    };
    if (!nameHolds(settings.user))
        return refusal(QStringLiteral("user name"));
    if (!nameHolds(settings.password))
        return refusal(QStringLiteral("password"));
    return std::nullopt;
}

} // namespace

std::optional<LinkMessage> ftpSettingsProblem(const ConnectionSettings &settings)
{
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
    if (settings.prompt.isEmpty())
        return LinkMessage{LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
                           QStringLiteral("The command prompt is empty.")};
    return loginTextProblem(settings);
}

} // namespace kestrovan
