#include "telnet_text.h"

#include "core/names.h"

namespace kestrovan {

namespace {
constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kWill = 251; // WILL, WONT, DO, DONT: 251 to 254
} // namespace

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
        if (b == 13 || (b >= 32 && b <= 229))
            kept.push_back(ch);
    }
    return QString::fromStdU16String(decodeName(kept));
}

QStringList consoleLines(const QString &chars)
{
    return chars.split(QLatin1Char('\r'));
}

} // namespace kestrovan
