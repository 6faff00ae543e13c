// A save of the set into a folder that is cut off at any moment: the folder
// holds the old set, the new set, or the record from which the next open
// completes the new one and says so; the next open leaves none of the
// save's own files behind and every other file as it was.
#include "link/file_set.h"
#include "link/save_record.h"
#include "tests/link/refused_calls.h"
#include "tests/fixtures/fixture.h"
#include "tests/support/qt_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <csignal>
#include <random>
#include <thread>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrovan {
namespace {

namespace fx = fixture;

const QString kAll = QStringLiteral("all_channel.dat"), kAnt = QStringLiteral("antenna_list.dat"),
              kDvbs = QStringLiteral("DVBS.dat");
const QStringList kFiles{kAll, kAnt, kDvbs};

// Files of the user's that look like what a save writes beside its files,
// and names that come close to it: the open leaves each of them as it is.
const std::map<QString, QByteArray> kLookAlikes{
    {QStringLiteral("all_channel.dat.backup"), "the user's own backup"},
    {QStringLiteral("DVBS.dat.old"), "an older DVBS.dat"},
    {QStringLiteral("all_channel.dat.ABCDEF"), "six letters after the name"},
    {QStringLiteral("antenna_list.dat.kestrovan-save-Ab12Cd.bak"), "a copy with a suffix"},
    {QStringLiteral("DVBS.dat.kestrovan-save-Ab12C"), "five letters"},
    {QStringLiteral(".DVBS.dat.kestrovan-save-Ab12Cd"), "hidden"},
    {QStringLiteral("genre.dat.kestrovan-save-Ab12Cd"), "a file no save writes"},
    {QStringLiteral("kestrovan-save.journal.old"), "an old record, kept by hand"},
};

// What earlier saves into the folder left when they were killed before
// their record was in place: two written files and a record being written.
const std::map<QString, QByteArray> kEarlierLeftovers{
    {QStringLiteral("all_channel.dat.kestrovan-save-Erl1er"), "an earlier all_channel.dat"},
    {QStringLiteral("DVBS.dat.kestrovan-save-xYz123"), "an earlier DVBS.dat"},
    {QStringLiteral("kestrovan-save.journal.kestrovan-save-PartOf"), "Kestrovan save\nall_channel.dat.kes"},
};

QString completedNotice(const QStringList &completed, const QString &folder)
{
    if (completed.isEmpty())
        return {};
    return QStringLiteral("The last save into this folder was cut off before all its files were in place. It has now "
                          "been completed: ")
           + completed.join(QStringLiteral(", ")) + QStringLiteral(".\r\n\r\n") + QDir::toNativeSeparators(folder);
}

// A forked child process, killed and reaped when the test leaves it
// behind.
struct Child {
    pid_t pid = -1;
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Waits for it to end, or with WUNTRACED also to stop.
    int wait(int options = 0)
    {
        int status = 0;
        ::waitpid(pid, &status, options);
        if (!WIFSTOPPED(status))
            pid = -1;
        return status;
    }
};

// The moment at which the save of a child process stops, and how it does.
SaveMoment stopMoment;
int stopCountdown = 0;
int stopSignal = SIGKILL;

void stopAtMoment(SaveMoment moment)
{
    if (moment == stopMoment && --stopCountdown == 0)
        ::raise(stopSignal);
}

// Changes a byte in the middle of the file, as a disk that dropped its
// flush at a power cut leaves it.
void damageByAByte(const QString &file)
{
    QByteArray bytes = test::readFile(file);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    test::writeFile(file, bytes);
}

SettingsSet parsed(const fx::Set &set)
{
    auto loaded = loadSet(fx::buildAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set));
    EXPECT_TRUE(loaded.set.has_value());
    return std::move(*loaded.set);
}

class SaveRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A save or an open that finds the folder held gives up soon here.
        setFolderWaitLimit(std::chrono::milliseconds(300));
        oldSet = fx::maximal();
        fx::Set next = oldSet;
        next.satellites[0].name = "Saved";
        next.satellites[0].antenna.lnbFreq = 9750;
        next.bouquets[0].name = "Saved";
        newSet = parsed(next);
        // A third set, neither the old nor the new, and a file of none of
        // them that the user puts into the folder.
        fx::Set third = oldSet;
        third.satellites[0].name = "Third";
        third.satellites[0].antenna.lnbFreq = 10600;
        thirdSet = parsed(third);
        fx::Set user = oldSet;
        user.bouquets[0].name = "Put in later";
        usersAllChannel = test::bytesOf(fx::buildAllChannel(user));
        // The bytes a save of the new set writes, and those of the old set.
        QTemporaryDir written;
        EXPECT_TRUE(saveFileSet(newSet, written.path()).isEmpty());
        fx::writeFileSet(oldFolder.path().toStdString(), oldSet);
        for (const QString &name : kFiles) {
            newBytes[name] = test::readFile(QDir(written.path()).filePath(name));
            oldBytes[name] = test::readFile(QDir(oldFolder.path()).filePath(name));
            EXPECT_NE(newBytes[name], oldBytes[name]) << name.toStdString();
        }
        for (const char *name : {kAntennaFile, kDvbsFile})
            thirdBytes[QString::fromLatin1(name)] = test::bytesOf(*imageToWrite(thirdSet, name));
    }
    void TearDown() override { setFolderWaitLimit(waitLimit); }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    // How every text about the folder ends.
    QString whereText() const { return QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder.path()); }
    // The folder as the old set and the user's look-alike files.
    void resetFolder()
    {
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(path(name));
        for (const QString &name : kFiles)
            test::writeFile(path(name), oldBytes[name]);
        for (const auto &[name, bytes] : kLookAlikes)
            test::writeFile(path(name), bytes);
    }
    // Files of the folder that are neither of the set, nor the record, nor
    // the user's.
    QStringList strays() const
    {
        QStringList found;
        for (const QString &name : QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                 | QDir::NoDotAndDotDot))
            if (!kFiles.contains(name) && name != kSaveRecord && !kLookAlikes.count(name))
                found << name;
        return found;
    }
    void expectLookAlikesKept() const
    {
        for (const auto &[name, bytes] : kLookAlikes)
            EXPECT_EQ(test::readFile(path(name)), bytes) << name.toStdString();
    }
    // The record is gone, no file of a save lies in the folder under a
    // name of its own, and the files only named like the set's are as they
    // were.
    void expectNothingLeftOver() const
    {
        EXPECT_FALSE(QFileInfo::exists(path(kSaveRecord)));
        EXPECT_EQ(strays(), QStringList());
        expectLookAlikesKept();
    }
    // Forks a child that saves the new set (or `saving`), or only its
    // DVBS.dat and antenna_list.dat, into the folder and stops at the nth
    // time it comes to the moment, by the signal.
    void startSave(Child &child, bool pairOnly, SaveMoment moment, int nth, int signal,
                   const SettingsSet *saving = nullptr)
    {
        const SettingsSet &set = saving ? *saving : newSet;
        child.pid = ::fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            stopMoment = moment;
            stopCountdown = nth;
            stopSignal = signal;
            setSaveMomentWatcher(&stopAtMoment);
            const FileSetMessage failure =
                pairOnly ? saveSatelliteFiles(set, folder.path()) : saveFileSet(set, folder.path());
            ::_exit(failure.isEmpty() ? 0 : 1);
        }
    }
    // Forks a child that opens the folder and is killed at the nth time it
    // comes to the moment; fails the test where it never comes to it.
    void killOpenAt(SaveMoment moment, int nth)
    {
        Child child;
        child.pid = ::fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            stopMoment = moment;
            stopCountdown = nth;
            stopSignal = SIGKILL;
            setSaveMomentWatcher(&stopAtMoment);
            openFileSet(folder.path());
            ::_exit(0);
        }
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the open did not come to its moment";
    }
    // "old" or "new" when every file of the folder's set is of that set,
    // else what each file is.
    QString setInFolder() const
    {
        QStringList each;
        for (const QString &name : kFiles) {
            const QByteArray bytes = test::readFile(path(name));
            each << (bytes == oldBytes.at(name)       ? QStringLiteral("old")
                         : bytes == newBytes.at(name) ? QStringLiteral("new")
                                                      : QStringLiteral("other"));
        }
        each.removeDuplicates();
        return each.join(QLatin1Char(' '));
    }

    // What comes next to a folder where a save of the new set was cut off:
    // an open, or a save of another set's satellite pair. The open shows
    // `shownAllChannel` and leaves the new antenna_list.dat and DVBS.dat in
    // place, the save leaves the pair's; returns what either tells.
    enum class Next { Open, PairSave };
    QString nextAfterCutOff(Next next, const SettingsSet &pair, const QByteArray &shownAllChannel)
    {
        const QString ant = QStringLiteral("antenna_list.dat"), dvbs = QStringLiteral("DVBS.dat");
        if (next == Next::Open) {
            const OpenResult opened = openFileSet(folder.path());
            EXPECT_TRUE(opened.set.has_value()) << opened.message.text.toStdString();
            if (opened.set) {
                EXPECT_EQ(test::bytesOf(opened.set->allCh), shownAllChannel) << "what the open shows";
            }
            EXPECT_EQ(test::readFile(path(ant)), newBytes.at(ant));
            EXPECT_EQ(test::readFile(path(dvbs)), newBytes.at(dvbs));
            return opened.notice.text;
        }
        FileSetMessage told;
        const FileSetMessage saved = saveSatelliteFiles(pair, folder.path(), &told);
        EXPECT_TRUE(saved.isEmpty()) << saved.text.toStdString();
        EXPECT_EQ(test::readFile(path(ant)), test::bytesOf(*imageToWrite(pair, kAntennaFile)));
        EXPECT_EQ(test::readFile(path(dvbs)), test::bytesOf(*imageToWrite(pair, kDvbsFile)));
        return told.text;
    }

    // Which set each of the three files is of, from its bytes: "old",
    // "new", "third" (a pair of it), "user" (an all_channel.dat the user
    // put in), "none" (no file), or "other".
    QString origins(const std::map<QString, QByteArray> &bytes) const
    {
        QStringList each;
        for (const QString &name : kFiles) {
            const QByteArray &b = bytes.at(name);
            each << (b.isEmpty()                                              ? QStringLiteral("none")
                     : b == oldBytes.at(name)                                 ? QStringLiteral("old")
                     : b == newBytes.at(name)                                 ? QStringLiteral("new")
                     : thirdBytes.count(name) && b == thirdBytes.at(name)     ? QStringLiteral("third")
                     : name == QLatin1String(kAllChannelFile) && b == usersAllChannel ? QStringLiteral("user")
                                                                                       : QStringLiteral("other"));
        }
        return each.join(QLatin1Char(' '));
    }
    QString inFolder() const
    {
        std::map<QString, QByteArray> bytes;
        for (const QString &name : kFiles)
            bytes[name] = test::readFile(path(name));
        return origins(bytes);
    }

    // What comes next to a folder where a save was cut off: the main
    // window's open, the satellite page's open of the pair (antenna_list.dat,
    // then DVBS.dat), or a save of the third set's pair. Returns which set
    // each file the open shows is of (once the pair save is done, each file
    // of the folder), and what it tells.
    enum class Settle { Open, SatellitePage, PairSave };
    static constexpr Settle kSettles[] = {Settle::Open, Settle::SatellitePage, Settle::PairSave};
    static const char *describe(Settle next)
    {
        return next == Settle::Open            ? "an open"
               : next == Settle::SatellitePage ? "the satellite page's open"
                                               : "a save of the pair";
    }
    struct Settled {
        QString shown;
        QString told;
    };
    Settled settleBy(Settle next)
    {
        if (next == Settle::Open) {
            const OpenResult opened = openFileSet(folder.path());
            if (!opened.set)
                return {QStringLiteral("nothing opened: ") + opened.message.text, opened.notice.text};
            return {origins({{kAll, test::bytesOf(opened.set->allCh)},
                             {kAnt, test::bytesOf(opened.set->ant)},
                             {kDvbs, test::bytesOf(opened.set->dvbs)}}),
                    opened.notice.text};
        }
        if (next == Settle::SatellitePage) {
            // A notice the second read repeats shows once.
            const SatelliteFileRead antRead = readSatelliteFile(path(kAnt));
            const SatelliteFileRead dvbsRead = readSatelliteFile(path(kDvbs));
            EXPECT_TRUE(dvbsRead.notice.isEmpty() || dvbsRead.notice.text == antRead.notice.text);
            return {origins({{kAll, test::readFile(path(kAll))},
                             {kAnt, antRead.image ? test::bytesOf(*antRead.image) : QByteArray()},
                             {kDvbs, dvbsRead.image ? test::bytesOf(*dvbsRead.image) : QByteArray()}}),
                    antRead.notice.text};
        }
        FileSetMessage notice;
        const FileSetMessage saved = saveSatelliteFiles(thirdSet, folder.path(), &notice);
        EXPECT_TRUE(saved.isEmpty()) << saved.text.toStdString();
        return {inFolder(), notice.text};
    }

    const std::chrono::milliseconds waitLimit = folderWaitLimit();
    fx::Set oldSet;
    SettingsSet newSet, thirdSet;
    std::map<QString, QByteArray> thirdBytes;
    QByteArray usersAllChannel;
    QTemporaryDir oldFolder, folder;
    std::map<QString, QByteArray> oldBytes, newBytes;
};

