#include "connection.h"

#include <cmath>

namespace kestrovan {

std::optional<quint16> portNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    if (rounded < 1 || rounded > 65535)
        return std::nullopt;
    return static_cast<quint16>(rounded);
}

std::optional<LinkMessage> ftpSettingsProblem(const ConnectionSettings &settings)
{
    if (!portNumber(settings.ftpPort))
        return badPortMessage(QStringLiteral("FTP Port"), settings.ftpPort);
    return std::nullopt;
}

std::optional<LinkMessage> telnetSettingsProblem(const ConnectionSettings &settings, bool login)
{
    if (!portNumber(settings.telnetPort))
        return badPortMessage(QStringLiteral("Telnet Port"), settings.telnetPort);
    if (login && settings.prompt.isEmpty())
        return LinkMessage{LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
                           QStringLiteral("The command prompt is empty.")};
    return std::nullopt;
}

} // namespace kestrovan
