#include "file_set.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kestrovan {

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

std::optional<ByteImage> readWholeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    // Straight into the image; a file that grows while it is read is taken
    // as far as it reaches.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)));
    std::size_t filled = 0;
    qint64 got = 0;
    while (filled < bytes.size()
           && (got = file.read(reinterpret_cast<char *>(bytes.data() + filled),
                               static_cast<qint64>(bytes.size() - filled))) > 0)
        filled += static_cast<std::size_t>(got);
    if (filled == bytes.size()) {
        char more[4096];
        while ((got = file.read(more, sizeof more)) > 0)
            bytes.insert(bytes.end(), more, more + got);
        filled = bytes.size();
    }
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    bytes.resize(filled);
    return ByteImage(std::move(bytes));
}

bool writeImage(QFileDevice &file, const ByteImage &image, QString *error)
{
    errno = 0;
    const auto size = static_cast<qint64>(image.size());
    const bool written = file.write(reinterpret_cast<const char *>(image.data()), size) == size && file.flush();
    // The bytes must be on the disk before a rename puts them in place.
    if (written && (file.handle() < 0 || ::fsync(file.handle()) == 0 || errno == EINVAL))
        return true;
    *error = errno == ENOSPC || errno == EDQUOT ? QStringLiteral("The disk is full.") : file.errorString();
    return false;
}