// A save stopped after any number of its renames: the next open puts the
// rest in place, says which, and opens the new set.
TEST_F(SaveRecordTest, TheNextOpenCompletesASaveCutOffBetweenItsRenames)
{
    for (int done = 0; done <= 3; ++done) {
        SCOPED_TRACE(done);
        resetFolder();
        for (const auto &[name, bytes] : kEarlierLeftovers)
            test::writeFile(path(name), bytes);
        FileSetMessage failure;
        const auto prepared = prepareSave(newSet, folder.path(), &failure);
        ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
        ASSERT_EQ(prepared->renames.size(), 3);
        ASSERT_TRUE(QFileInfo::exists(path(kSaveRecord)));
        EXPECT_EQ(setInFolder(), QStringLiteral("old")) << "nothing is in place before the renames";
        QStringList left;
        for (int i = 0; i < 3; ++i) {
            const auto &[written, target] = prepared->renames[i];
            if (i < done)
                std::filesystem::rename(path(written).toStdString(), path(target).toStdString());
            else
                left << target;
        }

        const OpenResult opened = openFileSet(folder.path());
        ASSERT_TRUE(opened.set.has_value()) << opened.message.text.toStdString();
        EXPECT_EQ(opened.set->satellites.satellites[0].name, "Saved");
        EXPECT_EQ(setInFolder(), QStringLiteral("new"));
        EXPECT_FALSE(QFileInfo::exists(path(kSaveRecord)));
        EXPECT_EQ(strays(), QStringList()) << "what earlier saves left is gone too";
        expectLookAlikesKept();
        EXPECT_EQ(opened.notice.text, completedNotice(left, folder.path()));
    }
}

// A record that does not read as one, or that the disk cannot read back
// (a bad block: nobody can put that right), completes nothing, and neither
// opens nor saves anything: the folder is left as it is. The open and the
// save give the same way out, and it works: with the record removed, the
// folder opens as it is, and takes a save.
TEST_F(SaveRecordTest, AnUnreadableRecordOpensAndSavesNothingUntilTheWayOutIsTaken)
{
    const QString where = QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder.path());
    const struct {
        QByteArray record;
        QString why = QStringLiteral("its record is not readable.");
        bool readError = false; // every read of it fails
    } records[] = {
        {"Kestrovan save\n"},
        {"Kestrovan save\nall_channel.dat.x1\tall_channel.dat\n"},
        {"Kestrovan save\n../elsewhere\tall_channel.dat\nend\n"},
        {"Kestrovan save\nDVBCa.dat.x1\tDVBCa.dat\nend\n"},
        {"Kestrovan save\nall_channel.dat.x1\tall_channel.dat\tabsent\nend\n"},
        {"Kestrovan save\nall_channel.dat.x1\tall_channel.dat\tabsent\tnot a fingerprint\nend\n"},
        // A whole record behind a megabyte of padding is no record.
        {QByteArray(1024 * 1024, ' ') + "\nKestrovan save\nall_channel.dat.x1\tall_channel.dat\nend\n"},
        {"Kestrovan save\nall_channel.dat.x1\tall_channel.dat\nend\n",
         QStringLiteral("its record cannot be read: Input/output error (kestrovan-save.journal)."), true},
    };
    enum class WayOut { Open, Save, SatelliteSave };
    for (const auto &[record, why, readError] : records) {
        const QString cannot = QStringLiteral("The last save into this folder was cut off, and it cannot be "
                                              "completed: ")
                               + why + QStringLiteral("\r\n\r\nThe folder may hold files of two sets. ");
        for (const WayOut wayOut : {WayOut::Open, WayOut::Save, WayOut::SatelliteSave}) {
            SCOPED_TRACE(testing::Message() << record.left(80).toStdString() << ", way out " << int(wayOut));
            resetFolder();
            test::writeFile(path(QStringLiteral("all_channel.dat.x1")), newBytes[QStringLiteral("all_channel.dat")]);
            for (const auto &[name, bytes] : kEarlierLeftovers)
                test::writeFile(path(name), bytes);
            test::writeFile(path(kSaveRecord), record);
            std::optional<test::ReadsFail> readsFail;
            if (readError)
                readsFail.emplace(path(kSaveRecord));
            const OpenResult opened = openFileSet(folder.path());
            EXPECT_FALSE(opened.set.has_value());
            EXPECT_EQ(opened.message.text,
                      cannot
                          + QStringLiteral("Nothing was opened; remove kestrovan-save.journal from the folder, then "
                                           "open it again.")
                          + where);
            const QString nothingSaved = cannot
                                         + QStringLiteral("Nothing was saved; remove kestrovan-save.journal from "
                                                          "the folder, then save into it again.")
                                         + where;
            FileSetMessage notice;
            EXPECT_EQ(saveFileSet(newSet, folder.path(), {}, &notice).text, nothingSaved);
            EXPECT_EQ(saveSatelliteFiles(newSet, folder.path(), &notice).text, nothingSaved);
            EXPECT_TRUE(notice.isEmpty());
            EXPECT_EQ(setInFolder(), QStringLiteral("old"));
            EXPECT_TRUE(QFileInfo::exists(path(kSaveRecord)));
            // Nothing is removed either: the record may name what is there.
            for (const auto &[name, bytes] : kEarlierLeftovers)
                EXPECT_EQ(test::readFile(path(name)), bytes) << name.toStdString();
            expectLookAlikesKept();

            // What both say to do.
            ASSERT_TRUE(QFile::remove(path(kSaveRecord)));
            switch (wayOut) {
            case WayOut::Open: {
                const OpenResult again = openFileSet(folder.path());
                ASSERT_TRUE(again.set.has_value()) << again.message.text.toStdString();
                EXPECT_TRUE(again.notice.isEmpty());
                EXPECT_EQ(setInFolder(), QStringLiteral("old")) << "the folder as it is";
                break;
            }
            case WayOut::Save:
                EXPECT_TRUE(saveFileSet(newSet, folder.path(), {}, &notice).isEmpty());
                EXPECT_EQ(setInFolder(), QStringLiteral("new"));
                break;
            case WayOut::SatelliteSave:
                EXPECT_TRUE(saveSatelliteFiles(newSet, folder.path(), &notice).isEmpty());
                EXPECT_EQ(setInFolder(), QStringLiteral("old new"));
                break;
            }
            EXPECT_TRUE(notice.isEmpty());
            EXPECT_EQ(strays(), QStringList{QStringLiteral("all_channel.dat.x1")})
                << "what saves left is gone, the file no record names kept";
            expectLookAlikesKept();
        }
    }
}

// A save of the whole set cut off once its record was in place, then a
// newer all_channel.dat put into the folder before anyone opened it: the
// open, or a save of the satellite pair, completes the cut-off save but
// keeps the newer all_channel.dat, and gives the cut-off save's its own
// name, which it tells. A record written before records noted the files
// completes as it always did.
TEST_F(SaveRecordTest, ACompletionNeverWritesOverAFileThatChangedAfterTheSaveBegan)
{
    const SettingsSet otherSet = parsed(oldSet);
    fx::Set newerSet = oldSet;
    newerSet.bouquets[0].name = "Put in later";
    const QByteArray newer = test::bytesOf(fx::buildAllChannel(newerSet));
    const QString all = QStringLiteral("all_channel.dat");
    const QString cutOff = QStringLiteral("all_channel.dat.kestrovan-cut-off");
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place. ");
    const QString where = QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder.path());
    const auto setAside = [](const QString &name) -> QString {
        return QStringLiteral("That save's all_channel.dat did not replace the one there, which changed after that "
                              "save began: it is now ")
               + name + QLatin1Char('.');
    };
    const struct {
        const char *what;
        Next next;
        bool oldRecord;     // noting the two names only
        bool cutOffTaken;   // the folder holds a file of the name already
        QByteArray allChannel; // in the folder once done
        QString asideName;  // where the cut-off save's all_channel.dat is; empty: nowhere
        QString notice;
    } cases[] = {
        {"an open", Next::Open, false, false, newer, cutOff,
         lead + QStringLiteral("It has now been completed: antenna_list.dat, DVBS.dat. ") + setAside(cutOff) + where},
        {"an open, the first name taken", Next::Open, false, true, newer, cutOff + QStringLiteral("-2"),
         lead + QStringLiteral("It has now been completed: antenna_list.dat, DVBS.dat. ")
             + setAside(cutOff + QStringLiteral("-2")) + where},
        {"a save of the pair", Next::PairSave, false, false, newer, cutOff,
         lead + QStringLiteral("It has now been completed. ") + setAside(cutOff) + where},
        {"an open of an earlier version's record", Next::Open, true, false, newBytes[all], QString(),
         lead + QStringLiteral("It has now been completed: all_channel.dat, antenna_list.dat, DVBS.dat.") + where},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        resetFolder();
        if (c.cutOffTaken)
            test::writeFile(path(cutOff), "the user's own");
        FileSetMessage failure;
        const auto prepared = prepareSave(newSet, folder.path(), &failure);
        ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
        if (c.oldRecord) {
            QByteArray record = "Kestrovan save\n";
            for (const auto &[written, target] : prepared->renames)
                record += written.toUtf8() + '\t' + target.toUtf8() + '\n';
            test::writeFile(path(kSaveRecord), record + "end\n");
        }
        test::writeFile(path(all), newer);

        EXPECT_EQ(nextAfterCutOff(c.next, otherSet, c.allChannel), c.notice);
        EXPECT_EQ(test::readFile(path(all)), c.allChannel);
        if (!c.asideName.isEmpty()) {
            EXPECT_EQ(test::readFile(path(c.asideName)), newBytes[all]) << "the cut-off save's own";
        }
        if (c.cutOffTaken) {
            EXPECT_EQ(test::readFile(path(cutOff)), "the user's own");
        }
        QStringList left = strays();
        left.removeAll(c.asideName);
        left.removeAll(cutOff);
        EXPECT_EQ(left, QStringList());
        EXPECT_FALSE(QFileInfo::exists(path(kSaveRecord)));
        expectLookAlikesKept();
    }
}

