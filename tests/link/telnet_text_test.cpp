// The console's rule for received bytes and the Telnet command filter, and
// the reading of port fields.
#include "link/connection.h"
#include "link/telnet_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrovan {
namespace {

// Builds bytes from ints so that values above 127 can be written as numbers. The cast keeps the
// low eight bits, so 255 becomes the byte 0xFF.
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
    // feed drops Telnet commands and keeps its state for the next arrival, consoleChars applies
    // the console's character rule, and consoleLines splits the result at CR.
    return consoleLines(consoleChars(decoder.feed(data)));
}

TEST(ConsoleText, ArrivalsBecomeLines)
{
    struct Case {
        const char *what;
        QByteArray data;
        QStringList lines;
    };
    // In the table, 229 survives as U+00E5 while 230 and 254 are dropped. An arrival that is
    // empty, or holds only commands, still yields one empty line.
    const std::vector<Case> cases = {
        {"CR ends a line, LF is dropped", "abc\r\ndef", {QStringLiteral("abc"), QStringLiteral("def")}},
        {"an empty arrival is one empty line", "", {QStringLiteral("")}},
        {"a prompt without a line end is a line", "login: ", {QStringLiteral("login: ")}},
        {"a trailing CR leaves an empty last line", "ok\r", {QStringLiteral("ok"), QStringLiteral("")}},
        {"control codes and bytes from 230 are dropped",
         bytes({'a', 9, 0, 27, 'b', 229, 230, 254, 'c'}),
         {QStringLiteral("ab\u00E5c")}},
        {"an option offer adds nothing", bytes({255, 251, 1}), {QStringLiteral("")}},
        {"an option code that is printable is dropped with its command",
         bytes({'x', 255, 253, 34, 'y'}),
         {QStringLiteral("xy")}},
        {"a subnegotiation is dropped whole",
         bytes({'a', 255, 250, 24, 'v', 't', 255, 240, 'b'}),
         {QStringLiteral("ab")}},
        {"an escaped 255 is data, which the console drops", bytes({'a', 255, 255, 'b'}), {QStringLiteral("ab")}},
        {"single-byte text", bytes({0x80, 0x81, 'e'}), {QStringLiteral("\u20AC\u0081e")}},
    };
    for (const Case &c : cases) {
        // A fresh decoder per case, so no unfinished command carries over into the next case.
        TelnetDecoder decoder;
        EXPECT_EQ(linesOf(decoder, c.data), c.lines) << c.what;
    }
}

TEST(ConsoleText, CommandsSplitAcrossArrivalsAreStillDropped)
{
    // One decoder serves all five arrivals. The 255 that ends the first arrival is completed by
    // 251 in the second, which still waits for its option code, the '"' that opens the third.
    TelnetDecoder decoder;
    EXPECT_EQ(linesOf(decoder, bytes({'a', 255})), QStringList{QStringLiteral("a")});
    EXPECT_EQ(linesOf(decoder, bytes({251})), QStringList{QStringLiteral("")});
    EXPECT_EQ(linesOf(decoder, bytes({'"', 'b', 255, 250, 31})), QStringList{QStringLiteral("b")});
    // Still inside the subnegotiation begun in the third arrival. The trailing 255 pairs with the
    // 240 that opens the next arrival and closes it.
    EXPECT_EQ(linesOf(decoder, bytes({0, 80, 255})), QStringList{QStringLiteral("")});
    EXPECT_EQ(linesOf(decoder, bytes({240, 'c'})), QStringList{QStringLiteral("c")});
}

TEST(PromptSearch, FindsTextsSplitAnywhereAndKeepsOnlyWhatASplitNeeds)
{
    const QStringList texts{QStringLiteral("login:"), QStringLiteral("Password:"), QStringLiteral("[root@azbox ~]#")};
    const QString stream = QStringLiteral("AZBox 2.0\r\nlogin: x Password: y [root@azbox ~]# ");
    // Every way of cutting the stream in two, and one character at a time.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        StreamSearch search;
        search.start(texts);
        search.feed(stream.left(cut));
        search.feed(stream.mid(cut));
        for (const QString &t : texts)
            EXPECT_TRUE(search.found(t)) << t.toStdString() << " cut at " << cut;
    }
    StreamSearch search;
    search.start(texts);
    // Fed one character at a time, so each text can only be found through what the search keeps
    // between feeds.
    for (const QChar c : stream)
        search.feed(QString(c));
    EXPECT_TRUE(search.found(QStringLiteral("[root@azbox ~]#")));

    // A long stream without the texts: only the longest text's length less
    // one is kept, and a new start forgets what was found.
    search.start(texts);
    for (int i = 0; i < 1000; ++i)
        search.feed(QString(5000, QLatin1Char('x')));
    // "[root@azbox ~]#" is 15 characters, so 14 are kept of the 5,000,000 fed. That is just enough
    // to find that text if it is cut after its 14th character.
    EXPECT_EQ(search.keptChars(), QStringLiteral("[root@azbox ~]#").size() - 1);
    EXPECT_FALSE(search.found(QStringLiteral("login:")));
    // A text never passed to start is never reported as found.
    EXPECT_FALSE(search.found(QStringLiteral("not sought")));
}

