// The receiver's connection settings as the "Options" tab holds them when a
// transfer or a Telnet session starts, and the time limits of the link.
#pragma once

#include "link_message.h"

#include <QString>

#include <optional>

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

// A port text as a port number: blanks around it are ignored and a decimal
// is rounded; nothing when the text is not a number from 1 to 65535.
std::optional<quint16> portNumber(const QString &text);

// Why the settings cannot be used for an FTP session, or for a Telnet
// session (with a login: the prompt is needed too); nothing when they can.
std::optional<LinkMessage> ftpSettingsProblem(const ConnectionSettings &settings);
std::optional<LinkMessage> telnetSettingsProblem(const ConnectionSettings &settings, bool login);

// How long each wait of the link may last. Tests shorten them.
struct LinkLimits {
    int connectMs = 15000; // TCP connect, and the FTP login with it
    int stallMs = 30000;   // an FTP transfer or reply without progress
    int answerMs = 15000;  // each wait for the receiver's Telnet text
    int pauseMs = 3000;    // between the last upload and the reload
};

} // namespace kestrovan
