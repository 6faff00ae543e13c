/*
 * Turns the receiver's raw bytes into console text and prompt matches. TelnetDecoder removes
 * Telnet command sequences with state kept between calls, consoleChars filters what remains,
 * StreamSearch matches texts across arrival boundaries with a short carried tail, and PasswordMask
 * holds back any arrival whose end could begin the password; arrivalText then turns each shown
 * arrival into CR LF lines.
 */
#include "telnet_text.h"

#include "text/name_text.h"

#include <algorithm>

namespace kestrovan {

namespace {
constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kWill = 251; // WILL, WONT, DO, DONT: 251 to 254
} // namespace

// state_ carries over between calls: an IAC ending one arrival and WILL with its option starting
// the next are still removed.
QByteArray TelnetDecoder::feed(const QByteArray &bytes)
{
    QByteArray data;
    data.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        switch (state_) {
        case State::Data:
            if (b == kIac)
                state_ = State::Command;
            else
                data.append(ch);
            break;
        case State::Command:
            if (b == kIac) {
                data.append(ch); // an escaped 255
                state_ = State::Data;
            } else if (b >= kWill) {
                state_ = State::Option;
            } else if (b == kSb) {
                state_ = State::Sub;
            } else {
                state_ = State::Data;
            }
            break;
        case State::Option:
            state_ = State::Data;
            break;
        // Subnegotiation is skipped up to IAC SE; IAC followed by anything else stays inside it.
        case State::Sub:
            if (b == kIac)
                state_ = State::SubCommand;
            break;
        case State::SubCommand:
            state_ = b == kSe ? State::Data : State::Sub;
            break;
        }
    }
    return data;
}

QString consoleChars(const QByteArray &data)
{
    std::string kept;
    kept.reserve(static_cast<std::size_t>(data.size()));
    for (const char ch : data) {
        const auto b = static_cast<unsigned char>(ch);
        // CR is kept because consoleLines splits at it.
        if (b == 13 || (b >= 32 && b <= 229))
            kept.push_back(ch);
    }
    return nameText(kept);
}

QStringList consoleLines(const QString &chars)
{
    return chars.split(QLatin1Char('\r'));
}

void StreamSearch::start(const QStringList &texts)
{
    texts_ = texts;
    found_ = QList<bool>(texts.size(), false);
    tail_.clear();
}

void StreamSearch::feed(const QString &chars)
{
    qsizetype longest = 0;
    for (const QString &t : std::as_const(texts_))
        longest = std::max(longest, t.size());
    const QString window = tail_ + chars;
    for (qsizetype i = 0; i < texts_.size(); ++i)
        if (!found_[i] && !texts_[i].isEmpty() && window.contains(texts_[i]))
            found_[i] = true;
    // What a text split across this arrival and the next can begin with.
    tail_ = longest > 1 ? window.right(longest - 1) : QString();
}

bool StreamSearch::found(const QString &text) const
{
    const qsizetype i = texts_.indexOf(text);
    return i >= 0 && found_[i];
}

void PasswordMask::setPassword(const QString &password)
{
    password_ = password;
}

QStringList PasswordMask::feed(const QString &arrival)
{
    held_ << arrival;
    if (password_.isEmpty())
        return flush();
    QString joined = held_.join(QString());
    // Stars of the same length keep every offset, so the pieces are cut back out of joined at
    // their own places.
    joined.replace(password_, QString(password_.size(), QLatin1Char('*')));
    // The longest end of the text that the password begins with.
    qsizetype keepFrom = joined.size();
    // Example: password "secret" and text ending "sec": n = 3 matches, and the arrivals from that
    // "sec" on wait. n stops below the full length since whole copies are already masked.
    for (qsizetype n = std::min(joined.size(), password_.size() - 1); n > 0; --n) {
        if (QStringView(joined).right(n) == QStringView(password_).left(n)) {
            keepFrom = joined.size() - n;
            break;
        }
    }
    // Every arrival wholly before that end can go; masking keeps lengths.
    QStringList ready;
    QStringList waiting;
    qsizetype at = 0;
    for (const QString &piece : std::as_const(held_)) {
        const QString masked = joined.mid(at, piece.size());
        // Once one arrival waits, every later one waits too, keeping the order.
        if (at + piece.size() <= keepFrom && waiting.isEmpty())
            ready << masked;
        else
            waiting << masked;
        at += piece.size();
    }
    held_ = waiting;
    return ready;
}

QStringList PasswordMask::flush()
{
    QStringList out;
    out.swap(held_);
    return out;
}

qsizetype PasswordMask::heldChars() const
{
    qsizetype n = 0;
    for (const QString &piece : held_)
        n += piece.size();
    return n;
}

QString arrivalText(const QString &arrival)
{
    QString text;
    const QStringList lines = consoleLines(arrival);
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    if (text.size() > kConsoleRoom)
        text = text.right(kConsoleRoom);
    return text;
}

} // namespace kestrovan