bool writeWholeFile(const QString &path, const ByteImage &image, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!writeImage(file, image, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

namespace {

std::atomic<std::chrono::milliseconds> waitLimit{std::chrono::milliseconds(5000)};

// A send or a receive marks its hold with a shared lock on the folder's
// first byte beside the whole-folder lock, so that whoever finds the folder
// held can tell what holds it. Both locks are on the folder's own open
// description: they end with it, and conflict within one process too.
struct flock firstByte(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

bool markLinkHold(int fd)
{
    struct flock mark = firstByte(F_RDLCK);
    return ::fcntl(fd, F_OFD_SETLK, &mark) == 0;
}

bool linkHolds(int fd)
{
    struct flock probe = firstByte(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

} // namespace

FolderHold::FolderHold(const QString &folder, Holder holder) : FolderHold(folder, holder, true) {}

std::unique_ptr<FolderHold> FolderHold::attempt(const QString &folder, Holder holder)
{
    return std::unique_ptr<FolderHold>(new FolderHold(folder, holder, false));
}

FolderHold::FolderHold(const QString &folder, Holder holder, bool wait)
    : folder_(QFileInfo(folder).absoluteFilePath()),
      fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (fd_ < 0)
        return; // what follows tells why the folder cannot be used
    const QDeadlineTimer deadline(wait ? waitLimit.load() : std::chrono::milliseconds(0));
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            if (holder == Holder::Link)
                markLinkHold(fd_);
            return;
        }
        if (errno == EINTR)
            continue;
        // A folder that takes no locks at all is held by nobody.
        if (errno != EWOULDBLOCK)
            return;
        if (deadline.hasExpired()) {
            busy_ = true;
            heldBy_ = linkHolds(fd_) ? Holder::Link : Holder::FileSet;
            ::close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::nanoseconds>(std::chrono::milliseconds(20), deadline.remainingTimeAsDuration()));
    }
}

FolderHold::~FolderHold()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderHold::holds(const QString &folder) const
{
    return !busy_ && QFileInfo(folder).absoluteFilePath() == folder_;
}

namespace {

// One file of a set read whole; the message when it cannot be read or is
// empty.
std::optional<ByteImage> readSetFile(const QString &path, FileSetMessage *failure)
{
    QString error;
    auto image = readWholeFile(path, &error);
    if (!image)
        *failure = {QStringLiteral("Kestrovan"), error + QStringLiteral("\r\n\r\n") + native(path)};
    else if (image->empty())
        *failure = {QStringLiteral("Failure"), QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + native(path)};
    else
        return image;
    return std::nullopt;
}

// Reads the named files of a folder; `readFrom` names another file of the
// folder to read for a file of the set, where one is to stand in for it.
OpenResult loadFiles(const QString &folder, const QStringList &files, const QMap<QString, QString> &readFrom = {})
{
    const QDir dir(folder);
    auto pathOf = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    std::optional<ByteImage> images[3];
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(kSetFiles[i]);
        if (!files.contains(name))
            continue;
        FileSetMessage failure;
        images[i] = readSetFile(dir.filePath(readFrom.value(name, name)), &failure);
        if (!images[i])
            return {std::nullopt, failure, {}};
    }

    auto loaded = loadSet(std::move(images[0]), std::move(images[2]), std::move(images[1]));
    if (loaded.refusal) {
        const auto &r = *loaded.refusal;
        // Every refusal names the file it refuses.
        const QString text =
            QString::fromStdString(r.text) + QStringLiteral("\r\n\r\n") + native(pathOf(r.file.c_str()));
        return {std::nullopt, {QString::fromStdString(r.title), text}, {}};
    }
    return {std::move(loaded.set), {}, {}};
}

} // namespace

void setFolderWaitLimit(std::chrono::milliseconds limit) { waitLimit = limit; }

std::chrono::milliseconds folderWaitLimit() { return waitLimit; }

namespace {

// What an open or a save says when another save into the folder, an open
// of it, or a send or a receive through it holds it past the wait limit.
FileSetMessage folderHeldText(const QString &folder, FolderHold::Holder holder, Completer completer)
{
    const bool link = holder == FolderHold::Holder::Link;
    QString text;
    if (completer == Completer::Save)
        text = link ? QStringLiteral("A send to the AZBox or a receive from it is using this folder right now. Nothing "
                                     "was saved; save again once it has finished.")
                    : QStringLiteral("Another save into this folder, or an open of it, is running right now. Nothing "
                                     "was saved; save again once it has finished.");
    else
        text = (link ? QStringLiteral("A send to the AZBox or a receive from it is using this folder right now. ")
                     : QStringLiteral("A save into this folder, or another open of it, is running right now. "))
               + (completer == Completer::Receive
                      ? QStringLiteral("Nothing was received, and what was loaded before stays; receive the files "
                                       "again once it has finished.")
                      : QStringLiteral("Nothing was opened, and what was loaded before stays; open the folder again "
                                       "once it has finished."));
    return {QStringLiteral("Kestrovan"), text + QStringLiteral("\r\n\r\n") + native(folder)};
}

SaveCompletion saveRunning(const QString &folder, const FolderHold &hold, Completer completer = Completer::Open)
{
    SaveCompletion running;
    running.failure = folderHeldText(folder, hold.heldBy(), completer);
    return running;
}

} // namespace

SaveCompletion completeInterruptedSave(const QString &folder, Completer completer, const FolderHold *held)
{
    if (held && held->holds(folder))
        return completeHeldInterruptedSave(folder, completer);
    const FolderHold alone(folder);
    return alone.busy() ? saveRunning(folder, alone, completer) : completeHeldInterruptedSave(folder, completer);
}

namespace {

// An open of a folder that is held alone: a cut-off save completed first
// (or, where the folder cannot be written, the set it leaves read from
// where its files lie), then the named files, or those the folder holds.
OpenResult openHeld(const QString &folder, const std::optional<QStringList> &files)
{
    const SaveCompletion completion = completeHeldInterruptedSave(folder);
    if (!completion.failure.isEmpty())
        return {std::nullopt, completion.failure, {}};
    const QMap<QString, QString> readFrom = completion.readFrom();
    const QDir dir(folder);
    QStringList present;
    if (files) {
        present = *files;
    } else {
        for (const char *file : kSetFiles) {
            const QString name = QString::fromLatin1(file);
            if (QFileInfo(dir.filePath(readFrom.value(name, name))).isFile())
                present << name;
        }
    }
    OpenResult result = present.contains(QString::fromLatin1(kAllChannelFile))
        ? loadFiles(folder, present, readFrom)
        : OpenResult{std::nullopt,
                     {QStringLiteral("Failure"),
                      QStringLiteral("There is no all_channel.dat in this folder.\r\n\r\n") + native(folder)},
                     {}};
    result.notice = completion.notice;
    return result;
}

} // namespace

OpenResult openFileSet(const QString &folder)
{
    const FolderHold alone(folder);
    if (alone.busy())
        return {std::nullopt, saveRunning(folder, alone).failure, {}};
    return openHeld(folder, std::nullopt);
}

OpenResult openFileSet(const QString &folder, const QStringList &files, const FolderHold *held)
{
    if (held && held->holds(folder))
        return openHeld(folder, files);
    const FolderHold alone(folder);
    if (alone.busy())
        return {std::nullopt, saveRunning(folder, alone).failure, {}};
    return openHeld(folder, files);
}

std::optional<PreparedSave> prepareSave(const SettingsSet &set, const QString &folder, FileSetMessage *failure,
                                        const QStringList &files, const QList<CompletionPlan> &settled)
{
    // Every file is written beside its target first and onto the disk; a
    // failure leaves every target as it was.
    struct Written {
        QString target;
        std::unique_ptr<QTemporaryFile> file;
        QByteArray before; // what the target held as the save began
        QByteArray after;  // what the file holds
    };
    std::vector<Written> written;
    const QDir dir(folder);
    auto failed = [failure](const QString &path, const QString &why) {
        *failure
            = {QStringLiteral("Kestrovan"), why + QStringLiteral("\r\n\r\nNothing was saved.\r\n\r\n") + native(path)};
        return std::nullopt;
    };
    for (const char *name : kSetFiles) {
        if (!files.isEmpty() && !files.contains(QLatin1String(name)))
            continue;
        const auto image = imageToWrite(set, name);
        if (!image)
            continue;
        const QString target = dir.filePath(QString::fromLatin1(name));
        if (QFileInfo(target).isDir())
            return failed(target, QStringLiteral("A folder stands where the file should go."));
        // Noted in the record, so that a completion of this save never
        // writes over a file put there after it began.
        QByteArray before = fingerprintOfFile(target);
        if (before == kReadFailedFile)
            before = kUnreadableFile;
        auto file = std::make_unique<QTemporaryFile>(unfinishedFileTemplate(target));
        QString error;
        if (!file->open())
            return failed(target, file->errorString());
        if (!writeImage(*file, *image, &error))
            return failed(target, error);
        // A replaced file keeps its permissions; a new one gets the usual.
        // Where the file system takes no chmod (a share mounted through
        // FUSE, say), it keeps those the file system gave it.
        const auto permissions = QFileInfo::exists(target)
                                     ? QFile::permissions(target)
                                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        file->setPermissions(permissions);
        file->close();
        written.push_back({target, std::move(file), before, fingerprintOf(*image)});
        tellSaveMoment(SaveMoment::FileWritten);
    }

    // The record of the renames, itself written beside and renamed: from the
    // moment it is there, the next open can finish what this save began.
    PreparedSave save{folder, {}};
    QList<RecordedRename> recorded;
    for (const Written &w : written) {
        save.renames.append({QFileInfo(w.file->fileName()).fileName(), QFileInfo(w.target).fileName()});
        recorded.append({save.renames.last().first, save.renames.last().second, w.before, w.after});
    }
    const QByteArray text = recordText({recorded, settled});
    const QString recordPath = dir.filePath(kSaveRecord);
    QTemporaryFile record(unfinishedFileTemplate(recordPath));
    // Whoever can read every file it names can read it, and so complete
    // the save: another user sharing the folder, say. The files and the
    // record are all this process's, so one owner and one group.
    QFile::Permissions readable = QFile::ReadGroup | QFile::ReadOther;
    for (const Written &w : written)
        readable &= w.file->permissions();
    errno = 0;
    const bool opened = record.open();
    if (opened) {
        // As for the files: where the file system takes no chmod, the
        // record stays as it made it, and the save goes on.
        if (!record.setPermissions(QFile::ReadOwner | QFile::WriteOwner | readable))
            record.unsetError();
        errno = 0;
    }
    if (!opened || record.write(text) != text.size() || !record.flush() || ::fsync(record.handle()) != 0) {
        const QString why = errno == ENOSPC || errno == EDQUOT ? QStringLiteral("The disk is full.")
                                                                : record.errorString();
        return failed(recordPath, why);
    }
    record.close();
    tellSaveMoment(SaveMoment::RecordWritten);
    std::error_code ec;
    std::filesystem::rename(record.fileName().toStdString(), recordPath.toStdString(), ec);
    if (ec)
        return failed(recordPath, QString::fromStdString(ec.message()));
    record.setAutoRemove(false);
    syncFolder(folder);
    for (Written &w : written)
        w.file->setAutoRemove(false); // the record names it now
    tellSaveMoment(SaveMoment::RecordInPlace);
    return save;
}

FileSetMessage completeSave(const PreparedSave &save, QStringList *renamed)
{
    // Back to back, nothing else between them.
    const QDir dir(save.folder);
    for (const auto &[written, target] : save.renames) {
        std::error_code ec;
        std::filesystem::rename(dir.filePath(written).toStdString(), dir.filePath(target).toStdString(), ec);
        if (ec)
            return {QStringLiteral("Kestrovan"), QString::fromStdString(ec.message()) + QStringLiteral("\r\n\r\n")
                                     + native(dir.filePath(target))};
        if (renamed)
            renamed->append(target);
        tellSaveMoment(SaveMoment::FileRenamed);
    }
    syncFolder(save.folder);
    QFile::remove(dir.filePath(kSaveRecord));
    return {};
}

FileSetMessage saveFileSet(const SettingsSet &set, const QString &folder, const QStringList &files,
                           FileSetMessage *notice)
{
    const FolderHold saving(folder);
    if (saving.busy())
        return folderHeldText(folder, saving.heldBy(), Completer::Save);
    // A record left by a save that was cut off names files that are not in
    // place yet: this save's own record would take its place, and the next
    // open would remove them as leftovers. So it is completed first.
    const SaveCompletion earlier = completeHeldInterruptedSave(folder, Completer::Save);
    if (!earlier.failure.isEmpty())
        return earlier.failure;
    // The files this save writes, by what they hold: those of the earlier
    // save it leaves are told of, and so are those it put in place where
    // it fails.
    QMap<QString, QByteArray> saved;
    if (earlier.found)
        for (const char *name : kSetFiles)
            if (files.isEmpty() || files.contains(QLatin1String(name)))
                if (const auto image = imageToWrite(set, name))
                    saved.insert(QString::fromLatin1(name), fingerprintOf(*image));

    FileSetMessage failure;
    QStringList renamed;
    const auto prepared = prepareSave(set, folder, &failure, files, earlier.toTell());
    if (prepared)
        failure = completeSave(*prepared, &renamed);
    if (!failure.isEmpty()) {
        // The completion changed the folder all the same: what each file
        // holds now, a file this save renamed over its target told as its
        // own.
        QMap<QString, QByteArray> putInPlace;
        for (const QString &name : renamed)
            putInPlace.insert(name, saved.value(name));
        failure.text += earlier.afterFailedSave(saved.keys(), putInPlace, folder);
        // Told: the earlier record goes, where this save's own did not take
        // its place (that one tells it again at the next open).
        if (!prepared)
            earlier.removeKeptRecord(folder);
        return failure;
    }
    if (notice && earlier.found)
        *notice = earlier.noticeAfterSave(saved, folder);
    return {};
}

SatelliteFileRead readSatelliteFile(const QString &path)
{
    SatelliteFileRead read;
    const QString folder = QFileInfo(path).absolutePath();
    const FolderHold alone(folder);
    const SaveCompletion completion = alone.busy() ? saveRunning(folder, alone) : completeHeldInterruptedSave(folder);
    if (!completion.failure.isEmpty()) {
        read.message = completion.failure;
        return read;
    }
    read.notice = completion.notice;
    // Where the folder could not be put in order, the file of the set that
    // save leaves.
    const QString name = QFileInfo(path).fileName();
    const QMap<QString, QString> readFrom = completion.readFrom();
    read.image = readSetFile(readFrom.contains(name) ? QDir(folder).filePath(readFrom[name]) : path, &read.message);
    return read;
}

FileSetMessage saveSatelliteFiles(const SettingsSet &set, const QString &folder, FileSetMessage *notice)
{
    return saveFileSet(set, folder, {QString::fromLatin1(kDvbsFile), QString::fromLatin1(kAntennaFile)}, notice);
}

} // namespace kestrovan
