// The lamedb reader on the real database, on copies of it with CR LF line
// ends and cut short, and on small texts that show each rule.
#include "services/lamedb_reader.h"
#include "tests/support/qt_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrovan;

namespace {

QString realPath()
{
    // KESTROVAN_TESTDATA is a string literal set at build time; the relative path is joined to it
    // by literal concatenation.
    return QStringLiteral(KESTROVAN_TESTDATA "/lamedb/lamedb");
}

// The fixture keeps both the raw bytes and their UTF-8 text, because the CR LF and cut tests work
// on the bytes. Without the file, every test using this fixture is skipped.
class RealLamedb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(realPath()))
            GTEST_SKIP() << "The real lamedb is not in " << realPath().toStdString();
        bytes = test::readFile(realPath());
        ASSERT_FALSE(bytes.isEmpty());
        text = QString::fromUtf8(bytes);
    }
    QByteArray bytes;
    QString text;
};

// A database from its transponder entries and its services' third lines.
QString database(const QStringList &transponders, const QStringList &thirdLines,
                 const QString &lineEnd = QStringLiteral("\n"))
{
    // Each transponder entry is split into lines and followed by a "/" line. Each service adds
    // three lines: a key whose first field is n in four hex digits (n = 1 gives
    // "0001:00820000:0001:0001:1:0"), "Service n", and the given third line.
    QStringList lines = {QStringLiteral("eDVB services /4/"), QStringLiteral("transponders")};
    for (const auto &t : transponders)
        lines << t.split(QLatin1Char('\n')) << QStringLiteral("/");
    lines << QStringLiteral("end") << QStringLiteral("services");
    for (qsizetype n = 1; n <= thirdLines.size(); ++n)
        lines << QStringLiteral("%1:00820000:0001:0001:1:0").arg(n, 4, 16, QLatin1Char('0'))
              << QStringLiteral("Service %1").arg(n) << thirdLines[n - 1];
    // A line after the last "end" lets each case check that the reader stops there.
    lines << QStringLiteral("end") << QStringLiteral("Have a lot of bugs!");
    // Joining with lineEnd also applies it inside the split entries, and the trailing lineEnd ends
    // the last line.
    return lines.join(lineEnd) + lineEnd;
}

} // namespace

// Each transponder item is the key line plus its parameter lines, each ending in "\n", without the
// "/" line. Providers are listed in the order they first appear.
TEST_F(RealLamedb, ReadsTheVersionEveryTransponderAndTheProvidersInOrder)
{
    const auto c = lamedb::read(text);
    ASSERT_TRUE(c.isDatabase());
    EXPECT_EQ(c.version, QStringLiteral("4"));
    ASSERT_EQ(c.transponders.items.size(), 198);
    EXPECT_TRUE(c.transponders.closed);
    EXPECT_EQ(c.transponders.items.front(),
              QStringLiteral("00820000:1ce8:0071\n\ts 12188000:27500000:1:3:130:2:0:1:2:2:2:0:0:1\n"));
    EXPECT_EQ(c.transponders.items[5], QStringLiteral("00820000:0708:00c8\n\ts 11541030:22000000:1:4:130:2:0\n"));
    EXPECT_TRUE(c.providers.closed);
    ASSERT_EQ(c.providers.items.size(), 206);
    EXPECT_EQ(c.providers.items.mid(0, 5),
              QStringList({QStringLiteral("TSA"), QStringLiteral("BetaDigital"), QStringLiteral("SkyItalia"),
                           QStringLiteral("GLOBECAST"), QStringLiteral("Movistar+")}));
    EXPECT_EQ(c.providers.items.back(), QStringLiteral("Sky"));
    // Names are UTF-8; what follows the last "end" is not read.
    EXPECT_FALSE(c.providers.items.contains(QStringLiteral("Have a lot of bugs!")));
    // A replacement character would show that a name was not decoded as UTF-8.
    for (const auto &p : c.providers.items)
        EXPECT_FALSE(p.contains(QChar::ReplacementCharacter)) << p.toStdString();
}

TEST_F(RealLamedb, ReadsACrLfCopyAlike)
{
    // Every "\n" becomes "\r\n". The items must still match the LF reading exactly, so the reader
    // strips the CR from every line.
    QByteArray crlf = bytes;
    crlf.replace("\n", "\r\n");
    const auto lf = lamedb::read(text);
    const auto c = lamedb::read(QString::fromUtf8(crlf));
    EXPECT_EQ(c.version, lf.version);
    EXPECT_EQ(c.transponders.items, lf.transponders.items);
    EXPECT_EQ(c.providers.items, lf.providers.items);
    EXPECT_TRUE(c.providers.closed);
}

