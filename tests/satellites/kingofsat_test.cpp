// The KingOfSat page parser, SATList.ini and Sel.ini, with pages made from
// the real transponder lists.
#include "satellites/kingofsat.h"
#include "kingofsat_pages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrovan::satellites;

namespace {

// Builds a page in the shape the parser reads. It has a [SATTYPE] section with the position under
// key 1 and the name under key 2, then a [DVB] section with the transponder count under key 0 and
// the lines under keys 1..n, all with CR LF. A non-empty count replaces lines.size(), so a test
// can give a count that disagrees with the lines.
QString page(const QString &position, const QString &name, const QStringList &lines, const QString &count = {})
{
    // The multi-argument arg fills %1..%3 in one pass, so a name holding "%3" is not filled again.
    QString text = QStringLiteral("[SATTYPE]\r\n1=%1\r\n2=%2\r\n\r\n[DVB]\r\n0=%3\r\n")
                       .arg(position, name, count.isEmpty() ? QString::number(lines.size()) : count);
    // Line keys start at 1 because key 0 is the count.
    for (int i = 0; i < lines.size(); ++i)
        text += QStringLiteral("%1=%2\r\n").arg(i + 1).arg(lines[i]);
    return text;
}

TEST(KingOfSatPage, ReadsThePositionWestOfTheHalfCircleFromThreeThousandSixHundred)
{
    // Positions are in tenths of a degree. Values up to 1800 stay as they are, and larger ones
    // become value - 3600: 3300 gives -300 and 1801 gives -1799. Text after the digits is ignored,
    // as 0130xyz gives 130.
    const std::pair<const char *, std::int32_t> cases[] = {
        {"0192", 192}, {"3300", -300}, {"1800", 1800}, {"1801", -1799}, {"0000", 0}, {"0130xyz", 130}};
    for (const auto &[text, position] : cases) {
        const auto parsed = parseKingOfSatPage(
            page(QString::fromLatin1(text), QStringLiteral("Sat"), {QStringLiteral("10714,H,22000,56,DVB-S")}));
        ASSERT_TRUE(parsed.page) << text << ": " << parsed.failure;
        EXPECT_EQ(parsed.page->position, position) << text;
    }
}

TEST(KingOfSatPage, MapsEachTransponderLineToTheReceiversCodes)
{
    struct Case {
        const char *line;
        std::uint32_t frequency, symbolRate;
        std::uint8_t pol, fec, system, modulation;
    };
    // Frequency and symbol rate are multiplied by 1000 and what is left of the fraction is
    // dropped: 12345.6785 gives 12345678, and 1.0004 gives 1000. H is pol 0, while V, L and R are
    // all 1. FEC goes by the digits, so 0 or 3/4 gives 0. S2 without a modulation gives modulation
    // 2, and DVB-S2 with QPSK keeps 1.
    const Case cases[] = {
        {"10714,H,22000,56,DVB-S", 10714000, 22000000, 0, 4, 0, 1},
        {"10729,V,22000,23,S2", 10729000, 22000000, 1, 2, 1, 2},
        {"11597,V,22000,91,DVB-S2,8PSK", 11597000, 22000000, 1, 9, 1, 2},
        {"11597,V,22000,34,DVB-S2,QPSK", 11597000, 22000000, 1, 3, 1, 1},
        {"10714,H,22000,23,S2;8PSK", 10714000, 22000000, 0, 2, 1, 2},
        {"12188,L,27500,34,DVB-S", 12188000, 27500000, 1, 3, 0, 1},
        {"12188,R,27500,78,DVB-S", 12188000, 27500000, 1, 5, 0, 1},
        {"11000,H,27500,0,DVB-S", 11000000, 27500000, 0, 0, 0, 1},
        {"11000,H,27500,3/4,DVB-S", 11000000, 27500000, 0, 0, 0, 1},
        {"11000,H,27500,12,DVB-T", 11000000, 27500000, 0, 1, 0, 1}, // a system the receiver does not name
        {"10957,H, 4340,34", 10957000, 4340000, 0, 3, 0, 1}, // no system field, a padded rate
        {"10714.25,H,22000.5,89,DVB-S", 10714250, 22000500, 0, 6, 0, 1}, // decimals are scaled, not appended to
        {"12345.6785,V,1.0004,45,DVB-S", 12345678, 1000, 1, 8, 0, 1},
        {"11000,H,27500,35,DVB-S", 11000000, 27500000, 0, 7, 0, 1},
    };
    for (const auto &c : cases) {
        // Each line is wrapped in a one-line page at 0192, so only the transponder mapping differs
        // from case to case.
        const auto parsed
            = parseKingOfSatPage(page(QStringLiteral("0192"), QStringLiteral("Sat"), {QString::fromLatin1(c.line)}));
        ASSERT_TRUE(parsed.page) << c.line << ": " << parsed.failure;
        ASSERT_EQ(parsed.page->transponders.size(), 1u) << c.line;
        const auto &t = parsed.page->transponders[0];
        EXPECT_EQ(t.frequency, c.frequency) << c.line;
        EXPECT_EQ(t.symbolRate, c.symbolRate) << c.line;
        EXPECT_EQ(t.pol, c.pol) << c.line;
        EXPECT_EQ(t.fec, c.fec) << c.line;
        EXPECT_EQ(t.system, c.system) << c.line;
        EXPECT_EQ(t.modulation, c.modulation) << c.line;
        // Every case expects pilot 0, the S2 lines included.
        EXPECT_EQ(t.pilot, 0);
    }
}

TEST(KingOfSatPage, FindsLinesByTheirKeyAtTheStartOfALine)
{
    // Line 3 has too few fields and is passed over; the keys of lines 11
    // and 21 end like line 1's; a key inside a line is no key; the count
    // stops the lines.
    QString text = QStringLiteral("[SATTYPE]\n1=0130\n2=Hot?bird 0=13\n\n[DVB]\n0=4\n"
                                  "1=10723,H,29900,34,DVB-S\n"
                                  "11=11111,H,27500,34,DVB-S\n"
                                  "21=12121,H,27500,34,DVB-S\n"
                                  "x2=99999,H,27500,34,DVB-S\n"
                                  "2=10775,V,28000,34,DVB-S\n"
                                  "3=10815,H,27500\n"
                                  "4=10853,H,27500,34,S2\n"
                                  "5=10873,H,27500,34,DVB-S\n"
                                  "1=99999,V,1000,12,DVB-S\n");
    // The page uses bare LF line breaks.
    const auto parsed = parseKingOfSatPage(text);
    ASSERT_TRUE(parsed.page) << parsed.failure;
    // The name: "?" read as "'", and its "0=" is not the count.
    EXPECT_EQ(parsed.page->name, "Hot'bird 0=13");
    std::vector<std::uint32_t> frequencies;
    for (const auto &t : parsed.page->transponders)
        frequencies.push_back(t.frequency);
    // With a count of 4, keys 1..4 are read. Key 3 is dropped, key 4 is still taken after it, key
    // 5 lies past the count, and the later "1=" line does not replace the first one.
    EXPECT_EQ(frequencies, std::vector<std::uint32_t>({10723000, 10775000, 10853000}));
}

TEST(KingOfSatPage, TakesAnyLineBreaks)
{
    const QString crlf = page(QStringLiteral("0192"), QStringLiteral("Astra"),
                              {QStringLiteral("10714,H,22000,56,DVB-S"), QStringLiteral("10729,V,22000,23,S2")});
    // The same page with CR LF, LF only and CR only must parse alike. Each variant is built on a
    // copy, so crlf itself is not changed.
    for (const QString &text : {crlf, QString(crlf).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                                QString(crlf).replace(QStringLiteral("\r\n"), QStringLiteral("\r"))}) {
        const auto parsed = parseKingOfSatPage(text);
        ASSERT_TRUE(parsed.page) << parsed.failure;
        EXPECT_EQ(parsed.page->name, "Astra");
        EXPECT_EQ(parsed.page->transponders.size(), 2u);
    }
}

// Four million bare CRs are as many empty lines: wherever they stand, the
// page reads as it does without them.
TEST(KingOfSatPage, ReadsAsWithoutThemThroughMillionsOfBareCarriageReturns)
{
    // The header declares 3 transponders, which first and rest supply together.
    const QString header = QStringLiteral("[SATTYPE]\r\n1=0192\r\n2=Astra\r\n\r\n[DVB]\r\n0=3\r\n");
    const QString first = QStringLiteral("1=10714,H,22000,56,DVB-S\r\n");
    // A lone CR ends a line as CR LF does.
    const QString rest = QStringLiteral("2=10729,V,22000,23,S2\r3=10744,H,27500,34\r\n");
    // The cases put this run at each place a line break can occur.
    const QString returns(4'000'000, QLatin1Char('\r'));
    const std::vector<std::uint32_t> all = {10714000, 10729000, 10744000};
    struct Case {
        const char *what;
        QString text;
        std::vector<std::uint32_t> frequencies;
        std::string failure;
    };
    const Case cases[] = {
        {"after the header alone", header + returns, {}, "the page lists no transponder"},
        {"after the header", header + returns + first + rest, all, {}},
        {"between two transponder lines", header + first + returns + rest, all, {}},
        {"inside a CR LF", header + QStringLiteral("1=10714,H,22000,56,DVB-S\r") + returns + u'\n' + rest, all, {}},
        {"before the page", returns + header + first + rest, all, {}},
        {"after the page", header + first + rest + returns, all, {}},
        {"after each section line", QStringLiteral("[SATTYPE]") + returns + QStringLiteral("1=0192\n2=Astra\n[DVB]") + returns
                                    + QStringLiteral("0=3") + returns + first + rest,
         all, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parseKingOfSatPage(c.text);
        // An empty expected failure means the page must parse.
        EXPECT_EQ(parsed.failure, c.failure);
        std::vector<std::uint32_t> frequencies;
        // frequencies stays empty when no page comes back, which matches the first case.
        if (parsed.page) {
            EXPECT_EQ(parsed.page->name, "Astra");
            EXPECT_EQ(parsed.page->position, 192);
            for (const auto &t : parsed.page->transponders)
                frequencies.push_back(t.frequency);
        }
        EXPECT_EQ(frequencies, c.frequencies);
    }
}

TEST(KingOfSatPage, ATextWithoutTheKeysOrTranspondersIsNoPage)
{
    // Each case leaves out one piece and expects its own reason. Empty or HTML text has no
    // [SATTYPE]. A missing key 1 (the position) is "no satellite". A key 0 that is absent or not a
    // number is "no count". Having no lines, only lines with too few fields, or a count of 0 is
    // "no transponder".
    const std::pair<QString, const char *> cases[] = {
        {QString(), "the page has no [SATTYPE] section"},
        {QStringLiteral("<html><body>Not found</body></html>"), "the page has no [SATTYPE] section"},
        {QStringLiteral("[SATTYPE]\r\n1=0192\r\n2=A\r\n"), "the page has no [DVB] section"},
        {QStringLiteral("[SATTYPE]\r\n2=A\r\n[DVB]\r\n0=1\r\n1=1,H,1,12,DVB-S\r\n"), "the page names no satellite"},
        {QStringLiteral("[SATTYPE]\r\n1=0192\r\n2=A\r\n[DVB]\r\n1=1,H,1,12,DVB-S\r\n"),
         "the page gives no transponder count"},
        {QStringLiteral("[SATTYPE]\r\n1=0192\r\n2=A\r\n[DVB]\r\n0=many\r\n1=1,H,1,12,DVB-S\r\n"),
         "the page gives no transponder count"},
        {page(QStringLiteral("0192"), QStringLiteral("A"), {}), "the page lists no transponder"},
        {page(QStringLiteral("0192"), QStringLiteral("A"), {QStringLiteral("10714,H,22000")}),
         "the page lists no transponder"},
        {page(QStringLiteral("0192"), QStringLiteral("A"), {QStringLiteral("10714,H,22000,56,DVB-S")},
              QStringLiteral("0")),
         "the page lists no transponder"},
    };
    for (const auto &[text, why] : cases) {
        const auto parsed = parseKingOfSatPage(text);
        EXPECT_FALSE(parsed.page) << text.toStdString();
        EXPECT_EQ(parsed.failure, why) << text.toStdString();
    }
    // A count above the lines there are takes those there are.
    const auto more
        = parseKingOfSatPage(page(QStringLiteral("0192"), QStringLiteral("A"),
                                  {QStringLiteral("10714,H,22000,56,DVB-S")}, QStringLiteral("999999999999")));
    // A count far beyond 32 bits is still accepted as a count, not rejected as a missing one.
    ASSERT_TRUE(more.page);
    EXPECT_EQ(more.page->transponders.size(), 1u);
}

TEST(KingOfSatPage, TakesTheFirst255TranspondersAndCutsTheName)
{
    QStringList lines;
    // The 300 frequencies run from 10700 to 10999.
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("%1,H,27500,34,DVB-S").arg(10700 + i);
    // The name is 70 characters long.
    const auto parsed = parseKingOfSatPage(page(QStringLiteral("0192"), QString(70, QLatin1Char('n')), lines));
    ASSERT_TRUE(parsed.page);
    EXPECT_EQ(parsed.page->transponders.size(), 255u);
    EXPECT_TRUE(parsed.page->cut);
    EXPECT_EQ(parsed.page->leftOut, 45u);
    EXPECT_EQ(parsed.page->name, std::string(64, 'n'));
    // 255 lines are kept: the last one is 10700 + 254 = 10954, and 300 - 255 = 45 are left out.
    // The name is cut to 64 characters.
    EXPECT_EQ(parsed.page->transponders.back().frequency, 10954000u);
}

TEST(KingOfSatPage, ReadsPagesMadeFromTheRealTransponderLists)
{
    struct Case {
        const char *file;
        std::int32_t position;
        std::size_t count;
    };
    // The counts are those of the test data files. kingOfSatPageFrom also returns what each line
    // should give, so the results are compared field by field.
    const Case cases[] = {{"0192.ini", 192, 133}, {"0130-old.ini", 130, 94}};
    for (const auto &c : cases) {
        const auto made = test::kingOfSatPageFrom(QString::fromLatin1(c.file));
        // GTEST_SKIP returns from the test, so a missing first file skips the second case too.
        if (!made)
            GTEST_SKIP() << "no " KESTROVAN_TESTDATA "/transponder-ini/" << c.file << " here";
        const auto parsed = parseKingOfSatPage(made->text);
        ASSERT_TRUE(parsed.page) << parsed.failure;
        EXPECT_EQ(parsed.page->position, c.position);
        ASSERT_EQ(parsed.page->transponders.size(), c.count);
        ASSERT_EQ(made->transponders.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            const auto &got = parsed.page->transponders[i];
            const auto &want = made->transponders[i];
            EXPECT_EQ(got.frequency, want.frequency) << i;
            EXPECT_EQ(got.pol, want.pol) << i;
            EXPECT_EQ(got.symbolRate, want.symbolRate) << i;
            EXPECT_EQ(got.fec, want.fec) << i;
            EXPECT_EQ(got.system, want.system) << i;
            EXPECT_EQ(got.modulation, want.modulation) << i;
        }
    }
}

// --- SATList.ini and Sel.ini -------------------------------------------------

TEST(KingOfSatLists, RowsAreThePositionsBetweenPosAndTheNextAmpersand)
{
    // The row is the text between "pos=" and the next "&". Without a following "&", without
    // "pos=", or with an empty label, the row is NOK.
    EXPECT_EQ(rowText(QStringLiteral("http://example.org/tp.php?pos=19.2E&standard=All&ordre=freq")),
              QStringLiteral("19.2E"));
    EXPECT_EQ(rowText(QStringLiteral("http://example.org/tp.php?pos=19.2E")), QStringLiteral("NOK"));
    EXPECT_EQ(rowText(QStringLiteral("http://example.org/tp.php?x=1&y=2")), QStringLiteral("NOK"));
    EXPECT_EQ(rowText(QStringLiteral("pos=&x")), QStringLiteral("NOK"));
    const QStringList lines = {QStringLiteral("http://h/?pos=19.2E&a"), QStringLiteral("http://h/?pos=9.2E&a"),
                               QStringLiteral("http://h/?pos=13E&a")};
    // The exact label: 9.2E is not taken for the tail of 19.2E.
    EXPECT_EQ(lineOfPosition(lines, QStringLiteral("9.2E")), 1);
    EXPECT_EQ(lineOfPosition(lines, QStringLiteral("19.2E")), 0);
    // 13E in the list does not match 13.0E, because labels are compared as text, and no match
    // gives -1.
    EXPECT_EQ(lineOfPosition(lines, QStringLiteral("13.0E")), -1);
}

TEST(KingOfSatLists, SelectionIsReadForgivinglyAndWrittenWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sel.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file mixes padding, a blank line, a word, a duplicate, 99, -1, and a last line without a
    // line break.
    f.write(" 5 \r\n2\r\n\r\nseven\r\n2\r\n99\r\n-1\n0");
    f.close();
    // Only numbers from 0 up to below the bound 10 survive, sorted and without duplicates. A
    // missing file gives an empty selection, not an error.
    EXPECT_EQ(readSelection(path, 10), std::vector<int>({0, 2, 5}));
    EXPECT_EQ(readSelection(dir.filePath(QStringLiteral("none.ini")), 10), std::vector<int>());

    QString error;
    ASSERT_TRUE(writeSelection(path, {2, 5, 9}, &error));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One index per line, with CR LF after every line, the last included.
    EXPECT_EQ(f.readAll(), QByteArray("2\r\n5\r\n9\r\n"));
    f.close();
    // An empty selection leaves the file existing with zero bytes.
    ASSERT_TRUE(writeSelection(path, {}, &error));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    // A target that cannot be written is said so and stays as it was.
    QDir().mkpath(dir.filePath(QStringLiteral("Blocked.ini")));
    EXPECT_FALSE(writeSelection(dir.filePath(QStringLiteral("Blocked.ini")), {1}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Blocked.ini"))).isDir());

    // SATList.ini lines, CR LF or LF, single-byte text.
    const QString list = dir.filePath(QStringLiteral("SATList.ini"));
    QFile l(list);
    ASSERT_TRUE(l.open(QIODevice::WriteOnly));
    // \xFC is a single byte, so this line is not UTF-8 and must be read as single-byte text. The
    // last line ends without a line break.
    l.write("http://h/?pos=19.2E&a\r\nhttp://h/?pos=T\xFCrk&a\nlast");
    l.close();
    EXPECT_EQ(readIniLines(list),
              QStringList({QStringLiteral("http://h/?pos=19.2E&a"), QString::fromUtf8("http://h/?pos=T\u00fcrk&a"),
                           QStringLiteral("last")}));
}

} // namespace
