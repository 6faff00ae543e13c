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

// A port text is read as the number it begins with, the same way whether it
// is connected to or stored in a profile.
TEST(PortField, ThePortIsTheNumberTheTextBeginsWith)
{
    const std::vector<std::pair<QString, std::optional<quint16>>> cases = {
        {"21", 21},    {" 2121 ", 2121}, {"23.4", 23},  {"22.5", 22}, {"65535", 65535}, {"+23", 23},
        {"2e1", 2},    {"21abc", 21},    {"2 1", 2},    {"\t23", 23},
        {"0", {}},     {"65536", {}},    {"-21", {}},   {"", {}},     {"abc", {}},
        {"x21", {}},   {"nan", {}},      {"99999999999", {}},
    };
    for (const auto &[text, port] : cases)
        EXPECT_EQ(portNumber(text), port) << text.toStdString();
}

TEST(ConnectionFields, ControlCharactersNeverReachTheLink)
{
    ConnectionSettings s;
    s.host = QStringLiteral(" \t127.0.0.1\r\n ");
    s.user = QStringLiteral("ro\rot\n");
    s.password = QStringLiteral("az\r\nDELE DVBS.dat\x7f\x01\u0085");
    s.ftpPort = QStringLiteral("2\n1");
    s.telnetPort = QStringLiteral("\r23");
    s.prompt = QStringLiteral("[~]$\r");
    const ConnectionSettings clean = cleanSettings(s);
    EXPECT_EQ(clean.host, "127.0.0.1");
    EXPECT_EQ(clean.user, "root");
    EXPECT_EQ(clean.password, "azDELE DVBS.dat");
    EXPECT_EQ(clean.ftpPort, "21");
    EXPECT_EQ(clean.telnetPort, "23");
    EXPECT_EQ(clean.prompt, "[~]$");
    EXPECT_EQ(hostName(QStringLiteral("  azbox.lan ")), "azbox.lan");
}

TEST(ConnectionFields, ALoginTheReceiverCannotReadIsRefused)
{
    ConnectionSettings s;
    EXPECT_FALSE(ftpSettingsProblem(s));
    s.password = QStringLiteral("caf\u00e9 \u20ac"); // both have a byte
    EXPECT_FALSE(ftpSettingsProblem(s));
    EXPECT_FALSE(telnetSettingsProblem(s, true));
    const LinkMessage password{LinkMessage::Icon::Exclamation, "Kestrovan",
                               "The password holds a character that cannot be sent to the AZBox."};
    s.password = QString::fromUtf8("\u041a\u0443\u0445\u043d\u044f");
    EXPECT_EQ(ftpSettingsProblem(s), password);
    EXPECT_EQ(telnetSettingsProblem(s, true), password);
    EXPECT_FALSE(telnetSettingsProblem(s, false)) << "a connection test sends no login";
    s.password.clear();
    s.user = QString::fromUtf8("\u6839");
    EXPECT_EQ(ftpSettingsProblem(s)->text, "The user name holds a character that cannot be sent to the AZBox.");
}

} // namespace
} // namespace kestrovan
