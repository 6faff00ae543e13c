// A save of the set into a folder that is cut off at any moment: the folder
// holds the old set, the new set, or the record from which the next open
// completes the new one and says so.
#include "link/file_set.h"
#include "tests/fixtures/fixture.h"
#include "tests/support/qt_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace kestrovan {
namespace {

namespace fx = fixture;

const QStringList kFiles{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                         QStringLiteral("DVBS.dat")};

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
        oldSet = fx::maximal();
        fx::Set next = oldSet;
        next.satellites[0].name = "Saved";
        next.satellites[0].antenna.lnbFreq = 9750;
        next.bouquets[0].name = "Saved";
        newSet = parsed(next);
        // The bytes a save of the new set writes, and those of the old set.
        QTemporaryDir written;
        EXPECT_TRUE(saveFileSet(newSet, written.path()).isEmpty());
        fx::writeFileSet(oldFolder.path().toStdString(), oldSet);
        for (const QString &name : kFiles) {
            newBytes[name] = test::readFile(QDir(written.path()).filePath(name));
            oldBytes[name] = test::readFile(QDir(oldFolder.path()).filePath(name));
            EXPECT_NE(newBytes[name], oldBytes[name]) << name.toStdString();
        }
    }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    // The folder as the old set alone.
    void resetFolder()
    {
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(path(name));
        for (const QString &name : kFiles)
            test::writeFile(path(name), oldBytes[name]);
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

    fx::Set oldSet;
    SettingsSet newSet;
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
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), kFiles);
        if (left.isEmpty())
            EXPECT_TRUE(opened.notice.isEmpty());
        else
            EXPECT_EQ(opened.notice.text,
                      QStringLiteral(
                          "The last save into this folder was cut off before all its files were in place. It has now "
                          "been completed: ")
                          + left.join(QStringLiteral(", ")) + QStringLiteral(".\r\n\r\n")
                          + QDir::toNativeSeparators(folder.path()));
    }
}

// A record that does not read as one completes nothing and opens nothing:
// the folder is left as it is, and the message says what to do.
TEST_F(SaveRecordTest, AnUnreadableRecordOpensNothing)
{
    const std::vector<QByteArray> records = {
        "Kestrovan save\n",
        "Kestrovan save\nall_channel.dat.x1\tall_channel.dat\n",
        "Kestrovan save\n../elsewhere\tall_channel.dat\nend\n",
        "Kestrovan save\nDVBCa.dat.x1\tDVBCa.dat\nend\n",
        // A whole record behind a megabyte of padding is no record.
        QByteArray(1024 * 1024, ' ') + "\nKestrovan save\nall_channel.dat.x1\tall_channel.dat\nend\n",
    };
    for (const QByteArray &record : records) {
        SCOPED_TRACE(record.left(80).toStdString());
        resetFolder();
        test::writeFile(path(QStringLiteral("all_channel.dat.x1")), newBytes[QStringLiteral("all_channel.dat")]);
        test::writeFile(path(kSaveRecord), record);
        const OpenResult opened = openFileSet(folder.path());
        EXPECT_FALSE(opened.set.has_value());
        EXPECT_TRUE(opened.message.text.startsWith(
            QStringLiteral("The last save into this folder was cut off, and it cannot be "
                           "completed: its record is not readable.")))
            << opened.message.text.toStdString();
        EXPECT_EQ(setInFolder(), QStringLiteral("old"));
        EXPECT_TRUE(QFileInfo::exists(path(kSaveRecord)));
    }
}

// A process saving the largest set, killed at random moments through its
// save: each time the folder holds the old set or the new one once the
// next open has completed what the record names.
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
        ++seen[state + (completion.notice.isEmpty() ? QString() : QStringLiteral(" completed"))];
        if (completion.notice.isEmpty())
            renames *= state == QStringLiteral("old") ? 1.05 : 0.95;
    }
    for (const auto &[state, count] : seen)
        RecordProperty(state.toStdString(), count);
}

} // namespace
} // namespace kestrovan
