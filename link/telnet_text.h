// What the Telnet session makes of the receiver's bytes: the Telnet commands
// taken out, then the console's rule for characters and lines.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrovan {

// Takes the Telnet commands (IAC sequences, option negotiation and
// subnegotiation) out of the received stream, however the network splits
// them. Nothing is ever answered.
class TelnetDecoder {
public:
    QByteArray feed(const QByteArray &bytes);

private:
    enum class State { Data, Command, Option, Sub, SubCommand };
    State state_ = State::Data;
};

// The characters the console keeps of received data: CR, and the bytes 32 to
// 229 as single-byte text. Every other byte (LF, TAB and the other control
// codes, 230 to 255) is dropped.
QString consoleChars(const QByteArray &data);

// The console lines of one arrival of data: its characters split at every
// CR; the text after the last CR is a line too, even when empty.
QStringList consoleLines(const QString &chars);

} // namespace kestrovan
