// The console's rule for received bytes and the Telnet command filter, and
// the reading of port fields.
#include "link/connection.h"
#include "link/telnet_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrovan {
namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// What one arrival of data adds to the console.
QStringList linesOf(TelnetDecoder &decoder, const QByteArray &data)
{
    return consoleLines(consoleChars(decoder.feed(data)));
}

TEST(ConsoleText, ArrivalsBecomeLines)
{
    struct Case {
        const char *what;
        QByteArray data;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"CR ends a line, LF is dropped", "abc\r\ndef", {"abc", "def"}},
        {"an empty arrival is one empty line", "", {""}},
        {"a prompt without a line end is a line", "login: ", {"login: "}},
        {"a trailing CR leaves an empty last line", "ok\r", {"ok", ""}},
        {"control codes and bytes from 230 are dropped", bytes({'a', 9, 0, 27, 'b', 229, 230, 254, 'c'}),
         {QStringLiteral("ab\u00E5c")}},
        {"an option offer adds nothing", bytes({255, 251, 1}), {""}},
        {"an option code that is printable is dropped with its command", bytes({'x', 255, 253, 34, 'y'}), {"xy"}},
        {"a subnegotiation is dropped whole", bytes({'a', 255, 250, 24, 'v', 't', 255, 240, 'b'}), {"ab"}},
        {"an escaped 255 is data, which the console drops", bytes({'a', 255, 255, 'b'}), {"ab"}},
        {"single-byte text", bytes({0x80, 0x81, 'e'}), {QStringLiteral("\u20AC\u0081e")}},
    };
    for (const Case &c : cases) {
        TelnetDecoder decoder;
        EXPECT_EQ(linesOf(decoder, c.data), c.lines) << c.what;
    }
}

TEST(ConsoleText, CommandsSplitAcrossArrivalsAreStillDropped)
{
    TelnetDecoder decoder;
    EXPECT_EQ(linesOf(decoder, bytes({'a', 255})), QStringList{"a"});
    EXPECT_EQ(linesOf(decoder, bytes({251})), QStringList{""});
    EXPECT_EQ(linesOf(decoder, bytes({'"', 'b', 255, 250, 31})), QStringList{"b"});
    EXPECT_EQ(linesOf(decoder, bytes({0, 80, 255})), QStringList{""});
    EXPECT_EQ(linesOf(decoder, bytes({240, 'c'})), QStringList{"c"});
}

TEST(PortField, OnlyPortNumbersAreTaken)
{
    const std::vector<std::pair<QString, std::optional<quint16>>> cases = {
        {"21", 21},       {" 2121 ", 2121}, {"23.4", 23}, {"22.5", 23}, {"65535", 65535},
        {"0", {}},        {"65536", {}},    {"-21", {}},  {"", {}},     {"abc", {}},
        {"21abc", {}},    {"2 1", {}},      {"nan", {}},  {"inf", {}},
    };
    for (const auto &[text, port] : cases)
        EXPECT_EQ(portNumber(text), port) << text.toStdString();
}

} // namespace
} // namespace kestrovan
