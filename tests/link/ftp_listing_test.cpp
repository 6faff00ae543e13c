// Folder listings as FTP servers write them: each line read exactly or not
// at all, whole listings told from partial ones and from no listing, and
// sessions that rely on them where the server refuses SIZE.
#include "tests/support/peers.h"

#include "link/ftp_listing.h"
#include "link/ftp_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace kestrovan {

// gtest calls this to print a ListedEntry in failure messages. kinds is indexed by the Kind value,
// so its order must follow the enum: file, link, folder, other.
void PrintTo(const ListedEntry &entry, std::ostream *os)
{
    static const char *const kinds[] = {"file", "link", "folder", "other"};
    *os << '{' << '"' << entry.name.toStdString() << "\", " << kinds[static_cast<int>(entry.kind)] << ", "
        << entry.size << '}';
}

namespace {

using namespace test;
using Kind = ListedEntry::Kind;
using Line = ListingLine::Kind;

// One listing line with the server it comes from, the command form that produced it, the kind it
// must be read as and, for entries, the expected entry.
struct LineCase {
    const char *server;
    ListingForm form;
    const char *line;
    Line read;
    // Left empty for lines not read as Entry, since only entries are compared.
    ListedEntry entry = {};
};

TEST(FtpListing, EachLineIsReadExactlyOrNotAtAll)
{
    constexpr auto List = ListingForm::List;
    constexpr auto Mlsd = ListingForm::Mlsd;
    // Builders for expected entries; links and folders carry size -1, so a size shown on their
    // LIST line is never kept.
    const auto file = [](const char *name, qint64 size) {
        return ListedEntry{QString::fromLatin1(name), Kind::File, size};
    };
    const auto link = [](const char *name) { return ListedEntry{QString::fromLatin1(name), Kind::Link, -1}; };
    const auto folder = [](const char *name) { return ListedEntry{QString::fromLatin1(name), Kind::Folder, -1}; };
    // The cases show the expected readings. After the time, a LIST name keeps its inner and outer
    // blanks. " -> target" is cut only from links, and a file may hold "->" in its name. A total
    // line and MLSD cdir or pdir lines are Aside. An MLSD file with no size gets -1. Any line that
    // does not fit its form completely, in date, time, size, mode or name, is Unreadable rather
    // than a guess.
    const std::vector<LineCase> cases = {
        // LIST, the Unix form
        {"vsftpd", List, "-rw-r--r--    1 0        0             644 Jan 01 12:00 DVBS.dat", Line::Entry,
         file("DVBS.dat", 644)},
        {"vsftpd", List, "drwxr-xr-x    2 0        0            4096 Dec 31  2023 store", Line::Entry,
         folder("store")},
        {"vsftpd", List, "lrwxrwxrwx    1 0        0              14 Jan 01 12:00 DVBS.dat -> store/DVBS.dat",
         Line::Entry, link("DVBS.dat")},
        {"proftpd", List, "-rw-r--r--   1 ftp      ftp         32804 Jan  1 12:00 antenna_list.dat", Line::Entry,
         file("antenna_list.dat", 32804)},
        {"proftpd", List, "-rw-r--r--   1 ftp      ftp           644 Jan  1  2024 my DVBS.dat", Line::Entry,
         file("my DVBS.dat", 644)},
        {"proftpd", List,
         "lrwxrwxrwx   1 ftp      ftp             9 Jan  1 12:00 DVBS.dat.kestrovan-part -> notes.txt",
         Line::Entry, link("DVBS.dat.kestrovan-part")},
        {"pure-ftpd", List, "-rw-r--r--    1 1000       1000              644 Jan  1 12:00 DVBS.dat",
         Line::Entry, file("DVBS.dat", 644)},
        {"pure-ftpd", List, "-rw-r--r--    1 1000       1000              644 Jan  1 12:00  two  blanks ",
         Line::Entry, file(" two  blanks ", 644)},
        {"pure-ftpd", List, "-rw-r--r--    1 1000       1000              644 Jan  1 12:00 a -> b", Line::Entry,
         file("a -> b", 644)},
        {"busybox", List, "total 12", Line::Aside},
        {"busybox", List, "-rw-r--r--    1 0        0              644 Jan  1 12:00 DVBS.dat", Line::Entry,
         file("DVBS.dat", 644)},
        {"busybox", List, "-rw-r--r--    1 root     root             0 Jan  1  2023 old.dat", Line::Entry,
         file("old.dat", 0)},
        {"ls with ISO dates", List, "-rw-r--r-- 1 root root 644 2024-01-01 12:00 my DVBS.dat", Line::Entry,
         file("my DVBS.dat", 644)},
        {"a server without the group", List, "-rw-r--r--   1 owner        644 Jan  1 12:00 DVBS.dat", Line::Entry,
         file("DVBS.dat", 644)},
        // LIST, the DOS form
        {"IIS", List, "01-01-24  12:00PM                  644 DVBS.dat", Line::Entry, file("DVBS.dat", 644)},
        {"IIS", List, "01-01-24  12:00PM       <DIR>          store", Line::Entry, folder("store")},
        {"IIS", List, "01-01-2024  09:15AM                 644 my DVBS.dat", Line::Entry,
         file("my DVBS.dat", 644)},
        // LIST lines that are not read
        {"a full time", List, "-rw-r--r-- 1 root root 644 2024-01-01 12:00:00.000000000 +0000 DVBS.dat",
         Line::Unreadable},
        {"no month 13", List, "-rw-r--r-- 1 root root 644 2024-13-01 12:00 my DVBS.dat", Line::Unreadable},
        {"no day 32", List, "-rw-r--r-- 1 root root 644 Jan 32 12:00 DVBS.dat", Line::Unreadable},
        {"no hour 24", List, "-rw-r--r-- 1 root root 644 Jan  1 24:00 DVBS.dat", Line::Unreadable},
        {"no month", List, "-rw-r--r-- 1 root root 644 Foo  1 12:00 DVBS.dat", Line::Unreadable},
        {"a date and then the size", List, "-rw-r--r-- 1 root root Jan  1 12:00 644 DVBS.dat", Line::Unreadable},
        {"no name", List, "-rw-r--r-- 1 root root 644 Jan  1 12:00", Line::Unreadable},
        {"no name but a blank", List, "-rw-r--r-- 1 root root 644 Jan  1 12:00 ", Line::Unreadable},
        {"a size that is no number", List, "-rw-r--r-- 1 root root 6x4 Jan  1 12:00 DVBS.dat", Line::Unreadable},
        {"no mode", List, "rw-r--r-- 1 root root 644 Jan  1 12:00 DVBS.dat", Line::Unreadable},
        {"a name alone", List, "DVBS.dat", Line::Unreadable},
        {"an MLSD line", List, "type=file;size=644; DVBS.dat", Line::Unreadable},
        {"a DOS month 13", List, "13-01-24  12:00PM                  644 DVBS.dat", Line::Unreadable},
        {"a DOS line without a name", List, "01-01-24  12:00PM                  644", Line::Unreadable},
        // MLSD
        {"proftpd", Mlsd,
         "modify=20240101120000;perm=adfrw;size=644;type=file;unique=FD00U2A;UNIX.group=0;UNIX.mode=0644;"
         "UNIX.owner=0; DVBS.dat",
         Line::Entry, file("DVBS.dat", 644)},
        {"proftpd", Mlsd,
         "modify=20240101120000;perm=adfrw;size=14;type=OS.unix=slink:/DISK2/store/DVBS.dat;unique=FD00U2B;"
         "UNIX.group=0;UNIX.mode=0777;UNIX.owner=0; DVBS.dat",
         Line::Entry, link("DVBS.dat")},
        {"proftpd", Mlsd, "modify=20240101120000;perm=flcdmpe;type=cdir;unique=FD00U1;UNIX.mode=0755; .",
         Line::Aside},
        {"proftpd", Mlsd, "modify=20240101120000;perm=flcdmpe;type=pdir;unique=FD00U0;UNIX.mode=0755; ..",
         Line::Aside},
        {"pure-ftpd", Mlsd,
         "type=file;size=644;modify=20240101120000;UNIX.mode=0644;UNIX.uid=1000;UNIX.gid=1000;unique=803g2; "
         "my DVBS.dat",
         Line::Entry, file("my DVBS.dat", 644)},
        {"pure-ftpd", Mlsd,
         "type=dir;sizd=4096;modify=20240101120000;UNIX.mode=0755;UNIX.uid=1000;UNIX.gid=1000;unique=803g3; store",
         Line::Entry, folder("store")},
        {"pyftpdlib", Mlsd, "type=file;size=644;perm=r;modify=20240101120000;unique=8012; DVBS.dat", Line::Entry,
         file("DVBS.dat", 644)},
        {"a file without a size", Mlsd, "type=file;modify=20240101120000; DVBS.dat", Line::Entry,
         file("DVBS.dat", -1)},
        {"a link", Mlsd, "type=OS.unix=symlink;size=9; DVBS.dat.kestrovan-part", Line::Entry,
         link("DVBS.dat.kestrovan-part")},
        // MLSD lines that are not read
        {"a LIST line", Mlsd, "-rw-r--r--   1 ftp      ftp           644 Jan  1 12:00 DVBS.dat", Line::Unreadable},
        {"a DOS line", Mlsd, "01-01-24  12:00PM                  644 DVBS.dat", Line::Unreadable},
        {"a name alone", Mlsd, "DVBS.dat", Line::Unreadable},
        {"no blank before the name", Mlsd, "type=file;size=644;DVBS.dat", Line::Unreadable},
        {"a fact not ended", Mlsd, "type=file;size=644 DVBS.dat", Line::Unreadable},
        {"no facts", Mlsd, "; DVBS.dat", Line::Unreadable},
        {"a fact without a name", Mlsd, "=file; DVBS.dat", Line::Unreadable},
        {"a size that is no number", Mlsd, "type=file;size=6x4; DVBS.dat", Line::Unreadable},
        {"no name", Mlsd, "type=file;size=644; ", Line::Unreadable},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(std::string(c.server) + ": " + c.line);
        const QString line = QString::fromLatin1(c.line);
        // The form chooses the reader, so the same text may be an entry for one reader and
        // Unreadable for the other.
        const ListingLine got = c.form == ListingForm::Mlsd ? readMlsdLine(line) : readListLine(line);
        EXPECT_EQ(got.kind, c.read);
        // Only lines expected as entries are compared whole; for Aside and Unreadable the entry is
        // not checked.
        if (c.read == Line::Entry) {
            EXPECT_EQ(got.entry, c.entry);
        }
    }
}

TEST(FtpListing, AListingIsWholeOnlyWhenEveryLineIsRead)
{
    // usable says the text was taken as a listing at all; whole says every line was read, so no
    // name can be missing from entries.
    struct Case {
        const char *what;
        ListingForm form;
        QByteArray text;
        bool usable;
        bool whole;
        QStringList names;
    };
    // A total line, a file and a link, each ended by CR LF.
    const QByteArray unixLines = "total 8\r\n"
                            "-rw-r--r--    1 0        0             644 Jan 01 12:00 DVBS.dat\r\n"
                            "lrwxrwxrwx    1 0        0               9 Jan 01 12:00 notes -> notes.txt\r\n";
    // As the cases show, an empty text or asides alone make a whole listing. Entries beside an
    // unreadable or cut line keep it usable but not whole, and unreadable lines with no entry make
    // it unusable.
    const std::vector<Case> cases = {
        {"an empty folder", ListingForm::List, "", true, true, {}},
        {"an empty folder in the form of ls", ListingForm::List, "total 0\r\n", true, true, {}},
        {"an empty folder by MLSD", ListingForm::Mlsd,
         "type=cdir;modify=20240101120000; .\r\ntype=pdir;modify=20240101120000; ..\r\n", true, true, {}},
        {"LIST lines", ListingForm::List, unixLines, true, true, {QStringLiteral("DVBS.dat"), QStringLiteral("notes")}},
        {"lines ended by LF alone", ListingForm::Mlsd, "type=file;size=1; a\ntype=dir; b c\n", true, true,
         {QStringLiteral("a"), QStringLiteral("b c")}},
        {"a line in no form among them", ListingForm::List,
         unixLines + "-rw-r--r-- 1 root root 644 2024-01-01 12:00:00 hidden.dat\r\n", true, false,
         {QStringLiteral("DVBS.dat"), QStringLiteral("notes")}},
        {"a listing cut inside its last line", ListingForm::List,
         unixLines + "-rw-r--r--    1 0        0           32804 Jan 01 12:00 antenna_li", true, false,
         {QStringLiteral("DVBS.dat"), QStringLiteral("notes")}},
        {"LIST lines answered to MLSD", ListingForm::Mlsd, unixLines, false, false, {}},
        {"a message in place of a listing", ListingForm::List, "Permission denied\r\n", false, false, {}},
        {"a message and a total", ListingForm::List, "total 0\r\nls: cannot open directory\r\n", false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FolderListing got = readListing(c.text, c.form);
        EXPECT_EQ(got.usable, c.usable);
        EXPECT_EQ(got.whole, c.whole);
        QStringList names;
        for (const ListedEntry &entry : got.entries)
            names << entry.name;
        EXPECT_EQ(names, c.names);
    }
}

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Mixes index and seed into one byte; the i / 251 term shifts the run so the bytes do not
    // simply repeat every 256.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 17 + i / 251) & 0xff);
    return bytes;
}

// One session at a time against the peer, on the test's own thread.
class ListingSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips with the reason when no FTP peer can run, then creates DISK2/store under the
        // folder the peer serves.
        if (const QString why = ftpPeerMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("DISK2/store")));
    }

    void startPeer(const QStringList &options)
    {
        // Stops the peer of an earlier case first, so each case meets only the server behaviour
        // its own options ask for.
        peer.stop();
        ASSERT_TRUE(startFtpPeer(peer, root.path(), QStringLiteral("none"), options)) << peer.error().toStdString();
    }

    FtpResult run(const FtpTask &task)
    {
        // Runs one session to its end against the current peer's port, with downloads and logs
        // going to the home folder's tmp directory.
        FtpJob job;
        job.settings = settingsFor(peer.port());
        job.limits = testLimits();
        job.task = task;
        job.localFolder = home.tmp();
        job.logFolder = home.tmp();
        return runFtpSession(job);
    }

    QString disk2(const QString &name) const { return root.filePath(QStringLiteral("DISK2/") + name); }
    // A text the peer serves as a listing.
    QString listingFile(const char *name, const QByteArray &text) const
    {
        const QString path = texts.filePath(QString::fromLatin1(name));
        writeFile(path, text);
        return path;
    }

    // home holds the local files and logs, root is the folder the peer serves with DISK2 under it,
    // and texts holds listing texts the peer replays.
    HomeFolder home;
    QTemporaryDir root;
    QTemporaryDir texts;
    Peer peer;
};