// A save of the whole set cut off once its record was in place, whose
// written all_channel.dat is then not what the record notes (cut short, or
// a byte changed, as by a disk that dropped its flush at a power cut): the
// open, or a save of the satellite pair, never puts it in place of the one
// there, and puts none of the save's other files in place either; it
// removes them and says which file did not reach the disk whole. A record
// of an earlier version noted nothing to check, and completes as it did.
TEST_F(SaveRecordTest, AFileOfACutOffSaveThatDidNotReachTheDiskWholeNeverTakesThePlaceOfTheOneThere)
{
    const SettingsSet otherSet = parsed(oldSet);
    const QString all = QStringLiteral("all_channel.dat");
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place. ");
    const QString notWhole = QStringLiteral("It could not be completed: its all_channel.dat did not reach the disk "
                                            "whole.");
    const QString removed =
        QStringLiteral(" What it had written for its all_channel.dat, antenna_list.dat, DVBS.dat was removed.");
    const QString where = QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder.path());
    enum class Damage { CutShort, OneByte };
    const struct {
        const char *what;
        Damage damage;
        Next next;
        bool oldRecord; // noting the two names only
        QString notice;
    } cases[] = {
        {"cut short, then an open", Damage::CutShort, Next::Open, false,
         lead + notWhole + QStringLiteral(" None of its files was put in place: the set from before that save stays.")
             + removed + where},
        {"cut short, then a pair save", Damage::CutShort, Next::PairSave, false,
         lead + notWhole + removed
             + QStringLiteral(" The all_channel.dat from before it stays beside the files just saved.") + where},
        {"a byte changed, an earlier version's record", Damage::OneByte, Next::Open, true,
         lead + QStringLiteral("It has now been completed: all_channel.dat, antenna_list.dat, DVBS.dat.") + where},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        resetFolder();
        FileSetMessage failure;
        const auto prepared = prepareSave(newSet, folder.path(), &failure);
        ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
        ASSERT_EQ(prepared->renames[0].second, all);
        if (c.oldRecord) {
            QByteArray record = "Kestrovan save\n";
            for (const auto &[written, target] : prepared->renames)
                record += written.toUtf8() + '\t' + target.toUtf8() + '\n';
            test::writeFile(path(kSaveRecord), record + "end\n");
        }
        const QString written = path(prepared->renames[0].first);
        QByteArray damaged = newBytes[all];
        if (c.damage == Damage::CutShort)
            damaged.chop(damaged.size() / 3);
        else
            damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x20);
        test::writeFile(written, damaged);

        QString told;
        if (c.next == Next::Open) {
            const OpenResult opened = openFileSet(folder.path());
            told = opened.notice.text;
            if (c.oldRecord) {
                EXPECT_EQ(test::readFile(path(all)), damaged);
            } else {
                EXPECT_EQ(setInFolder(), QStringLiteral("old"));
            }
        } else {
            FileSetMessage notice;
            EXPECT_TRUE(saveSatelliteFiles(otherSet, folder.path(), &notice).isEmpty());
            told = notice.text;
            EXPECT_EQ(setInFolder(), QStringLiteral("old")) << "the old all_channel.dat beside the old set's pair";
        }
        EXPECT_EQ(told, c.notice);
        EXPECT_EQ(strays(), QStringList()) << "the file that did not reach the disk whole is gone";
        EXPECT_FALSE(QFileInfo::exists(path(kSaveRecord)));
        expectLookAlikesKept();
    }
}

// A cut-off save one of whose files not yet in place did not reach the
// disk whole, gives a read error on every read (a bad block after a power
// cut, which nobody can put right), or is no longer in the folder (removed
// by hand as an odd-named leftover, lost from a copy of the folder taken
// while the save ran): the main window's open, the satellite page's open of
// the pair and a save of the pair put none of its remaining files in place,
// so that no save's half meets another's; they remove its files with its
// record and say which save each file of the folder is of. An open after
// them shows the folder as they left it, and has nothing more to tell.
TEST_F(SaveRecordTest, ACutOffSaveWithAFileDamagedOrGonePutsNoneOfItsRemainingFilesInPlace)
{
    const QString all = QStringLiteral("all_channel.dat"), ant = QStringLiteral("antenna_list.dat"),
                  dvbs = QStringLiteral("DVBS.dat");
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place. It could not be completed: ");
    const QString where = QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder.path());
    const QString noneInPlace = QStringLiteral(" None of its files was put in place: the set from before that save "
                                               "stays.");
    const QString removedPair = QStringLiteral(" What it had written for its antenna_list.dat, DVBS.dat was removed.");
    const QString removedAntenna = QStringLiteral(" What it had written for its antenna_list.dat was removed.");
    const QString removedSet =
        QStringLiteral(" What it had written for its all_channel.dat, antenna_list.dat, DVBS.dat was removed.");
    enum class Harm { OneByte, Removed, ReadError };
    const struct {
        const char *what;
        bool pairOnly;
        int renamedBefore; // renames made before the cut
        QString harmed;    // the written file then changed or removed
        Harm harm;
        QString afterOpen; // which set each file is of, all_channel.dat, antenna_list.dat, DVBS.dat
        QString openNotice;
        QString afterSave; // once the third set's pair is saved
        QString saveNotice;
    } cases[] = {
        {"a whole-set save cut off after two renames, its last written file then removed", false, 2, dvbs,
         Harm::Removed, QStringLiteral("new new old"),
         lead + QStringLiteral("its DVBS.dat is no longer in the folder. Before it was cut off, it had put its "
                               "all_channel.dat, antenna_list.dat in place, and the files they replaced are gone: the "
                               "folder now holds files of two saves, that save's all_channel.dat, antenna_list.dat, "
                               "and the DVBS.dat from before it.")
             + where,
         QStringLiteral("new third third"),
         lead + QStringLiteral("its DVBS.dat is no longer in the folder. Its all_channel.dat stays beside the files "
                               "just saved.")
             + where},
        {"a whole-set save cut off after one rename, its written DVBS.dat then failing every read", false, 1, dvbs,
         Harm::ReadError, QStringLiteral("new old old"),
         lead + QStringLiteral("its DVBS.dat did not reach the disk whole. Before it was cut off, it had put its "
                               "all_channel.dat in place, and the file it replaced is gone: the folder now holds "
                               "files of two saves, that save's all_channel.dat, and the antenna_list.dat, DVBS.dat "
                               "from before it.")
             + removedPair + where,
         QStringLiteral("new third third"),
         lead + QStringLiteral("its DVBS.dat did not reach the disk whole.") + removedPair
             + QStringLiteral(" Its all_channel.dat stays beside the files just saved.") + where},
        {"a pair save cut off before any rename, its written DVBS.dat then changed by a byte", true, 0, dvbs,
         Harm::OneByte, QStringLiteral("old old old"),
         lead + QStringLiteral("its DVBS.dat did not reach the disk whole.") + noneInPlace + removedPair + where,
         QStringLiteral("old third third"),
         lead + QStringLiteral("its DVBS.dat did not reach the disk whole.") + removedPair + where},
        {"a pair save cut off before any rename, its written DVBS.dat then removed", true, 0, dvbs, Harm::Removed,
         QStringLiteral("old old old"),
         lead + QStringLiteral("its DVBS.dat is no longer in the folder.") + noneInPlace + removedAntenna + where,
         QStringLiteral("old third third"),
         lead + QStringLiteral("its DVBS.dat is no longer in the folder.") + removedAntenna + where},
        {"a whole-set save cut off before any rename, one written file then changed by a byte", false, 0, ant,
         Harm::OneByte, QStringLiteral("old old old"),
         lead + QStringLiteral("its antenna_list.dat did not reach the disk whole.") + noneInPlace + removedSet + where,
         QStringLiteral("old third third"),
         lead + QStringLiteral("its antenna_list.dat did not reach the disk whole.") + removedSet
             + QStringLiteral(" The all_channel.dat from before it stays beside the files just saved.") + where},
    };
    for (const auto &c : cases) {
        for (const Settle next : kSettles) {
            SCOPED_TRACE(testing::Message() << c.what << ", then " << describe(next));
            resetFolder();
            FileSetMessage failure;
            const auto prepared = prepareSave(newSet, folder.path(), &failure,
                                              c.pairOnly ? QStringList{dvbs, ant} : QStringList());
            ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
            QString harmedWritten;
            for (int i = 0; i < prepared->renames.size(); ++i) {
                const auto &[written, target] = prepared->renames[i];
                if (i < c.renamedBefore)
                    std::filesystem::rename(path(written).toStdString(), path(target).toStdString());
                if (target == c.harmed)
                    harmedWritten = path(written);
            }
            ASSERT_FALSE(harmedWritten.isEmpty());
            std::optional<test::ReadsFail> readsFail;
            if (c.harm == Harm::Removed) {
                ASSERT_TRUE(QFile::remove(harmedWritten));
            } else if (c.harm == Harm::ReadError) {
                readsFail.emplace(harmedWritten);
                ASSERT_TRUE(test::readFile(harmedWritten).isEmpty()) << "the file still reads";
            } else {
                damageByAByte(harmedWritten);
            }

            const Settled settled = settleBy(next);
            const QString left = next == Settle::PairSave ? c.afterSave : c.afterOpen;
            EXPECT_EQ(settled.shown, left);
            EXPECT_EQ(inFolder(), left);
            EXPECT_EQ(settled.told, next == Settle::PairSave ? c.saveNotice : c.openNotice);
            EXPECT_FALSE(QFileInfo::exists(path(kSaveRecord)));
            EXPECT_EQ(strays(), QStringList()) << "the cut-off save's files are gone with its record";
            expectLookAlikesKept();
            const Settled again = settleBy(Settle::Open);
            EXPECT_EQ(again.shown, left);
            EXPECT_EQ(again.told, QString());
        }
    }
}