// Cut anywhere, the reader gives what stands before the cut: a prefix of
// the transponders and of the providers, and says the section was not
// closed.
TEST_F(RealLamedb, ReadsACopyCutShortUpToTheCut)
{
    const auto whole = lamedb::read(text);
    const auto servicesAt = bytes.indexOf("\nservices\n");
    ASSERT_GT(servicesAt, 0);
    int cuts = 0;
    for (qsizetype cut = 0; cut < bytes.size(); cut += 1499, ++cuts) {
        const auto c = lamedb::read(QString::fromUtf8(bytes.left(cut)));
        SCOPED_TRACE(cut);
        // "eDVB services /4/" is 17 characters long, so a shorter cut cannot yield version 4
        // together with transponders.
        if (cut < 17) { // the header line is not whole yet
            EXPECT_FALSE(c.isDatabase() && c.version == QStringLiteral("4") && !c.transponders.items.isEmpty());
            continue;
        }
        ASSERT_TRUE(c.isDatabase());
        const auto &t = c.transponders.items;
        EXPECT_EQ(t, whole.transponders.items.mid(0, t.size()));
        const auto &p = c.providers.items;
        EXPECT_EQ(p, whole.providers.items.mid(0, p.size()));
        // A cut before the services line leaves no providers and at most the 198 transponders. A
        // later cut keeps all 198, and the providers section stays open because its end line lies
        // past every cut.
        if (cut < servicesAt) {
            EXPECT_TRUE(p.isEmpty());
            EXPECT_LT(t.size(), 199);
        } else {
            EXPECT_EQ(t.size(), 198);
            EXPECT_FALSE(c.providers.closed);
        }
    }
    // With a step of 1499, more than 100 cuts require the file to be over 149,900 bytes.
    EXPECT_GT(cuts, 100);
    // Cut inside an entry: the entry is left out.
    const auto inEntry = bytes.indexOf("00820000:1e78:0071") + 25;
    const auto c = lamedb::read(QString::fromUtf8(bytes.left(inEntry)));
    EXPECT_EQ(c.transponders.items.size(), 1);
    EXPECT_FALSE(c.transponders.closed);
}