// Where SIZE is refused, a file the listing shows is there: a link, or a
// line without a size, is downloaded without a size to check it against,
// and a line with a blank in its name gives no other file's size.
TEST_F(ListingSessionTest, ADownloadWhereSizeIsRefusedFindsTheFileInTheListingAsServersWriteIt)
{
    const QString name = QStringLiteral("DVBS.dat");
    const QByteArray remote = pattern(5000, 1);
    // The first line's name "my DVBS.dat" ends in DVBS.dat and has another size, 644. A reader
    // that took the last word as the name would check the wrong size.
    const QByteArray isoList = "-rw-r--r-- 1 root root 644 2024-01-01 12:00 my DVBS.dat\r\n"
                               "-rw-r--r-- 1 root root 5000 2024-01-01 12:00 DVBS.dat\r\n";
    const QByteArray unixList = "-rw-r--r--    1 0        0            5000 Jan  1 12:00 DVBS.dat\r\n";
    struct Case {
        const char *what;
        bool link; // DVBS.dat is a link to store/DVBS.dat
        QStringList options;
        bool sizeChecked;
    };
    // Every case refuses SIZE with this reply, so a size can come only from a listing.
    const QString refused = QStringLiteral("550 SIZE not allowed in ASCII mode.");
    // sizeChecked is true only where a listing shows DVBS.dat with a size. A link or a size-less
    // MLSD line leaves the download unchecked, while LIST after a size-less MLSD line supplies the
    // size.
    const std::vector<Case> cases = {
        {"LIST shows it as a link", true,
         {QStringLiteral("--listing"), QStringLiteral("list")}, false},
        {"LIST writes ISO dates", false,
         {QStringLiteral("--listing"), QStringLiteral("list"), QStringLiteral("--list-text"),
          listingFile("iso", isoList)},
         true},
        {"MLSD is answered with LIST lines", false,
         {QStringLiteral("--mlsd-text"), listingFile("unix", unixList)}, true},
        {"MLSD tells no size", false,
         {QStringLiteral("--listing"), QStringLiteral("mlsd"), QStringLiteral("--mlsd-text"),
          listingFile("no-size", "type=file;modify=20240101120000; DVBS.dat\r\n")},
         false},
        {"MLSD tells no size, LIST does", false,
         {QStringLiteral("--mlsd-text"), listingFile("no-size", "type=file;modify=20240101120000; DVBS.dat\r\n")},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file or link from the previous case before making this case's one.
        QFile::remove(disk2(name));
        if (c.link) {
            writeFile(disk2(QStringLiteral("store/DVBS.dat")), remote);
            // The target is relative to the link's folder, so it resolves to DISK2/store/DVBS.dat.
            ASSERT_TRUE(QFile::link(QStringLiteral("store/DVBS.dat"), disk2(name)));
        } else {
            writeFile(disk2(name), remote);
        }
        // The SIZE refusal comes first and each case's own options are appended after it.
        startPeer(QStringList{QStringLiteral("--size-reply"), refused} + c.options);
        FtpTask task;
        task.fileName = name;
        const FtpResult got = run(task);
        EXPECT_EQ(got.outcome, FtpOutcome::Done);
        EXPECT_FALSE(got.message.has_value()) << got.message.value_or(LinkMessage{}).text.toStdString();
        EXPECT_EQ(got.sizeChecked, c.sizeChecked);
        // The downloaded bytes must match the served file whether or not a size was checked.
        EXPECT_EQ(readFile(QDir(home.tmp()).filePath(name)), remote);
    }
}

// An upload under a temporary name passes over a name the listing holds
// however the server writes it: a link of that name into the user's file,
// or a user's file behind a listing in the wrong form.
TEST_F(ListingSessionTest, AnUploadToATemporaryNamePassesOverALinkOfThatName)
{
    // part is the temporary name an upload of DVBS.dat would use; the setup below makes it already
    // taken.
    const QString part = partName(QStringLiteral("DVBS.dat"));
    const QByteArray notes = "the user's own notes\n";
    const QByteArray sent = pattern(3000, 2);
    writeFile(QDir(home.tmp()).filePath(QStringLiteral("DVBS.dat")), sent);
    struct Case {
        const char *what;
        bool link; // the part name is a link to notes.txt, else a file of the user's
        QStringList options;
    };
    // This listing shows the part name as a plain file of 21 bytes, the size of notes.
    const QByteArray unixList = "-rw-r--r--    1 0        0              21 Jan  1 12:00 DVBS.dat.kestrovan-part\r\n"
                                "-rw-r--r--    1 0        0              21 Jan  1 12:00 notes.txt\r\n";
    const std::vector<Case> cases = {
        {"LIST shows a link", true, {QStringLiteral("--listing"), QStringLiteral("list")}},
        {"MLSD is answered with LIST lines", false, {QStringLiteral("--mlsd-text"), listingFile("unix", unixList)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // QDir::System also lists broken links, so no name left by a previous case stays behind to
        // change which free name is picked.
        for (const QString &file : QDir(disk2({})).entryList(QDir::Files | QDir::System))
            QFile::remove(disk2(file));
        writeFile(disk2(QStringLiteral("notes.txt")), notes);
        if (c.link)
            ASSERT_TRUE(QFile::link(QStringLiteral("notes.txt"), disk2(part)));
        else
            writeFile(disk2(part), notes);
        startPeer(c.options);
        FtpTask task;
        task.direction = FtpDirection::Upload;
        task.fileName = QStringLiteral("DVBS.dat");
        task.remoteName = part;
        // freeName lets the session write under another name when the one asked for is taken; the
        // expectations show it picks part followed by "-2".
        task.freeName = true;
        const FtpResult put = run(task);
        EXPECT_EQ(put.outcome, FtpOutcome::Done);
        EXPECT_EQ(put.written, part + QStringLiteral("-2"));
        EXPECT_EQ(readFile(disk2(part + QStringLiteral("-2"))), sent);
        // notes.txt and the name at part keep the user's bytes, so the upload neither wrote
        // through the link nor over the user's file.
        EXPECT_EQ(readFile(disk2(QStringLiteral("notes.txt"))), notes);
        EXPECT_EQ(readFile(disk2(part)), notes);
        // The name at part stays a link in the link case and a plain file in the other.
        EXPECT_EQ(QFileInfo(disk2(part)).isSymLink(), c.link);
    }
}

} // namespace
} // namespace kestrovan