// A cut-off save that cannot be completed, in a folder whose files are no
// longer just that save's and the ones from before it: another
// all_channel.dat put in, a file renamed before the cut then replaced or
// removed, a file set aside by an earlier completion. The main window's
// open, the satellite page's open and a save of the pair name each file by
// what the folder holds of it once they are done.
TEST_F(SaveRecordTest, ACutOffSaveThatCannotBeCompletedIsToldByWhatEachFileHoldsNow)
{
    const QString aside = QStringLiteral("all_channel.dat.kestrovan-cut-off");
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place. It could not be completed: ");
    const QString where = whereText();
    const QString usersStays =
        QStringLiteral(" The all_channel.dat put there after that save began stays beside the files just saved.");
    const QString keptAside = QStringLiteral(" That save's all_channel.dat did not replace the one there, which "
                                             "changed after that save began: it is now all_channel.dat.kestrovan-"
                                             "cut-off.");
    // What is done to the folder once the whole set's save is cut off
    // before its renames; `written` names each file the save wrote.
    using Shape = std::function<void(const std::map<QString, QString> &written)>;
    const auto rename = [this](const QString &from, const QString &to) {
        std::filesystem::rename(path(from).toStdString(), path(to).toStdString());
    };
    const struct {
        const char *what;
        Shape shape;
        QString afterOpen; // all_channel.dat, antenna_list.dat, DVBS.dat
        QString openNotice;
        QString afterSave;
        QString saveNotice;
        bool asideKept;
        QString openShows = {}; // where the main window's open shows other than afterOpen
    } cases[] = {
        {"another all_channel.dat put in, the written DVBS.dat changed by a byte",
         [&](const auto &written) {
             test::writeFile(path(kAll), usersAllChannel);
             damageByAByte(path(written.at(kDvbs)));
         },
         QStringLiteral("user old old"),
         lead + QStringLiteral("its DVBS.dat did not reach the disk whole. None of its files is in place: the folder "
                               "holds the all_channel.dat put there after that save began, and the antenna_list.dat, "
                               "DVBS.dat from before it. What it had written for its all_channel.dat, "
                               "antenna_list.dat, DVBS.dat was removed.")
             + where,
         QStringLiteral("user third third"),
         lead + QStringLiteral("its DVBS.dat did not reach the disk whole. What it had written for its "
                               "all_channel.dat, antenna_list.dat, DVBS.dat was removed.")
             + usersStays + where,
         false},
        {"all_channel.dat renamed before the cut, then replaced by another",
         [&](const auto &written) {
             rename(written.at(kAll), kAll);
             test::writeFile(path(kAll), usersAllChannel);
         },
         QStringLiteral("user old old"),
         lead + QStringLiteral("its all_channel.dat is no longer in the folder. None of its files is in place: the "
                               "folder holds the all_channel.dat put there after that save began, and the "
                               "antenna_list.dat, DVBS.dat from before it. What it had written for its "
                               "antenna_list.dat, DVBS.dat was removed.")
             + where,
         QStringLiteral("user third third"),
         lead + QStringLiteral("its all_channel.dat is no longer in the folder. What it had written for its "
                               "antenna_list.dat, DVBS.dat was removed.")
             + usersStays + where,
         false},
        {"all_channel.dat and antenna_list.dat renamed before the cut, then antenna_list.dat removed",
         [&](const auto &written) {
             rename(written.at(kAll), kAll);
             rename(written.at(kAnt), kAnt);
             QFile::remove(path(kAnt));
         },
         QStringLiteral("new none old"),
         lead + QStringLiteral("its antenna_list.dat is no longer in the folder. Before it was cut off, it had put "
                               "its all_channel.dat in place, and the file it replaced is gone: the folder now holds "
                               "files of two saves, that save's all_channel.dat, and the DVBS.dat from before it, "
                               "and no antenna_list.dat. What it had written for its DVBS.dat was removed.")
             + where,
         QStringLiteral("new third third"),
         lead + QStringLiteral("its antenna_list.dat is no longer in the folder. What it had written for its "
                               "DVBS.dat was removed. Its all_channel.dat stays beside the files just saved.")
             + where,
         false},
        {"all_channel.dat set aside by an earlier completion, the written DVBS.dat then removed",
         [&](const auto &written) {
             test::writeFile(path(kAll), usersAllChannel);
             rename(written.at(kAll), aside);
             QFile::remove(path(written.at(kDvbs)));
         },
         QStringLiteral("user old old"),
         lead + QStringLiteral("its DVBS.dat is no longer in the folder. None of its files is in place: the folder "
                               "holds the all_channel.dat put there after that save began, and the antenna_list.dat, "
                               "DVBS.dat from before it. What it had written for its antenna_list.dat was removed.")
             + keptAside + where,
         QStringLiteral("user third third"),
         lead + QStringLiteral("its DVBS.dat is no longer in the folder. What it had written for its "
                               "antenna_list.dat was removed.")
             + usersStays + keptAside + where,
         true},
        {"all_channel.dat set aside beside another, which is then removed, the written DVBS.dat then removed",
         [&](const auto &written) {
             test::writeFile(path(kAll), usersAllChannel);
             rename(written.at(kAll), aside);
             QFile::remove(path(kAll));
             QFile::remove(path(written.at(kDvbs)));
         },
         QStringLiteral("none old old"),
         lead + QStringLiteral("its DVBS.dat is no longer in the folder. None of its files is in place: the folder "
                               "holds the antenna_list.dat, DVBS.dat from before it, and no all_channel.dat. What it "
                               "had written for its antenna_list.dat was removed. That save's all_channel.dat did not "
                               "take its name: it is now all_channel.dat.kestrovan-cut-off, and the folder holds no "
                               "all_channel.dat.")
             + where,
         QStringLiteral("none third third"),
         lead + QStringLiteral("its DVBS.dat is no longer in the folder. What it had written for its "
                               "antenna_list.dat was removed. There is no all_channel.dat beside the files just "
                               "saved. That save's all_channel.dat did not take its name: it is now "
                               "all_channel.dat.kestrovan-cut-off, and the folder holds no all_channel.dat.")
             + where,
         true,
         QStringLiteral("nothing opened: There is no all_channel.dat in this folder.") + where},
    };
    for (const auto &c : cases) {
        for (const Settle next : kSettles) {
            SCOPED_TRACE(testing::Message() << c.what << ", then " << describe(next));
            resetFolder();
            FileSetMessage failure;
            const auto prepared = prepareSave(newSet, folder.path(), &failure);
            ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
            std::map<QString, QString> written;
            for (const auto &[file, target] : prepared->renames)
                written[target] = file;
            c.shape(written);

            const Settled settled = settleBy(next);
            const QString expected = next == Settle::PairSave ? c.afterSave : c.afterOpen;
            EXPECT_EQ(settled.shown, next == Settle::Open && !c.openShows.isEmpty() ? c.openShows : expected);
            EXPECT_EQ(inFolder(), expected);
            EXPECT_EQ(settled.told, next == Settle::PairSave ? c.saveNotice : c.openNotice);
            EXPECT_FALSE(QFileInfo::exists(path(kSaveRecord)));
            EXPECT_EQ(strays(), c.asideKept ? QStringList{aside} : QStringList());
            if (c.asideKept) {
                EXPECT_EQ(test::readFile(path(aside)), newBytes[kAll]);
            }
            expectLookAlikesKept();
        }
    }
}

// A cut-off save one of whose targets is then removed, or whose file an
// earlier completion set aside beside a newer one that is then removed:
// nothing stands in its way, so its file goes in place as where the
// target was absent when the save began, and the open shows the saved set.
TEST_F(SaveRecordTest, ACutOffSaveWhoseTargetIsGoneIsCompletedInThatPlace)
{
    const QString aside = QStringLiteral("all_channel.dat.kestrovan-cut-off");
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place. ");
    const QString where = whereText();
    const struct {
        const char *what;
        QString removed; // the target removed once the save is cut off
        bool setAsideFirst;
    } cases[] = {
        {"DVBS.dat removed", kDvbs, false},
        {"all_channel.dat removed", kAll, false},
        {"all_channel.dat set aside beside a newer one, which is then removed", kAll, true},
    };
    for (const auto &c : cases) {
        for (const Settle next : kSettles) {
            SCOPED_TRACE(testing::Message() << c.what << ", then " << describe(next));
            resetFolder();
            FileSetMessage failure;
            const auto prepared = prepareSave(newSet, folder.path(), &failure);
            ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
            if (c.setAsideFirst) {
                test::writeFile(path(kAll), usersAllChannel);
                std::filesystem::rename(path(prepared->renames[0].first).toStdString(), path(aside).toStdString());
            }
            ASSERT_TRUE(QFile::remove(path(c.removed)));

            const Settled settled = settleBy(next);
            if (next == Settle::PairSave) {
                EXPECT_EQ(settled.shown, QStringLiteral("new third third"));
                EXPECT_EQ(settled.told, lead + QStringLiteral("It has now been completed, and its all_channel.dat "
                                                              "stays beside the files just saved.")
                                            + where);
            } else {
                EXPECT_EQ(settled.shown, QStringLiteral("new new new"));
                EXPECT_EQ(inFolder(), QStringLiteral("new new new"));
                EXPECT_EQ(settled.told, lead + QStringLiteral("It has now been completed: all_channel.dat, "
                                                              "antenna_list.dat, DVBS.dat.")
                                            + where);
            }
            expectNothingLeftOver();
        }
    }
}

// An open killed after each file it removes of a cut-off save that cannot
// be completed: the record is still there, and the next open plans again
// from what is left, says what each file of the folder holds, and leaves
// the same files as an open that was not killed.
TEST_F(SaveRecordTest, AnOpenKilledWhileItRemovesACutOffSaveLeavesItsRecordToTellTheRest)
{
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place. It could not be completed: ");
    const QString where = whereText();
    const QString noneInPlace = QStringLiteral(" None of its files was put in place: the set from before that save "
                                               "stays.");
    const QString twoSaves = QStringLiteral(" Before it was cut off, it had put its all_channel.dat, "
                                            "antenna_list.dat in place, and the files they replaced are gone: the "
                                            "folder now holds files of two saves, that save's all_channel.dat, "
                                            "antenna_list.dat, and the DVBS.dat from before it.");
    const struct {
        const char *what;
        int renamedBefore;
        int damaged; // the written file, in the record's order, changed by a byte
        int killedAfter; // removals
        QString state;
        QString notice; // of the open after the kill
    } cases[] = {
        {"two renames, DVBS.dat damaged", 2, 2, 1, QStringLiteral("new new old"),
         lead + QStringLiteral("its DVBS.dat is no longer in the folder.") + twoSaves + where},
        {"no rename, antenna_list.dat damaged", 0, 1, 1, QStringLiteral("old old old"),
         lead + QStringLiteral("its antenna_list.dat did not reach the disk whole, and its all_channel.dat is no "
                               "longer in the folder.")
             + noneInPlace + QStringLiteral(" What it had written for its antenna_list.dat, DVBS.dat was removed.")
             + where},
        {"no rename, antenna_list.dat damaged", 0, 1, 2, QStringLiteral("old old old"),
         lead + QStringLiteral("its all_channel.dat, antenna_list.dat are no longer in the folder.") + noneInPlace
             + QStringLiteral(" What it had written for its DVBS.dat was removed.") + where},
        {"no rename, antenna_list.dat damaged", 0, 1, 3, QStringLiteral("old old old"),
         lead + QStringLiteral("its all_channel.dat, antenna_list.dat, DVBS.dat are no longer in the folder.")
             + noneInPlace + where},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", killed after removal " << c.killedAfter);
        resetFolder();
        FileSetMessage failure;
        const auto prepared = prepareSave(newSet, folder.path(), &failure);
        ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
        for (int i = 0; i < c.renamedBefore; ++i)
            std::filesystem::rename(path(prepared->renames[i].first).toStdString(),
                                    path(prepared->renames[i].second).toStdString());
        damageByAByte(path(prepared->renames[c.damaged].first));

        Child child;
        child.pid = ::fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            stopMoment = SaveMoment::CutOffFileRemoved;
            stopCountdown = c.killedAfter;
            stopSignal = SIGKILL;
            setSaveMomentWatcher(&stopAtMoment);
            openFileSet(folder.path());
            ::_exit(0);
        }
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the open did not come to its moment";
        EXPECT_TRUE(QFileInfo::exists(path(kSaveRecord)));

        const Settled settled = settleBy(Settle::Open);
        EXPECT_EQ(settled.shown, c.state);
        EXPECT_EQ(inFolder(), c.state);
        EXPECT_EQ(settled.told, c.notice);
        expectNothingLeftOver();
    }
}

