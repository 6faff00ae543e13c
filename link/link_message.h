// What the link has to tell the user. The link shows nothing itself: the
// window shows these through its own message boxes.
#pragma once

#include <QString>

namespace kestrovan {

struct LinkMessage {
    enum class Icon { None, Information, Exclamation, Critical };

    Icon icon = Icon::None;
    QString title;
    QString text;

    bool operator==(const LinkMessage &) const = default;
};

} // namespace kestrovan

namespace kestrovan {

// The refusal of a port field that is not a port number; portName is
// "FTP Port" or "Telnet Port".
inline LinkMessage badPortMessage(const QString &portName, const QString &portText)
{
    return {LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
            QStringLiteral("%1 \"%2\" is not a port number from 1 to 65535.").arg(portName, portText)};
}

} // namespace kestrovan
