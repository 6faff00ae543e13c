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

// Looks for a few texts in the characters received since it was last
// started, however the network splits them. It keeps only as much of the
// earlier characters as the longest text needs, so a peer that never stops
// sending costs no more memory and no more time per arrival than a quiet one.
class StreamSearch {
public:
    // Forgets everything received and looks for these texts from now on.
    void start(const QStringList &texts);
    void feed(const QString &chars);
    // Whether the text (one of those given to start) has been received.
    bool found(const QString &text) const;
    qsizetype keptChars() const { return tail_.size(); }

private:
    QStringList texts_;
    QList<bool> found_;
    QString tail_;
};

// Masks the password in what the console shows, however the network splits
// its echo. Each arrival stays one piece of the console; an arrival whose end
// could be the start of the password waits for the next arrival, which is
// never more than one arrival and the password's length.
class PasswordMask {
public:
    // From now on the password is masked; an empty one masks nothing.
    void setPassword(const QString &password);
    // The arrivals that can be shown now, in order, masked.
    QStringList feed(const QString &arrival);
    // The arrivals still waiting, masked as far as they go.
    QStringList flush();
    qsizetype heldChars() const;

private:
    QString password_;
    QStringList held_;
};

// The console keeps at most this many characters: it is emptied before an
// arrival that would take it past the limit, or when it holds as many.
inline constexpr qsizetype kConsoleRoom = 20000;
// The console text of an arrival's lines, each ended by CR LF; of an arrival
// longer than the whole console only its last kConsoleRoom characters.
QString arrivalText(const QString &arrival);

} // namespace kestrovan