// A save of the pair into a folder where a save of the whole set was cut
// off after putting its all_channel.dat in place, its written
// antenna_list.dat then changed by a byte: the save settles that one,
// which cannot be completed, and is killed at each moment of its own. The
// folder always holds a record: until the save's own takes its place, the
// earlier one, from which the next open tells what the folder holds; after,
// its own, from which the next open completes it and tells, beside that,
// what the earlier save left. A save of the pair that comes next instead
// tells the same of the files it leaves.
TEST_F(SaveRecordTest, ASaveKilledAfterSettlingACutOffSaveLeavesARecordThatTellsWhatTheFolderHolds)
{
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place.");
    const QString notCompleted = lead + QStringLiteral(" It could not be completed: ");
    const QString twoSaves = QStringLiteral(" Before it was cut off, it had put its all_channel.dat in place, and "
                                            "the file it replaced is gone: the folder now holds files of two saves, "
                                            "that save's all_channel.dat, and the antenna_list.dat, DVBS.dat from "
                                            "before it.");
    const QString earlier = QStringLiteral("\r\n\r\nAn earlier save into this folder was cut off before all its "
                                           "files were in place. It could not be completed: its antenna_list.dat "
                                           "did not reach the disk whole. What it had written for its "
                                           "antenna_list.dat, DVBS.dat was removed. Its all_channel.dat stays beside "
                                           "the files saved after it.");
    const QString bothGone = notCompleted + QStringLiteral("its antenna_list.dat, DVBS.dat are no longer in the "
                                                           "folder.")
                             + twoSaves;
    const QString bothGoneStays = notCompleted
                                  + QStringLiteral("its antenna_list.dat, DVBS.dat are no longer in the folder. Its "
                                                   "all_channel.dat stays beside the files just saved.");
    const struct {
        SaveMoment moment;
        int nth;
        QString shown; // by the next open
        QString told;
        QString toldBySave; // by a save of the pair instead
    } cases[] = {
        {SaveMoment::CutOffFileRemoved, 1, QStringLiteral("new old old"),
         notCompleted + QStringLiteral("its antenna_list.dat is no longer in the folder.") + twoSaves
             + QStringLiteral(" What it had written for its DVBS.dat was removed."),
         notCompleted
             + QStringLiteral("its antenna_list.dat is no longer in the folder. What it had written for its DVBS.dat "
                              "was removed. Its all_channel.dat stays beside the files just saved.")},
        {SaveMoment::CutOffFileRemoved, 2, QStringLiteral("new old old"), bothGone, bothGoneStays},
        {SaveMoment::FileWritten, 1, QStringLiteral("new old old"), bothGone, bothGoneStays},
        {SaveMoment::FileWritten, 2, QStringLiteral("new old old"), bothGone, bothGoneStays},
        {SaveMoment::RecordWritten, 1, QStringLiteral("new old old"), bothGone, bothGoneStays},
        {SaveMoment::RecordInPlace, 1, QStringLiteral("new third third"),
         lead + QStringLiteral(" It has now been completed: antenna_list.dat, DVBS.dat.") + earlier, earlier.mid(4)},
        {SaveMoment::FileRenamed, 1, QStringLiteral("new third third"),
         lead + QStringLiteral(" It has now been completed: DVBS.dat.") + earlier, earlier.mid(4)},
        {SaveMoment::FileRenamed, 2, QStringLiteral("new third third"), earlier.mid(4), earlier.mid(4)},
    };
    for (const auto &c : cases) {
        for (const Settle next : {Settle::Open, Settle::PairSave}) {
            SCOPED_TRACE(testing::Message() << "killed at moment " << int(c.moment) << " #" << c.nth << ", then "
                                            << describe(next));
            resetFolder();
            FileSetMessage failure;
            const auto prepared = prepareSave(newSet, folder.path(), &failure);
            ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
            std::filesystem::rename(path(prepared->renames[0].first).toStdString(),
                                    path(prepared->renames[0].second).toStdString());
            damageByAByte(path(prepared->renames[1].first));

            Child child;
            startSave(child, true, c.moment, c.nth, SIGKILL, &thirdSet);
            const int status = child.wait();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save did not come to its moment";
            EXPECT_TRUE(QFileInfo::exists(path(kSaveRecord))) << "a record is left to tell what the folder holds";

            const Settled settled = settleBy(next);
            const QString shown = next == Settle::PairSave ? QStringLiteral("new third third") : c.shown;
            EXPECT_EQ(settled.shown, shown);
            EXPECT_EQ(inFolder(), shown);
            EXPECT_EQ(settled.told, (next == Settle::PairSave ? c.toldBySave : c.told) + whereText());
            expectNothingLeftOver();
        }
    }
}

// A save of the whole set cut off after putting all_channel.dat and
// antenna_list.dat in place, then another DVBS.dat put into the folder; or
// cut off before its renames, then another DVBS.dat put in, and the open
// that completes it killed after its renames and the set-aside. Whatever
// settles it next sets that save's DVBS.dat aside and names the files it
// put in place too: the set shown is not one save's.
TEST_F(SaveRecordTest, AFileSetAsideIsToldBesideTheFilesOfThatSaveInPlace)
{
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place.");
    const QString aside = QStringLiteral("DVBS.dat.kestrovan-cut-off");
    const QString opened = lead
                           + QStringLiteral(" The folder now holds files of two saves, that save's all_channel.dat, "
                                            "antenna_list.dat, and the DVBS.dat put there after that save began. "
                                            "That save's DVBS.dat did not replace the one there, which changed after "
                                            "that save began: it is now DVBS.dat.kestrovan-cut-off.")
                           + whereText();
    const QString pairSaved = lead
                              + QStringLiteral(" It has now been completed, and its all_channel.dat stays beside the "
                                               "files just saved. That save's DVBS.dat did not take its name: it is "
                                               "now DVBS.dat.kestrovan-cut-off, beside this save's DVBS.dat.")
                              + whereText();
    for (const bool openKilled : {false, true}) {
        for (const Settle next : kSettles) {
            SCOPED_TRACE(testing::Message() << (openKilled ? "an open killed after its renames" : "two renames")
                                            << ", then " << describe(next));
            resetFolder();
            FileSetMessage failure;
            const auto prepared = prepareSave(newSet, folder.path(), &failure);
            ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
            if (!openKilled)
                for (int i = 0; i < 2; ++i)
                    std::filesystem::rename(path(prepared->renames[i].first).toStdString(),
                                            path(prepared->renames[i].second).toStdString());
            test::writeFile(path(kDvbs), thirdBytes.at(kDvbs));
            if (openKilled) {
                killOpenAt(SaveMoment::CutOffFileRenamed, 3);
                ASSERT_TRUE(QFileInfo::exists(path(kSaveRecord)));
            }

            const Settled settled = settleBy(next);
            const QString shown = next == Settle::PairSave ? QStringLiteral("new third third")
                                                           : QStringLiteral("new new third");
            EXPECT_EQ(settled.shown, shown);
            EXPECT_EQ(settled.told, next == Settle::PairSave ? pairSaved : opened);
            EXPECT_EQ(inFolder(), shown);
            EXPECT_EQ(test::readFile(path(aside)), newBytes.at(kDvbs));
            EXPECT_FALSE(QFileInfo::exists(path(kSaveRecord)));
            EXPECT_EQ(strays(), QStringList{aside});
            expectLookAlikesKept();
        }
    }
}

