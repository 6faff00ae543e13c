// Every file a save renames into place is on the disk before the rename,
// and the renames are on the disk before the save reports: a power cut
// after a save never leaves empty or half-written files in place. This
// binary's own fsync sees each sync: it notes which file it was and how
// large, then makes the real one.
#include "link/file_set.h"
#include "tests/fixtures/fixture.h"
#include "tests/support/qt_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A file as its sync found it.
struct Synced {
    dev_t device;
    ino_t inode;
    off_t size;
};

std::mutex syncedMutex;
std::vector<Synced> *syncedFiles = nullptr; // noted while a test looks

} // namespace

namespace {

void noteSync(int fd)
{
    const std::lock_guard lock(syncedMutex);
    struct stat st {};
    if (syncedFiles && ::fstat(fd, &st) == 0)
        syncedFiles->push_back({st.st_dev, st.st_ino, st.st_size});
}

} // namespace

// Qt's own syncs of a file (a QSaveFile's commit) are fdatasync's; those
// reach the disk as well.
extern "C" int fsync(int fd)
{
    noteSync(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    noteSync(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace kestrovan {
namespace {

namespace fx = fixture;

// What the syncs had reached at each moment of a save.
struct Moments {
    std::optional<std::size_t> recordInPlace;
    std::vector<std::size_t> fileRenamed;
    std::vector<Synced> recordAtItsPlace; // the record just after its rename
};
Moments moments;
QString watchedFolder;

std::optional<Synced> statOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Synced{st.st_dev, st.st_ino, st.st_size};
}

std::size_t syncsSoFar()
{
    const std::lock_guard lock(syncedMutex);
    return syncedFiles->size();
}

void noteMoment(SaveMoment moment)
{
    if (moment == SaveMoment::RecordInPlace) {
        moments.recordInPlace = syncsSoFar();
        if (const auto record = statOf(QDir(watchedFolder).filePath(kSaveRecord)))
            moments.recordAtItsPlace.push_back(*record);
    } else if (moment == SaveMoment::FileRenamed) {
        moments.fileRenamed.push_back(syncsSoFar());
    }
}

class SaveSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx::Set next = fx::maximal();
        next.satellites[0].name = "Synced";
        auto loaded = loadSet(fx::buildAllChannel(next), fx::buildDvbs(next), fx::buildAntenna(next));
        ASSERT_TRUE(loaded.set.has_value());
        set = std::move(*loaded.set);
        fx::writeFileSet(folder.path().toStdString(), fx::maximal());
        watchedFolder = folder.path();
        moments = {};
        const std::lock_guard lock(syncedMutex);
        syncedFiles = &synced;
    }
    void TearDown() override
    {
        setSaveMomentWatcher(nullptr);
        const std::lock_guard lock(syncedMutex);
        syncedFiles = nullptr;
    }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    // The first of the syncs that found this file as it is now, if any did.
    std::optional<std::size_t> syncOf(const Synced &file) const
    {
        for (std::size_t i = 0; i < synced.size(); ++i)
            if (synced[i].device == file.device && synced[i].inode == file.inode && synced[i].size == file.size)
                return i;
        return std::nullopt;
    }

    QTemporaryDir folder;
    SettingsSet set;
    std::vector<Synced> synced;
};

// The main window's save and the satellite page's: each file renamed into
// place was synced whole before the first rename, the record before it
// was renamed into place, and the folder once the renames were made.
TEST_F(SaveSyncTest, EveryFileIsOnTheDiskBeforeItIsRenamedIntoPlace)
{
    const struct {
        const char *what;
        QStringList files; // all when empty
        QStringList saved;
    } cases[] = {
        {"the set",
         {},
         {QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"), QStringLiteral("DVBS.dat")}},
        {"the satellite pair",
         {QStringLiteral("DVBS.dat"), QStringLiteral("antenna_list.dat")},
         {QStringLiteral("antenna_list.dat"), QStringLiteral("DVBS.dat")}},
    };
    setSaveMomentWatcher(&noteMoment);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        moments = {};
        synced.clear();
        const FileSetMessage failure = saveFileSet(set, folder.path(), c.files);
        ASSERT_TRUE(failure.isEmpty()) << failure.text.toStdString();
        ASSERT_TRUE(moments.recordInPlace.has_value());
        ASSERT_EQ(moments.fileRenamed.size(), static_cast<std::size_t>(c.saved.size()));

        for (const QString &name : c.saved) {
            const auto file = statOf(path(name));
            ASSERT_TRUE(file.has_value()) << name.toStdString();
            ASSERT_EQ(file->size, static_cast<off_t>(imageToWrite(set, name.toLatin1().constData())->size()));
            const auto sync = syncOf(*file);
            ASSERT_TRUE(sync.has_value()) << name.toStdString() << " was never synced as it is now";
            EXPECT_LT(*sync, *moments.recordInPlace) << name.toStdString() << " was synced after the renames began";
        }
        ASSERT_EQ(moments.recordAtItsPlace.size(), 1u);
        const auto recordSync = syncOf(moments.recordAtItsPlace[0]);
        ASSERT_TRUE(recordSync.has_value()) << "the record was never synced";
        EXPECT_LT(*recordSync, *moments.recordInPlace);

        // The folder, synced after the last rename.
        const auto folderNow = statOf(folder.path());
        ASSERT_TRUE(folderNow.has_value());
        bool folderSynced = false;
        for (std::size_t i = moments.fileRenamed.back(); i < synced.size(); ++i)
            folderSynced
                = folderSynced || (synced[i].device == folderNow->device && synced[i].inode == folderNow->inode);
        EXPECT_TRUE(folderSynced) << "the renames were not synced";
    }
}

// A file written whole by itself (as the developer page writes DVBS.dat
// and antenna_list.dat) is synced before it replaces the one there.
TEST_F(SaveSyncTest, AWholeFileIsOnTheDiskBeforeItReplacesTheOldOne)
{
    const QString target = path(QStringLiteral("DVBS.dat"));
    test::writeFile(target, "the old one");
    const ByteImage image(std::vector<std::uint8_t>(70000, 0x5a));
    QString error;
    ASSERT_TRUE(writeWholeFile(target, image, &error)) << error.toStdString();
    const auto file = statOf(target);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size, 70000);
    EXPECT_TRUE(syncOf(*file).has_value()) << "the file was never synced whole";
}

} // namespace
} // namespace kestrovan