TEST(Lamedb, ReadsEachRuleOfTheFormat)
{
    // In each case, closed is the providers section's flag. It is false when the services section
    // is never opened or never reaches its end line.
    const struct {
        const char *what;
        QString text;
        QStringList transponders;
        QStringList providers;
        bool closed;
    } cases[] = {
        {"one provider named many times is listed once; letter case tells names apart",
         database({QStringLiteral("k1\n\tp1")},
                  {QStringLiteral("p:ARD,c:001"), QStringLiteral("p:ARD"), QStringLiteral("p:ard,c:00"),
                   QStringLiteral("p:ARD")}),
         {QStringLiteral("k1\n\tp1\n")},
         {QStringLiteral("ARD"), QStringLiteral("ard")},
         true},
        {"a third line without p: adds nothing",
         database({QStringLiteral("k1\n\tp1")},
                  {QStringLiteral("c:0001,C:0200"), QStringLiteral("p:ZDF"), QStringLiteral("f:40")}),
         {QStringLiteral("k1\n\tp1\n")},
         {QStringLiteral("ZDF")},
         true},
        {"no provider at all",
         database({QStringLiteral("k1\n\tp1")}, {QStringLiteral("c:0001"), QStringLiteral("f:4")}),
         {QStringLiteral("k1\n\tp1\n")},
         {},
         true},
        {"a later p: in the line wins; an empty p: names none",
         database({QStringLiteral("k1\n\tp1")},
                  {QStringLiteral("p:First,c:01,p:Second"), QStringLiteral("p:"), QStringLiteral("c:01,p:,f:1")}),
         {QStringLiteral("k1\n\tp1\n")},
         {QStringLiteral("Second")},
         true},
        {"an entry with several parameter lines is one item",
         database({QStringLiteral("k1\n\ts 1\n\tc 2\n\tt 3"), QStringLiteral("k2\n\ts 4")}, {QStringLiteral("p:A")}),
         {QStringLiteral("k1\n\ts 1\n\tc 2\n\tt 3\n"), QStringLiteral("k2\n\ts 4\n")},
         {QStringLiteral("A")},
         true},
        {"CR LF line ends",
         database({QStringLiteral("k1\n\tp1")}, {QStringLiteral("p:A"), QStringLiteral("p:B")}, QStringLiteral("\r\n")),
         {QStringLiteral("k1\n\tp1\n")},
         {QStringLiteral("A"), QStringLiteral("B")},
         true},
        {"empty sections", database({}, {}), {}, {}, true},
        {"services named like the end line end nothing",
         QStringLiteral(
             "eDVB services /4/\ntransponders\nk1\n\tp1\n/\nend\nservices\n1:0\nLegend\np:A\n2:0\nWeekend\np:B\n"
             "3:0\nend\np:C\n4:0\n\np:D\nend\n"),
         {QStringLiteral("k1\n\tp1\n")},
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
         true},
        {"no end line: what was read before the text ends",
         QStringLiteral(
             "eDVB services /4/\ntransponders\nk1\n\tp1\n/\nend\nservices\n1:0\nA\np:A\n2:0\nB\np:B\n3:0\nC"),
         {QStringLiteral("k1\n\tp1\n")},
         {QStringLiteral("A"), QStringLiteral("B")},
         false},
        {"no transponders line",
         QStringLiteral("eDVB services /4/\nservices\n1:0\nA\np:A\nend\n"),
         {},
         {QStringLiteral("A")},
         true},
        {"no services line",
         QStringLiteral("eDVB services /4/\ntransponders\nk1\n\tp1\n/\nend\n"),
         {QStringLiteral("k1\n\tp1\n")},
         {},
         false},
        {"whole lines only: a key that holds end or transponders is an entry",
         QStringLiteral("eDVB services /4/\ntransponders\nend1\n\tp\n/\ntransponders2\n\tq\n/\nend\n"),
         {QStringLiteral("end1\n\tp\n"), QStringLiteral("transponders2\n\tq\n")},
         {},
         false},
        {"mixed line ends",
         QStringLiteral("eDVB services /4/\r\ntransponders\nk1\r\n\tp1\n/\r\nend\nservices\r\n1:0\nA\r\np:A\r\nend"),
         {QStringLiteral("k1\n\tp1\n")},
         {QStringLiteral("A")},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = lamedb::read(c.text);
        ASSERT_TRUE(r.isDatabase());
        EXPECT_EQ(r.transponders.items, c.transponders);
        EXPECT_EQ(r.providers.items, c.providers);
        // In the "services named like the end line" case, the names "Legend", "Weekend" and "end"
        // are name lines, not end lines. A service's empty name line does not end the group
        // either, so "p:D" is read and the final end closes the section.
        EXPECT_EQ(r.providers.closed, c.closed);
    }
}

TEST(Lamedb, TakesTheVersionFromTheHeader)
{
    const struct {
        QString text;
        // A null version means no database; an empty but non-null one means a header without a
        // version between slashes.
        QString version; // null: no database
    } cases[] = {
        {QStringLiteral("eDVB services /4/\ntransponders\nend\n"), QStringLiteral("4")},
        {QStringLiteral("eDVB services /3/\n"), QStringLiteral("3")},
        {QStringLiteral("#comment\neDVB services /5/ extra/x\n"), QStringLiteral("5")},
        {QStringLiteral("eDVB services\n"), QStringLiteral("")},
        {QStringLiteral("eDVB services /4\n/\n"), QStringLiteral("")},
        {QStringLiteral("transponders\nend\nservices\nend\n"), QString()},
        {QStringLiteral(""), QString()},
        {QStringLiteral("EDVB SERVICES /4/\n"), QString()},
    };
    for (const auto &c : cases) {
        const auto r = lamedb::read(c.text);
        EXPECT_EQ(r.version.isNull(), c.version.isNull()) << c.text.toStdString();
        EXPECT_EQ(r.version, c.version) << c.text.toStdString();
        // Without a header, nothing after it is read, so both lists must be empty.
        if (r.version.isNull()) {
            EXPECT_TRUE(r.transponders.items.isEmpty());
            EXPECT_TRUE(r.providers.items.isEmpty());
        }
    }
}

TEST(Lamedb, AMissingOrEmptyFileGivesTheFailureMessage)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("lamedb"));
    // The message is fixed text, two CR LF pairs, then the path with the platform's separators.
    const QString expected
        = QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + QDir::toNativeSeparators(missing);
    auto run = lamedb::readFile(missing);
    EXPECT_EQ(run.failure, expected);
    EXPECT_EQ(run.failureTitle, QStringLiteral("Failure"));
    EXPECT_FALSE(run.contents.isDatabase());

    // An empty file gives the same message as a missing one.
    test::writeFile(missing, {});
    run = lamedb::readFile(missing);
    EXPECT_EQ(run.failure, expected);

    // A folder of that name holds no text either.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    EXPECT_FALSE(lamedb::readFile(dir.filePath(QStringLiteral("folder"))).failure.isEmpty());

    // Text that is no database: no message, nothing read.
    test::writeFile(missing, "hello\n");
    run = lamedb::readFile(missing);
    EXPECT_TRUE(run.failure.isEmpty());
    EXPECT_FALSE(run.contents.isDatabase());
}

TEST_F(RealLamedb, AFileRunIsTimedSectionBySection)
{
    const auto run = lamedb::readFile(realPath());
    EXPECT_TRUE(run.failure.isEmpty());
    EXPECT_EQ(run.contents.transponders.items.size(), 198);
    EXPECT_EQ(run.contents.providers.items.size(), 206);
    EXPECT_GT(run.transponderSeconds, 0.0);
    // The test requires the services time to be no less than the transponders time and under 60
    // seconds.
    EXPECT_GE(run.serviceSeconds, run.transponderSeconds);
    EXPECT_LT(run.serviceSeconds, 60.0);
}