// A save of the whole set into a folder two users share (the folder
// writable by its group, the files readable by it), killed between its
// renames; the other user opens the folder next. The record is readable by
// whoever can read the files it names, so the other user's open completes
// the save. Where the record, or a file of the save, is not readable by the
// other user (a record of an earlier version was its owner's alone), the
// open completes and removes nothing, and its way out says what to put
// right; followed, the save is completed, and no file of it is lost.
TEST_F(SaveRecordTest, AnotherUserSharingTheFolderCompletesACutOffSaveOrIsToldWhatToPutRight)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the other user's open runs as \"nobody\", which needs the tests to run as root";
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user \"nobody\" to open the folder as";
    const uid_t otherUser = nobody->pw_uid;
    const gid_t otherGroup = nobody->pw_gid;
    const QByteArray shared = QFile::encodeName(folder.path());
    ASSERT_EQ(::chown(shared.constData(), static_cast<uid_t>(-1), otherGroup), 0);
    ASSERT_EQ(::chmod(shared.constData(), 0775), 0);

    // The other user's open: which set each file it shows is of (or why
    // it opened nothing), and what it tells.
    struct Told {
        QString shown, notice;
    };
    const auto openAsTheOtherUser = [&]() -> std::optional<Told> {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return std::nullopt;
        Child child;
        child.pid = ::fork();
        if (child.pid == 0) {
            ::close(pipeEnds[0]);
            QByteArray told;
            if (::setgroups(0, nullptr) != 0 || ::setgid(otherGroup) != 0 || ::setuid(otherUser) != 0
                || ::access(shared.constData(), R_OK | W_OK | X_OK) != 0) {
                told = "cannot";
            } else {
                const Settled settled = settleBy(Settle::Open);
                told = settled.shown.toUtf8() + '\0' + settled.told.toUtf8();
            }
            const auto size = static_cast<size_t>(told.size());
            const bool written = ::write(pipeEnds[1], told.constData(), size) == static_cast<ssize_t>(size);
            ::_exit(written ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        QByteArray told;
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            told.append(buffer, got);
        ::close(pipeEnds[0]);
        child.wait();
        const qsizetype split = told.indexOf('\0');
        if (split < 0)
            return std::nullopt;
        return Told{QString::fromUtf8(told.left(split)), QString::fromUtf8(told.mid(split + 1))};
    };

    const QString cannot = QStringLiteral("The last save into this folder was cut off, and it cannot be completed: ");
    const QString twoSets = QStringLiteral("\r\n\r\nThe folder may hold files of two sets. Nothing was opened; make ");
    const QString openAgain = QStringLiteral(" readable to this user, then open it again.") + whereText();
    enum class Harm { None, RecordOwnersAlone, WrittenFileOwnersAlone };
    for (const Harm harm : {Harm::None, Harm::RecordOwnersAlone, Harm::WrittenFileOwnersAlone}) {
        SCOPED_TRACE(int(harm));
        resetFolder();
        Child save;
        startSave(save, false, SaveMoment::FileRenamed, 1, SIGKILL);
        const int status = save.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save did not come to its moment";
        ASSERT_EQ(inFolder(), QStringLiteral("new old old"));
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        EXPECT_EQ(QFileInfo(path(kSaveRecord)).permissions() & readable, readable)
            << "the record reads as the files of the set do";

        QString wayOut, harmed;
        if (harm == Harm::RecordOwnersAlone) {
            harmed = kSaveRecord;
            wayOut = cannot + QStringLiteral("its record cannot be read: Permission denied (kestrovan-save.journal).")
                     + twoSets + kSaveRecord + openAgain;
        } else if (harm == Harm::WrittenFileOwnersAlone) {
            const QStringList written = strays().filter(QStringLiteral("DVBS.dat.kestrovan-save-"));
            ASSERT_EQ(written.size(), 1);
            harmed = written[0];
            wayOut = cannot + QStringLiteral("its DVBS.dat cannot be read: Permission denied (") + harmed
                     + QStringLiteral(").") + twoSets + harmed + openAgain;
        }
        if (!harmed.isEmpty()) {
            ASSERT_EQ(::chmod(QFile::encodeName(path(harmed)).constData(), 0600), 0);
            const QStringList lying = strays();
            const std::optional<Told> refused = openAsTheOtherUser();
            ASSERT_TRUE(refused.has_value()) << "the other user's open told nothing";
            if (refused->shown == QLatin1String("cannot"))
                GTEST_SKIP() << "\"nobody\" cannot reach the test folder " << folder.path().toStdString();
            EXPECT_EQ(refused->shown, QStringLiteral("nothing opened: ") + wayOut);
            EXPECT_TRUE(refused->notice.isEmpty());
            EXPECT_EQ(inFolder(), QStringLiteral("new old old")) << "nothing was completed";
            EXPECT_TRUE(QFileInfo::exists(path(kSaveRecord)));
            EXPECT_EQ(strays(), lying) << "nothing was removed";
            // What it says to put right.
            ASSERT_EQ(::chmod(QFile::encodeName(path(harmed)).constData(), 0644), 0);
        }

        const std::optional<Told> opened = openAsTheOtherUser();
        ASSERT_TRUE(opened.has_value()) << "the other user's open told nothing";
        if (opened->shown == QLatin1String("cannot"))
            GTEST_SKIP() << "\"nobody\" cannot reach the test folder " << folder.path().toStdString();
        EXPECT_EQ(opened->shown, QStringLiteral("new new new"));
        EXPECT_EQ(opened->notice, completedNotice({kAnt, kDvbs}, folder.path()));
        EXPECT_EQ(inFolder(), QStringLiteral("new new new"));
        expectNothingLeftOver();
    }
}

// A record of an earlier version (the two names only), and a folder put
// where DVBS.dat was: the completion puts the other files in place, is
// refused the last, and says to remove that folder. Done, the next open,
// or save of the pair, completes the save: no file it wrote is lost.
TEST_F(SaveRecordTest, ACompletionRefusedByAFolderWhereItsFileGoesSaysToRemoveThatFolder)
{
    const QString cannot = QStringLiteral("The last save into this folder was cut off, and it cannot be completed: "
                                          "Is a directory (DVBS.dat). Before that, it put in place: all_channel.dat, "
                                          "antenna_list.dat.\r\n\r\nThe folder may hold files of two sets. ");
    const QString where = whereText();
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place. ");
    for (const Settle next : {Settle::Open, Settle::PairSave}) {
        SCOPED_TRACE(describe(next));
        resetFolder();
        FileSetMessage failure;
        const auto prepared = prepareSave(newSet, folder.path(), &failure);
        ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
        QByteArray record = "Kestrovan save\n";
        for (const auto &[written, target] : prepared->renames)
            record += written.toUtf8() + '\t' + target.toUtf8() + '\n';
        test::writeFile(path(kSaveRecord), record + "end\n");
        ASSERT_TRUE(QFile::remove(path(kDvbs)));
        ASSERT_TRUE(QDir(folder.path()).mkdir(kDvbs));

        if (next == Settle::Open) {
            const OpenResult opened = openFileSet(folder.path());
            EXPECT_FALSE(opened.set.has_value());
            EXPECT_EQ(opened.message.text, cannot
                                               + QStringLiteral("Nothing was opened; remove the folder DVBS.dat, "
                                                                "which stands where that save's file goes, then open "
                                                                "it again.")
                                               + where);
        } else {
            EXPECT_EQ(saveSatelliteFiles(thirdSet, folder.path()).text,
                      cannot
                          + QStringLiteral("Nothing was saved; remove the folder DVBS.dat, which stands where that "
                                           "save's file goes, then save into it again.")
                          + where);
        }
        EXPECT_TRUE(QFileInfo::exists(path(kSaveRecord)));

        // The way out.
        ASSERT_TRUE(QDir(folder.path()).rmdir(kDvbs));
        const Settled settled = settleBy(next);
        if (next == Settle::Open) {
            EXPECT_EQ(settled.shown, QStringLiteral("new new new"));
            EXPECT_EQ(settled.told, lead + QStringLiteral("It has now been completed: DVBS.dat.") + where);
        } else {
            EXPECT_EQ(settled.shown, QStringLiteral("new third third"));
            EXPECT_EQ(settled.told, lead + QStringLiteral("It has now been completed, and its all_channel.dat stays "
                                                          "beside the files just saved.")
                                        + where);
        }
        expectNothingLeftOver();
    }
}

// The plan of a completion, made from a record and what the folder holds,
// without a folder: each file the record names is placed by the bytes its
// written file, its target and any name it was set aside under hold, and
// its target is told by what it holds: that save's bytes, those from
// before it, others, or nothing, for every state they can meet in.
TEST(SavePlan, EachFileOfARecordIsPlacedByWhatTheFolderHolds)
{
    const QString target = QStringLiteral("DVBS.dat"), written = QStringLiteral("DVBS.dat.kestrovan-save-Ab12Cd");
    const QString aside = QStringLiteral("DVBS.dat.kestrovan-cut-off"), aside2 = aside + QStringLiteral("-2");
    // Fingerprints stand as short words here: the plan only compares them.
    const QByteArray before = "before", after = "after", other = "other";
    using S = FileState;
    using H = Holding;
    const struct {
        const char *what;
        QByteArray recordBefore, recordAfter; // empty: an earlier version's record
        std::map<QString, QByteArray> folder; // what is not here is absent
        FileState state;
        Holding holding;
        QString asideName;
    } cases[] = {
        {"written whole, its target as the save found it", before, after, {{written, after}, {target, before}},
         S::ToRename, H::Before, {}},
        {"written whole, its target gone since", before, after, {{written, after}}, S::ToRename, H::Nothing, {}},
        {"written whole, its target absent then and now", kAbsentFile, after, {{written, after}}, S::ToRename,
         H::Nothing, {}},
        {"set aside by a completion before, its target gone since", before, after, {{aside, after}}, S::ToRename,
         H::Nothing, aside},
        {"written whole, its target unreadable as the save began", kUnreadableFile, after,
         {{written, after}, {target, other}}, S::ToRename, H::Other, {}},
        {"written whole, its target unreadable then, that save's now", kUnreadableFile, after,
         {{written, after}, {target, after}}, S::ToRename, H::CutOffSave, {}},
        {"written whole, its target unreadable then and now", kUnreadableFile, after,
         {{written, after}, {target, kUnreadableFile}}, S::ToRename, H::Other, {}},
        {"written as it was", before, before, {{written, before}, {target, before}}, S::ToRename, H::Before, {}},

        {"renamed before the cut", before, after, {{target, after}}, S::InPlace, H::CutOffSave, {}},
        {"renamed before the cut, written as it was", before, before, {{target, before}}, S::InPlace, H::CutOffSave,
         {}},

        {"set aside by a completion before", before, after, {{target, other}, {aside, after}}, S::SetAside, H::Other,
         aside},
        {"set aside under the second name", before, after, {{target, other}, {aside, "the user's"}, {aside2, after}},
         S::SetAside, H::Other, aside2},
        {"set aside, its target since put back as it was", before, after, {{target, before}, {aside, after}},
         S::SetAside, H::Before, aside},

        {"its target changed after the save began", before, after, {{written, after}, {target, other}}, S::Newer,
         H::Other, {}},
        {"its target put there after the save began", kAbsentFile, after, {{written, after}, {target, other}},
         S::Newer, H::Other, {}},
        {"its target a copy of what that save wrote", before, after, {{written, after}, {target, after}}, S::Newer,
         H::CutOffSave, {}},

        {"a byte changed or cut short", before, after, {{written, other}, {target, before}}, S::Damaged, H::Before,
         {}},
        {"unreadable", before, after, {{written, kUnreadableFile}, {target, before}}, S::Unreadable, H::Before, {}},
        {"gone, a set-aside name unreadable", before, after, {{target, other}, {aside, kUnreadableFile}},
         S::Unreadable, H::Other, aside},
        {"failing every read", before, after, {{written, kReadFailedFile}, {target, before}}, S::Damaged, H::Before,
         {}},
        {"gone, a set-aside name failing every read", before, after, {{target, other}, {aside, kReadFailedFile}},
         S::Lost, H::Other, {}},
        {"gone, a set-aside name failing every read, the next holding it", before, after,
         {{target, other}, {aside, kReadFailedFile}, {aside2, after}}, S::SetAside, H::Other, aside2},
        {"written whole, its target failing every read", before, after, {{written, after}, {target, kReadFailedFile}},
         S::Newer, H::Other, {}},
        {"damaged, its target changed", before, after, {{written, other}, {target, other}}, S::Damaged, H::Other, {}},
        {"damaged, its target gone", before, after, {{written, other}}, S::Damaged, H::Nothing, {}},
        {"damaged, its target a copy of what that save wrote", before, after, {{written, other}, {target, after}},
         S::Damaged, H::CutOffSave, {}},

        {"gone, its target as the save found it", before, after, {{target, before}}, S::Lost, H::Before, {}},
        {"gone, and its target too", before, after, {}, S::Lost, H::Nothing, {}},
        {"gone, no set-aside name holding it", before, after, {{target, before}, {aside, other}}, S::Lost, H::Before,
         {}},
        {"renamed before the cut, then replaced", before, after, {{target, other}}, S::Lost, H::Other, {}},

        {"an earlier version's record, the file gone", {}, {}, {{target, other}}, S::InPlace, H::Other, {}},
        {"an earlier version's record, the file and its target gone", {}, {}, {}, S::InPlace, H::Nothing, {}},
        {"an earlier version's record, the file there", {}, {}, {{written, other}, {target, other}}, S::ToRename,
         H::Other, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CompletionPlan plan =
            planCompletion({{written, target, c.recordBefore, c.recordAfter}}, [&](const QString &name) {
                const auto at = c.folder.find(name);
                return at == c.folder.end() ? kAbsentFile : at->second;
            });
        ASSERT_EQ(plan.files.size(), 1);
        EXPECT_EQ(plan.files[0].state, c.state);
        EXPECT_EQ(plan.files[0].holding, c.holding);
        EXPECT_EQ(plan.files[0].aside, c.asideName);
        EXPECT_FALSE(plan.files[0].renamed);
        EXPECT_EQ(holdings(plan), (QMap<Holding, QStringList>{{c.holding, {target}}}));
    }
}

// A second look, after a save that settled the cut-off one: a file that
// save put in place is told as its own, one it did not write by what it
// holds, and the files it leaves out are left out.
TEST(SavePlan, ASecondLookTellsEachFileByWhatItHoldsThen)
{
    const auto rename = [](const QString &target) -> RecordedRename {
        return {target + QStringLiteral(".kestrovan-save-Ab12Cd"), target, target.toUtf8() + " before",
                target.toUtf8() + " after"};
    };
    std::map<QString, QByteArray> folder{{kAll, "all_channel.dat after"},
                                         {kAnt, "antenna_list.dat before"},
                                         {kDvbs, "DVBS.dat before"}};
    const FolderLook look = [&](const QString &name) {
        const auto at = folder.find(name);
        return at == folder.end() ? kAbsentFile : at->second;
    };
    CompletionPlan plan = planCompletion({rename(kAll), rename(kAnt), rename(kDvbs)}, look);
    EXPECT_EQ(holdings(plan), (QMap<Holding, QStringList>{{Holding::CutOffSave, {kAll}},
                                                          {Holding::Before, {kAnt, kDvbs}}}));

    // A save of the pair put its antenna_list.dat in place, then failed;
    // DVBS.dat was since removed.
    folder[kAnt] = "this save's antenna_list.dat";
    folder.erase(kDvbs);
    measureHoldings(plan, look, {{kAnt, "this save's antenna_list.dat"}, {kDvbs, "this save's DVBS.dat"}});
    EXPECT_EQ(holdings(plan), (QMap<Holding, QStringList>{{Holding::CutOffSave, {kAll}},
                                                          {Holding::ThisSave, {kAnt}},
                                                          {Holding::Nothing, {kDvbs}}}));
    EXPECT_EQ(holdings(plan, {kAnt, kDvbs}), (QMap<Holding, QStringList>{{Holding::CutOffSave, {kAll}}}));
}

// The rest of a cut-off save goes in place, or none of it: none where any
// file of it not yet in place did not reach the disk whole or is gone.
TEST(SavePlan, TheRestGoesInPlaceOnlyWhereNoFileNotYetInPlaceIsDamagedOrLost)
{
    using S = FileState;
    const struct {
        std::vector<FileState> states;
        bool whole;
    } cases[] = {
        {{S::ToRename, S::ToRename, S::ToRename}, true},
        {{S::InPlace, S::InPlace, S::ToRename}, true},
        {{S::InPlace, S::Newer, S::ToRename}, true},
        {{S::SetAside, S::ToRename}, true},
        {{S::ToRename, S::ToRename, S::Damaged}, false},
        {{S::InPlace, S::InPlace, S::Lost}, false},
        {{S::Damaged, S::InPlace, S::Newer}, false},
        {{S::Lost}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CompletionPlan plan;
        for (const FileState state : cases[i].states)
            plan.files.append({{}, state, {}, false, false, Holding::Nothing});
        decideCompletion(plan);
        EXPECT_EQ(plan.whole, cases[i].whole) << "case " << i;
    }
}

// A record reads back as it was written: its renames, and the plans of the
// earlier saves it tells of, each file's state, fingerprints, set-aside
// name and whether it was renamed or removed. A record of an earlier
// version, which names renames only, reads as before; a line of an earlier
// save that is not one refuses the whole record.
TEST(SavePlan, ARecordReadsBackWithTheEarlierSavesItTellsOf)
{
    const QByteArray fp(64, 'a'), fp2(64, 'b');
    const auto file = [](FileState state, const QString &target, const QByteArray &before, const QByteArray &after,
                         const QString &aside, bool renamed, bool removed) {
        PlannedFile f{{target + QStringLiteral(".kestrovan-save-Ab12Cd"), target, before, after}, state, aside,
                      renamed, removed, Holding::Nothing};
        return f;
    };
    CompletionPlan notWhole, whole;
    notWhole.whole = false;
    notWhole.files = {file(FileState::InPlace, kAll, fp, fp2, {}, false, false),
                      file(FileState::Damaged, kAnt, fp, fp2, {}, false, true),
                      file(FileState::Lost, kDvbs, kAbsentFile, fp2, {}, false, false)};
    whole.files = {file(FileState::ToRename, kAll, kUnreadableFile, fp2, {}, true, false),
                   file(FileState::Newer, kDvbs, fp, fp2, kDvbs + QStringLiteral(".kestrovan-cut-off-2"), false,
                        false),
                   file(FileState::SetAside, kAnt, {}, {}, kAnt + QStringLiteral(".kestrovan-cut-off"), false,
                        false)};
    const RecordedSave written{{{kDvbs + QStringLiteral(".kestrovan-save-Zz99Yy"), kDvbs, fp, fp2}},
                               {notWhole, whole}};
    const auto read = readRecord(recordText(written));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(recordText(*read), recordText(written));
    ASSERT_EQ(read->settled.size(), 2);
    EXPECT_FALSE(read->settled[0].whole);
    EXPECT_TRUE(read->settled[1].whole);
    for (int p = 0; p < 2; ++p) {
        const CompletionPlan &want = written.settled[p], &got = read->settled[p];
        ASSERT_EQ(got.files.size(), want.files.size());
        for (qsizetype i = 0; i < want.files.size(); ++i) {
            const PlannedFile &a = want.files[i], &b = got.files[i];
            EXPECT_EQ(std::tie(a.rename.written, a.rename.target, a.rename.before, a.rename.after, a.state, a.aside,
                               a.renamed, a.removed),
                      std::tie(b.rename.written, b.rename.target, b.rename.before, b.rename.after, b.state, b.aside,
                               b.renamed, b.removed))
                << "plan " << p << ", file " << i;
        }
    }
    const auto old = readRecord("Kestrovan save\nall_channel.dat.kestrovan-save-Ab12Cd\tall_channel.dat\nend\n");
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->renames.size(), 1);
    EXPECT_TRUE(old->settled.isEmpty());

    const QByteArray head = "Kestrovan save\nDVBS.dat.kestrovan-save-Zz99Yy\tDVBS.dat\n";
    const QByteArray line = "lost\tDVBS.dat.kestrovan-save-Ab12Cd\tDVBS.dat\tabsent\t" + fp2 + "\t\t";
    QByteArray tooMany;
    for (int i = 0; i <= kSettledSavesKept; ++i)
        tooMany += "settled\twhole\n";
    const struct {
        const char *what;
        QByteArray settled; // between the renames and the end
        bool reads;
    } cases[] = {
        {"a file of an earlier save", "settled\tnot whole\n" + line + "\n", true},
        {"an earlier save that named no file", "settled\twhole\n", true},
        {"the most earlier saves told of", tooMany.mid(14), true},
        {"more earlier saves than are told of", tooMany, false},
        {"neither whole nor not", "settled\thalf\n" + line + "\n", false},
        {"a state no plan has", "settled\twhole\ngone" + line.mid(4) + "\n", false},
        {"a file of an earlier save before its head", line + "\n", false},
        {"a rename after an earlier save", "settled\twhole\nDVBS.dat.kestrovan-save-Zz99Yy\tDVBS.dat\n", false},
        {"a file of no set", "settled\twhole\nlost\tgenre.dat.x\tgenre.dat\t\t\t\t\n", false},
        {"a set-aside name of another file", "settled\twhole\nset-aside\tDVBS.dat.x\tDVBS.dat\t\t\tall_channel.dat\t\n",
         false},
        {"a mark that is neither renamed nor removed", "settled\twhole\nin-place\tDVBS.dat.x\tDVBS.dat\t\t\t\tkept\n",
         false},
        {"a field short", "settled\twhole\nin-place\tDVBS.dat.x\tDVBS.dat\t\t\t\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readRecord(head + c.settled + "end\n").has_value(), c.reads) << c.what;
}

// A process saving, killed at each moment of its save: the next open of
// the folder, by the main window or by the satellite page, opens the old
// set or completes the new one, and removes every file the save wrote and
// never renamed, and no other.
TEST_F(SaveRecordTest, TheNextOpenRemovesWhatAKilledSaveLeft)
{
    const QString all = QStringLiteral("all_channel.dat"), ant = QStringLiteral("antenna_list.dat"),
                  dvbs = QStringLiteral("DVBS.dat");
    const struct {
        bool pairOnly; // the satellite page's save and open
        SaveMoment moment;
        int nth;
        // Files written beside their targets, the record's own included, at
        // least: where the system allows, a file has no name in the folder
        // until the save names it in its record.
        int leftBeside;
        bool recordInPlace;
        QString state;         // of the set once opened
        QStringList completed; // by the open
    } cases[] = {
        {false, SaveMoment::FileWritten, 1, 0, false, QStringLiteral("old"), {}},
        {false, SaveMoment::FileWritten, 3, 0, false, QStringLiteral("old"), {}},
        {false, SaveMoment::RecordWritten, 1, 3, false, QStringLiteral("old"), {}},
        {false, SaveMoment::RecordInPlace, 1, 3, true, QStringLiteral("new"), {all, ant, dvbs}},
        {false, SaveMoment::FileRenamed, 1, 2, true, QStringLiteral("new"), {ant, dvbs}},
        {false, SaveMoment::FileRenamed, 3, 0, true, QStringLiteral("new"), {}},
        {true, SaveMoment::FileWritten, 1, 0, false, QStringLiteral("old"), {}},
        {true, SaveMoment::RecordWritten, 1, 2, false, QStringLiteral("old"), {}},
        {true, SaveMoment::FileRenamed, 1, 1, true, QStringLiteral("old new"), {dvbs}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pairOnly ? "pair" : "set") << ", moment " << int(c.moment) << " #"
                                        << c.nth);
        resetFolder();
        Child child;
        startSave(child, c.pairOnly, c.moment, c.nth, SIGKILL);
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save did not come to its moment";
        EXPECT_GE(strays().size(), c.leftBeside) << strays().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QFileInfo::exists(path(kSaveRecord)), c.recordInPlace);

        QString notice;
        if (c.pairOnly) {
            const SatelliteFileRead read = readSatelliteFile(path(dvbs));
            ASSERT_TRUE(read.image.has_value()) << read.message.text.toStdString();
            EXPECT_EQ(test::bytesOf(*read.image), test::readFile(path(dvbs)));
            notice = read.notice.text;
        } else {
            const OpenResult opened = openFileSet(folder.path());
            ASSERT_TRUE(opened.set.has_value()) << opened.message.text.toStdString();
            notice = opened.notice.text;
        }
        EXPECT_EQ(setInFolder(), c.state);
        EXPECT_EQ(notice, completedNotice(c.completed, folder.path()));
        expectNothingLeftOver();
    }
}

// A save of the whole set killed once its record was in place, or after
// any of its renames, then a save of DVBS.dat and antenna_list.dat into the
// folder before anyone opened it: the later save completes the earlier one
// before it writes its own record, and says that the earlier save's
// all_channel.dat stays, however many of its renames were left. The folder
// never ends with the all_channel.dat the user saved removed as a leftover.
TEST_F(SaveRecordTest, ASaveFirstCompletesASaveThatWasCutOff)
{
    const SettingsSet otherSet = parsed(oldSet);
    const QString keptNotice = QStringLiteral("The last save into this folder was cut off before all its files "
                                              "were in place. It has now been completed, and its all_channel.dat "
                                              "stays beside the files just saved.\r\n\r\n")
                               + QDir::toNativeSeparators(folder.path());
    const struct {
        const char *what;
        bool pairOnly;
        const SettingsSet &saved;
        SaveMoment moment; // of the save that was cut off
        int nth;
        QString state; // once opened
        QString notice;
    } cases[] = {
        {"the pair of the same set", true, newSet, SaveMoment::RecordInPlace, 1, QStringLiteral("new"), keptNotice},
        {"the pair of another set", true, otherSet, SaveMoment::RecordInPlace, 1, QStringLiteral("new old"),
         keptNotice},
        {"the pair of another set, after one rename", true, otherSet, SaveMoment::FileRenamed, 1,
         QStringLiteral("new old"), keptNotice},
        {"the pair of another set, after two renames", true, otherSet, SaveMoment::FileRenamed, 2,
         QStringLiteral("new old"), keptNotice},
        {"the pair of another set, after every rename", true, otherSet, SaveMoment::FileRenamed, 3,
         QStringLiteral("new old"), keptNotice},
        {"another whole set", false, otherSet, SaveMoment::RecordInPlace, 1, QStringLiteral("old"), QString()},
        {"another whole set, after one rename", false, otherSet, SaveMoment::FileRenamed, 1, QStringLiteral("old"),
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        resetFolder();
        Child child;
        startSave(child, false, c.moment, c.nth, SIGKILL);
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save did not come to its moment";
        ASSERT_TRUE(QFileInfo::exists(path(kSaveRecord)));

        FileSetMessage notice;
        const FileSetMessage failure = c.pairOnly ? saveSatelliteFiles(c.saved, folder.path(), &notice)
                                                  : saveFileSet(c.saved, folder.path(), {}, &notice);
        EXPECT_TRUE(failure.isEmpty()) << failure.text.toStdString();
        EXPECT_EQ(notice.text, c.notice);
        EXPECT_FALSE(QFileInfo::exists(path(kSaveRecord)));
        EXPECT_EQ(strays(), QStringList());

        const OpenResult opened = openFileSet(folder.path());
        ASSERT_TRUE(opened.set.has_value()) << opened.message.text.toStdString();
        EXPECT_TRUE(opened.notice.isEmpty()) << "nothing was left to complete";
        EXPECT_EQ(setInFolder(), c.state);
        expectLookAlikesKept();
    }
}

// What an open and a save say when another save holds the folder.
const QString kOpenWhileSaving = QStringLiteral("A save into this folder, or another open of it, is running right now. "
                                                "Nothing was opened, and what was loaded before stays; open the "
                                                "folder again once it has finished.");
const QString kSaveWhileSaving = QStringLiteral("Another save into this folder, or an open of it, is running right "
                                                "now. Nothing was saved; save again once it has finished.");

// An open while another process is in the middle of its save into the
// folder, at any of its moments, record in place or not: it reads
// nothing, completes nothing, removes nothing and says that a save is
// running; the save goes on to its end and reports it.
TEST_F(SaveRecordTest, AnOpenLeavesTheFilesOfASaveThatIsRunning)
{
    const struct {
        SaveMoment moment;
        int nth;
    } moments[] = {
        {SaveMoment::FileWritten, 2},
        {SaveMoment::RecordWritten, 1},
        {SaveMoment::RecordInPlace, 1},
        {SaveMoment::FileRenamed, 1},
    };
    enum class Opener { Folder, ReceivedFiles, SatelliteFile };
    for (const auto &m : moments) {
        for (const Opener opener : {Opener::Folder, Opener::ReceivedFiles, Opener::SatelliteFile}) {
            SCOPED_TRACE(testing::Message() << "moment " << int(m.moment) << " #" << m.nth << ", opener "
                                            << int(opener));
            resetFolder();
            Child child;
            startSave(child, false, m.moment, m.nth, SIGSTOP);
            const int stopped = child.wait(WUNTRACED);
            ASSERT_TRUE(WIFSTOPPED(stopped)) << "the save did not come to its moment";
            const QStringList running = strays();
            const QString before = setInFolder();
            const bool recordInPlace = QFileInfo::exists(path(kSaveRecord));
            const QByteArray record = test::readFile(path(kSaveRecord));

            FileSetMessage message, notice;
            bool opened = false;
            if (opener == Opener::SatelliteFile) {
                const SatelliteFileRead read = readSatelliteFile(path(QStringLiteral("DVBS.dat")));
                opened = read.image.has_value();
                message = read.message;
                notice = read.notice;
            } else {
                const OpenResult result =
                    opener == Opener::Folder ? openFileSet(folder.path()) : openFileSet(folder.path(), kFiles);
                opened = result.set.has_value();
                message = result.message;
                notice = result.notice;
            }
            EXPECT_FALSE(opened);
            EXPECT_EQ(message.title, QStringLiteral("Kestrovan"));
            EXPECT_EQ(message.text, kOpenWhileSaving + QStringLiteral("\r\n\r\n")
                                        + QDir::toNativeSeparators(folder.path()));
            EXPECT_TRUE(notice.isEmpty()) << "nothing was cut off: " << notice.text.toStdString();
            EXPECT_EQ(strays(), running) << "the running save's files are still there";
            EXPECT_EQ(setInFolder(), before) << "no rename of the save's was made for it";
            EXPECT_EQ(QFileInfo::exists(path(kSaveRecord)), recordInPlace);
            EXPECT_EQ(test::readFile(path(kSaveRecord)), record);

            ::kill(child.pid, SIGCONT);
            const int ended = child.wait();
            ASSERT_TRUE(WIFEXITED(ended));
            EXPECT_EQ(WEXITSTATUS(ended), 0) << "the save reports that it failed";
            EXPECT_EQ(setInFolder(), QStringLiteral("new"));
            expectNothingLeftOver();
        }
    }
}

// A save into a folder while another process's save into it stands still
// at one of its moments: it waits for it up to the limit, then writes
// nothing and says why. The other save ends as it began, and the folder
// holds its set whole.
TEST_F(SaveRecordTest, ASaveNeverRunsAmongTheRenamesOfAnother)
{
    const SettingsSet otherSet = parsed(oldSet);
    const struct {
        bool pairOnly; // the other is the satellite page's save
        SaveMoment moment;
        int nth;
        QString state; // once the other has ended
    } cases[] = {
        {false, SaveMoment::FileWritten, 1, QStringLiteral("new")},
        {false, SaveMoment::RecordWritten, 1, QStringLiteral("new")},
        {false, SaveMoment::RecordInPlace, 1, QStringLiteral("new")},
        {false, SaveMoment::FileRenamed, 1, QStringLiteral("new")},
        {false, SaveMoment::FileRenamed, 2, QStringLiteral("new")},
        {true, SaveMoment::FileRenamed, 1, QStringLiteral("old new")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pairOnly ? "pair" : "set") << ", moment " << int(c.moment) << " #"
                                        << c.nth);
        resetFolder();
        Child child;
        startSave(child, c.pairOnly, c.moment, c.nth, SIGSTOP);
        const int stopped = child.wait(WUNTRACED);
        ASSERT_TRUE(WIFSTOPPED(stopped)) << "the save did not come to its moment";
        const QStringList running = strays();
        const QString before = setInFolder();

        const FileSetMessage failure = saveFileSet(otherSet, folder.path());
        EXPECT_EQ(failure.title, QStringLiteral("Kestrovan"));
        EXPECT_EQ(failure.text,
                  kSaveWhileSaving + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder.path()));
        EXPECT_EQ(strays(), running) << "nothing was written beside the files";
        EXPECT_EQ(setInFolder(), before);

        ::kill(child.pid, SIGCONT);
        const int ended = child.wait();
        ASSERT_TRUE(WIFEXITED(ended));
        EXPECT_EQ(WEXITSTATUS(ended), 0) << "the other save reports that it failed";
        EXPECT_EQ(setInFolder(), c.state);
        expectNothingLeftOver();
    }
}

// A save that finds another save into the folder running waits for it to
// end, then saves: the folder holds the later set whole.
TEST_F(SaveRecordTest, ASaveWaitsForAnotherThatEndsWithinTheLimit)
{
    setFolderWaitLimit(std::chrono::seconds(60));
    const SettingsSet otherSet = parsed(oldSet);
    resetFolder();
    FileSetMessage failure{QStringLiteral("not run"), QStringLiteral("not run")};
    std::jthread saving; // before the child: it ends after the child is gone
    Child child;
    startSave(child, false, SaveMoment::FileRenamed, 1, SIGSTOP);
    const int stopped = child.wait(WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(stopped)) << "the save did not come to its moment";
    saving = std::jthread([&] { failure = saveFileSet(otherSet, folder.path()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    ::kill(child.pid, SIGCONT);
    const int ended = child.wait();
    ASSERT_TRUE(WIFEXITED(ended));
    EXPECT_EQ(WEXITSTATUS(ended), 0) << "the first save reports that it failed";
    saving.join();
    EXPECT_TRUE(failure.isEmpty()) << failure.text.toStdString();
    EXPECT_EQ(setInFolder(), QStringLiteral("old")) << "the set of the save that came second";
    expectNothingLeftOver();
}

// A process saving the largest set, killed at random moments through its
// save: each time the folder holds the old set or the new one once the
// next open has completed what the record names, and nothing the save
// wrote beside it.
TEST_F(SaveRecordTest, ASaveKilledAtAnyMomentLeavesOneWholeSet)
{
    // How long one save takes here, to spread the kills over it.
    resetFolder();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(saveFileSet(newSet, folder.path()).isEmpty());
    const auto saveMicros = std::max<qint64>(1000, clock.nsecsElapsed() / 1000);

    // Most kills fall around the moment the renames are made, wherever
    // that is on this machine: a kill that left the old set moves the
    // moment later, one that left the new set earlier. Every fourth falls
    // anywhere in the save.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> anywhere(0, 1.25), near(0.9, 1.1);
    double renames = 0.9 * static_cast<double>(saveMicros);
    std::map<QString, int> seen;
    QElapsedTimer run;
    run.start();
    for (int i = 0; i < 200 && run.elapsed() < 12000; ++i) {
        resetFolder();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            saveFileSet(newSet, folder.path());
            ::_exit(0);
        }
        const double wait = i % 4 == 3 ? anywhere(random) * static_cast<double>(saveMicros) : near(random) * renames;
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<qint64>(wait)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const SaveCompletion completion = completeInterruptedSave(folder.path());
        EXPECT_TRUE(completion.failure.isEmpty()) << completion.failure.text.toStdString();
        const QString state = setInFolder();
        ASSERT_TRUE(state == QStringLiteral("old") || state == QStringLiteral("new"))
            << "kill " << i << ": " << state.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(kSaveRecord)));
        ASSERT_EQ(strays(), QStringList()) << "kill " << i;
        expectLookAlikesKept();
        ++seen[state + (completion.notice.isEmpty() ? QString() : QStringLiteral(" completed"))];
        if (completion.notice.isEmpty())
            renames *= state == QStringLiteral("old") ? 1.05 : 0.95;
    }
    for (const auto &[state, count] : seen)
        RecordProperty(state.toStdString(), count);
}

} // namespace
} // namespace kestrovan
