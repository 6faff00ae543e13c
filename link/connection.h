// The receiver's connection settings as the "Options" tab holds them when a
// transfer or a Telnet session starts, the one reading of their texts, and
// the time limits of the link.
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
    // No file of the set comes near this; a larger download is refused.
    qint64 maxFileBytes = 16 * 1024 * 1024;
};

} // namespace kestrovan