TEST(PasswordMask, MasksAnEchoHoweverItIsSplitAndHoldsBackOnlyAPossibleStart)
{
    struct Case {
        const char *what;
        QStringList arrivals;
        QStringList shown; // the arrivals as shown, including what the end releases
    };
    const std::vector<Case> cases = {
        {"whole",
         {QStringLiteral("azbox\r\n"), QStringLiteral("$ ")},
         {QStringLiteral("*****\r\n"), QStringLiteral("$ ")}},
        {"split in two",
         {QStringLiteral("az"), QStringLiteral("box\r\n")},
         {QStringLiteral("**"), QStringLiteral("***\r\n")}},
        {"one character at a time",
         {QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("b"), QStringLiteral("o"), QStringLiteral("x")},
         {QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*")}},
        {"a start that goes nowhere",
         {QStringLiteral("xaz"), QStringLiteral("oo")},
         {QStringLiteral("xaz"), QStringLiteral("oo")}},
        {"twice, around other text",
         {QStringLiteral("azbox azb"), QStringLiteral("ox!")},
         {QStringLiteral("***** ***"), QStringLiteral("**!")}},
        {"an unfinished start at the end", {QStringLiteral("ok az")}, {QStringLiteral("ok az")}},
    };
    // Each case uses a fresh mask. shown collects every list feed returns, and flush then releases
    // any held tail, shown unmasked as in the last case.
    for (const Case &c : cases) {
        PasswordMask mask;
        mask.setPassword(QStringLiteral("azbox"));
        QStringList shown;
        for (const QString &a : c.arrivals)
            shown += mask.feed(a);
        // Whatever is held back mid-stream stays small: at most 1000 characters.
        EXPECT_LE(mask.heldChars(), 1000);
        shown += mask.flush();
        EXPECT_EQ(shown, c.shown) << c.what;
    }
    // Before a password is set nothing is held or masked.
    PasswordMask none;
    // Before setPassword, text passes straight through and nothing is held.
    EXPECT_EQ(none.feed(QStringLiteral("azbox")), QStringList{QStringLiteral("azbox")});
    EXPECT_EQ(none.heldChars(), 0);
}

TEST(ConsoleText, AnArrivalLargerThanTheConsoleKeepsItsEnd)
{
    // A CR inside the arrival becomes CRLF, and the arrival gets a closing CRLF of its own.
    EXPECT_EQ(arrivalText(QStringLiteral("ab\rcd")), QStringLiteral("ab\r\ncd\r\n"));
    const QString big = QString(30000, QLatin1Char('x')) + QStringLiteral("\rlast");
    const QString text = arrivalText(big);
    // 30000 x's plus "\rlast" exceed the console, so only the last kConsoleRoom characters are
    // kept, ending with the last line.
    EXPECT_EQ(text.size(), kConsoleRoom);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nlast\r\n")));
}

// A port text is read as the number it begins with, the same way whether it
// is connected to or stored in a profile.
TEST(PortField, ThePortIsTheNumberTheTextBeginsWith)
{
    // The number is read after leading white space and an optional plus sign, up to the first
    // non-digit: "23.4" gives 23, and "2e1" and "2 1" both give 2. Zero, values above 65535, a
    // minus sign or no leading digit give no port.
    const std::vector<std::pair<QString, std::optional<quint16>>> cases = {
        {QStringLiteral("21"), 21},   {QStringLiteral(" 2121 "), 2121}, {QStringLiteral("23.4"), 23},
        {QStringLiteral("22.5"), 22}, {QStringLiteral("65535"), 65535}, {QStringLiteral("+23"), 23},
        {QStringLiteral("2e1"), 2},   {QStringLiteral("21abc"), 21},    {QStringLiteral("2 1"), 2},
        {QStringLiteral("\t23"), 23}, {QStringLiteral("0"), {}},        {QStringLiteral("65536"), {}},
        {QStringLiteral("-21"), {}},  {QStringLiteral(""), {}},         {QStringLiteral("abc"), {}},
        {QStringLiteral("x21"), {}},  {QStringLiteral("nan"), {}},      {QStringLiteral("99999999999"), {}},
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
    // The host loses its outer white space along with the CR and LF.
    EXPECT_EQ(clean.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(clean.user, QStringLiteral("root"));
    // DEL, 0x01 and U+0085 are dropped along with CR and LF. The command text stays, but joined
    // onto the password, so it cannot go out as a line of its own.
    EXPECT_EQ(clean.password, QStringLiteral("azDELE DVBS.dat"));
    // Controls are removed inside port texts too: "2\n1" becomes "21".
    EXPECT_EQ(clean.ftpPort, QStringLiteral("21"));
    EXPECT_EQ(clean.telnetPort, QStringLiteral("23"));
    EXPECT_EQ(clean.prompt, QStringLiteral("[~]$"));
    EXPECT_EQ(hostName(QStringLiteral("  azbox.lan ")), QStringLiteral("azbox.lan"));
}

TEST(ConnectionFields, ALoginTheReceiverCannotReadIsRefused)
{
    // Default settings raise no problem.
    ConnectionSettings s;
    EXPECT_FALSE(ftpSettingsProblem(s));
    s.password = QStringLiteral("caf\u00e9 \u20ac"); // both have a byte
    // Neither check objects to these characters.
    EXPECT_FALSE(ftpSettingsProblem(s));
    EXPECT_FALSE(telnetSettingsProblem(s, true));
    const LinkMessage password{LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
                               QStringLiteral("The password holds a character that cannot be sent to the AZBox.")};
    s.password = QString::fromUtf8("\u041a\u0443\u0445\u043d\u044f");
    // Characters the receiver's text has no byte for are refused for FTP and for a Telnet login
    // alike.
    EXPECT_EQ(ftpSettingsProblem(s), password);
    EXPECT_EQ(telnetSettingsProblem(s, true), password);
    EXPECT_FALSE(telnetSettingsProblem(s, false)) << "a connection test sends no login";
    s.password.clear();
    // The user name is checked the same way, with its own message.
    s.user = QString::fromUtf8("\u6839");
    EXPECT_EQ(ftpSettingsProblem(s)->text,
              QStringLiteral("The user name holds a character that cannot be sent to the AZBox."));
}

} // namespace
} // namespace kestrovan
