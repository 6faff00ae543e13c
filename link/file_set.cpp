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

// The renames in a folder reach the disk in the order they were made.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// What a save writes beside a file until it renames it over the file: the
// file's name, ".kestrovan-save-" and six random letters or digits. The
// record is written so beside its own name too. No file of the user's is
// plausibly named so, and the open removes such files only.
const QString kUnfinishedMark = QStringLiteral(".kestrovan-save-");

QString unfinishedFileTemplate(const QString &target) { return target + kUnfinishedMark + QStringLiteral("XXXXXX"); }

bool isUnfinishedSaveFile(const QString &name)
{
    static const QRegularExpression pattern = [] {
        QStringList targets{QRegularExpression::escape(kSaveRecord)};
        for (const char *file : kSetFiles)
            targets << QRegularExpression::escape(QString::fromLatin1(file));
        return QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("(") + targets.join(QLatin1Char('|')) + QStringLiteral(")")
            + QRegularExpression::escape(kUnfinishedMark) + QStringLiteral("[A-Za-z0-9]{6}")));
    }();
    return pattern.match(name).hasMatch();
}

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

// Removes every file that a save wrote beside its target and never renamed
// (a save that was killed), and nothing else.
void removeUnfinishedSaveFiles(const QDir &dir)
{
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (isUnfinishedSaveFile(name))
            QFile::remove(dir.filePath(name));
}

void (*saveMomentWatcher)(SaveMoment) = nullptr;

void tell(SaveMoment moment)
{
    if (saveMomentWatcher)
        saveMomentWatcher(moment);
}

const QByteArray kRecordHead = QByteArrayLiteral("Kestrovan save");
const QByteArray kRecordEnd = QByteArrayLiteral("end");

// A rename the record may name: a file written beside one of the set's
// files, in the same folder.
bool plausibleRename(const QString &written, const QString &target)
{
    bool ofTheSet = false;
    for (const char *name : kSetFiles)
        ofTheSet = ofTheSet || target == QLatin1String(name);
    return ofTheSet && written.startsWith(target + QLatin1Char('.')) && !written.contains(QLatin1Char('/'))
           && !written.contains(QLatin1Char('\\'));
}

// What a record notes of a file's bytes: their SHA-256 in hex, "absent"
// where there is no file, "?" where it could not be read.
const QByteArray kAbsent = QByteArrayLiteral("absent");
const QByteArray kUnreadable = QByteArrayLiteral("?");

QByteArray fingerprintOf(const ByteImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size())));
    return hash.result().toHex();
}

QByteArray fingerprintOfFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return kAbsent;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return kUnreadable;
    return hash.result().toHex();
}

bool isFingerprint(const QByteArray &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(QString::fromLatin1(text)).hasMatch();
}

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

void setSaveMomentWatcher(void (*watcher)(SaveMoment)) { saveMomentWatcher = watcher; }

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

// The first sentence of everything told about a save that was cut off.
const QString kCutOff =
    QStringLiteral("The last save into this folder was cut off before all its files were in place.");

QString listText(const QStringList &names) { return names.join(QStringLiteral(", ")); }

// One sentence per file of a cut-off save that did not take its name, as
// the file there changed after that save began.
QString setAsideText(const QList<QPair<QString, QString>> &setAside)
{
    QString text;
    for (const auto &[target, name] : setAside)
        text += QStringLiteral(" That save's ") + target
                + QStringLiteral(" did not replace the one there, which changed after that save began: it is now ")
                + name + QLatin1Char('.');
    return text;
}

// One sentence per file of a cut-off save that did not reach the disk
// whole.
QString damagedText(const QStringList &damaged)
{
    QString text;
    for (const QString &target : damaged)
        text += QStringLiteral(" That save's ") + target + QStringLiteral(" did not reach the disk whole: the ")
                + target + QStringLiteral(" there stays.");
    return text;
}

// Where each file of the set is read from, in a folder that could not be
// put in order.
QString readFromText(const QMap<QString, QString> &readFrom)
{
    QStringList each;
    for (auto it = readFrom.cbegin(); it != readFrom.cend(); ++it)
        each << it.key() + QStringLiteral(" from ") + it.value();
    return each.isEmpty() ? QString() : QStringLiteral(": ") + listText(each);
}

// The names a cut-off save's file takes where it may not take its
// target's: the target's name and ".kestrovan-cut-off", then numbered
// ("-2", "-3", ...) where the folder holds it already.
constexpr int kCutOffNames = 99;
QString cutOffChoice(const QString &target, int n)
{
    return target + QStringLiteral(".kestrovan-cut-off") + (n == 1 ? QString() : QLatin1Char('-') + QString::number(n));
}

// The first of them the folder does not hold; empty when none is free.
QString cutOffName(const QDir &dir, const QString &target)
{
    for (int n = 1; n <= kCutOffNames; ++n) {
        const QFileInfo info(dir.filePath(cutOffChoice(target, n)));
        if (!info.exists() && !info.isSymLink())
            return info.fileName();
    }
    return {};
}

// One rename as a record names it. A record of an earlier version names
// the two files only.
struct RecordedRename {
    QString written;
    QString target;
    QByteArray before; // the target's bytes when the save began; empty: not noted
    QByteArray after;  // the written file's bytes; empty: not noted
};

// The record's renames; nothing when it does not read as a record.
std::optional<QList<RecordedRename>> readRecord(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    // The head, one line per rename, the end mark and the final line end.
    if (lines.size() < 3 || lines.first() != kRecordHead || lines[lines.size() - 2] != kRecordEnd
        || !lines.last().isEmpty())
        return std::nullopt;
    QList<RecordedRename> renames;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 2 && fields.size() != 4)
            return std::nullopt;
        RecordedRename rename{fields[0].isEmpty() ? QString() : QString::fromUtf8(fields[0]),
                              QString::fromUtf8(fields[1]), {}, {}};
        if (!plausibleRename(rename.written, rename.target))
            return std::nullopt;
        if (fields.size() == 4) {
            rename.before = fields[2];
            rename.after = fields[3];
            if (!(isFingerprint(rename.before) || rename.before == kAbsent || rename.before == kUnreadable)
                || !isFingerprint(rename.after))
                return std::nullopt;
        }
        renames.append(rename);
    }
    return renames;
}

// completeInterruptedSave with the folder held alone; `completer` is what
// would have run, for the way out its failure gives.
SaveCompletion completeHeldInterruptedSave(const QString &folder, Completer completer = Completer::Open)
{
    const QDir dir(folder);
    const QString recordPath = dir.filePath(kSaveRecord);
    if (!QFileInfo(recordPath).isFile()) {
        removeUnfinishedSaveFiles(dir);
        return {};
    }
    SaveCompletion done;
    done.found = true;
    // What was put in place before the completion stopped, where anything was.
    const auto inPlaceBefore = [&done] {
        return done.completed.isEmpty()
                   ? QString()
                   : QStringLiteral(" Before that, it put in place: ") + listText(done.completed) + QLatin1Char('.');
    };
    auto failed = [&](const QString &why, bool unwritable = false) {
        // One way out whatever found the record, and it works: without the
        // record, the folder opens, takes a save or a receive as it is. In
        // a folder that cannot be written the record cannot be removed: the
        // open goes to a copy of the folder, the save and the receive go
        // elsewhere.
        unwritable = unwritable || ::access(QFile::encodeName(folder).constData(), W_OK) != 0;
        QString nothingDone;
        switch (completer) {
        case Completer::Open:
            nothingDone = unwritable ? QStringLiteral("The folder cannot be written. Nothing was opened; copy the "
                                                      "folder into one that can be written, remove ")
                                           + kSaveRecord + QStringLiteral(" from the copy, then open the copy.")
                                     : QStringLiteral("Nothing was opened; remove ") + kSaveRecord
                                           + QStringLiteral(" from the folder, then open it again.");
            break;
        case Completer::Save:
            nothingDone = unwritable ? QStringLiteral("The folder cannot be written. Nothing was saved; save into "
                                                      "a folder that can be written.")
                                     : QStringLiteral("Nothing was saved; remove ") + kSaveRecord
                                           + QStringLiteral(" from the folder, then save into it again.");
            break;
        case Completer::Receive:
            nothingDone = unwritable ? QStringLiteral("The folder cannot be written. Nothing was received; make "
                                                      "it writable, then receive the files again.")
                                     : QStringLiteral("Nothing was received; remove ") + kSaveRecord
                                           + QStringLiteral(" from the folder, then receive the files again.");
            break;
        }
        SaveCompletion failure;
        failure.failure = {QStringLiteral("Kestrovan"),
                           QStringLiteral("The last save into this folder was cut off, and it cannot be completed: ")
                               + why + inPlaceBefore()
                               + QStringLiteral("\r\n\r\nThe folder may hold files of two sets. ")
                               + nothingDone + QStringLiteral("\r\n\r\n") + native(folder)};
        failure.found = true;
        return failure;
    };
    QFile record(recordPath);
    if (!record.open(QIODevice::ReadOnly))
        return failed(record.errorString());
    // A record names three renames; anything much larger is not one.
    constexpr qint64 kMaxRecordBytes = 64 * 1024;
    const QByteArray text = record.read(kMaxRecordBytes + 1);
    const bool tooLarge = record.size() > kMaxRecordBytes;
    record.close();
    const auto renames = tooLarge ? std::nullopt : readRecord(text);
    if (!renames)
        return failed(QStringLiteral("its record is not readable."));

    // Why the folder took no rename; once it is known, nothing more is
    // renamed, and each file shows as the renames would leave it.
    QString unwritable, unwritableReason;
    const auto rename = [&](const QString &from, const QString &to) {
        std::error_code ec;
        std::filesystem::rename(dir.filePath(from).toStdString(), dir.filePath(to).toStdString(), ec);
        if (!ec)
            return QString();
        const QString why = QString::fromStdString(ec.message()) + QStringLiteral(" (") + to + QStringLiteral(").");
        if (ec.value() == EROFS || ec.value() == EACCES || ec.value() == EPERM) {
            unwritable = why;
            unwritableReason = QString::fromStdString(ec.message());
        }
        return why;
    };
    for (const RecordedRename &r : *renames) {
        const QFileInfo written(dir.filePath(r.written));
        if (!written.exists() && !written.isSymLink()) {
            // Renamed before the save was cut off. Its file still holds the
            // name unless the file there changed since; where a completion
            // that failed set it aside, it is named again.
            const QByteArray now = r.after.isEmpty() ? QByteArray() : fingerprintOfFile(dir.filePath(r.target));
            if (r.after.isEmpty() || now == r.after) {
                done.inPlace << r.target;
                continue;
            }
            for (int n = 1; n <= kCutOffNames; ++n) {
                const QString name = cutOffChoice(r.target, n);
                if (!QFileInfo::exists(dir.filePath(name)))
                    break;
                if (fingerprintOfFile(dir.filePath(name)) == r.after) {
                    done.setAside.append({r.target, name});
                    break;
                }
            }
            continue;
        }
        // A file that is not what the record notes did not reach the disk
        // whole (a disk that dropped its flush at a power cut, a copy of
        // the folder taken while the save ran): it never takes the place of
        // the one there, and goes with the other leftovers.
        if (!r.after.isEmpty() && fingerprintOfFile(written.filePath()) != r.after) {
            done.damaged << r.target;
            continue;
        }
        // A file that changed after the save began is newer than the save:
        // it keeps its name, and the save's file takes one of its own.
        // Records of an earlier version, and files that could not be read
        // then, noted nothing to compare with.
        if (!r.before.isEmpty() && r.before != kUnreadable && fingerprintOfFile(dir.filePath(r.target)) != r.before) {
            // Where nothing can be renamed, the save's file keeps the name
            // it has.
            QString name = r.written;
            if (unwritable.isEmpty()) {
                name = cutOffName(dir, r.target);
                if (name.isEmpty())
                    return failed(QStringLiteral("there is no free name for its ") + r.target
                                  + QStringLiteral(", which may not replace the one there."));
                if (const QString why = rename(r.written, name); !why.isEmpty()) {
                    if (unwritable.isEmpty())
                        return failed(why);
                    name = r.written;
                }
            }
            done.setAside.append({r.target, name});
            continue;
        }
        if (unwritable.isEmpty()) {
            const QString why = rename(r.written, r.target);
            if (why.isEmpty()) {
                done.completed << r.target;
                done.inPlace << r.target;
                continue;
            }
            if (unwritable.isEmpty())
                return failed(why);
        }
        done.readFrom.insert(r.target, r.written);
    }
    if (!unwritable.isEmpty()) {
        if (completer != Completer::Open)
            return failed(unwritable, true);
        // The record stays: an open where the folder can be written
        // completes it.
        done.notice = {QStringLiteral("Kestrovan"),
                       kCutOff + QStringLiteral(" The folder cannot be written (") + unwritableReason
                           + QStringLiteral("), so it could not be put in order: what shows is the set that save "
                                            "leaves, read from its files as they lie")
                           + readFromText(done.readFrom) + QLatin1Char('.') + inPlaceBefore()
                           + damagedText(done.damaged)
                           + setAsideText(done.setAside)
                           + QStringLiteral(" To keep it, save it into a folder that can be written.\r\n\r\n")
                           + native(folder)};
        return done;
    }
    syncFolder(folder);
    QFile::remove(recordPath);
    // What the record named is in place; what is left was never named by a
    // record that reached the disk, or did not reach the disk whole.
    removeUnfinishedSaveFiles(dir);
    if (!done.completed.isEmpty() || !done.setAside.isEmpty() || !done.damaged.isEmpty())
        done.notice = {QStringLiteral("Kestrovan"),
                       kCutOff
                           + (done.completed.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" It has now been completed: ") + listText(done.completed)
                                        + QLatin1Char('.'))
                           + damagedText(done.damaged) + setAsideText(done.setAside) + QStringLiteral("\r\n\r\n")
                           + native(folder)};
    return done;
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
    SaveCompletion completion = completeHeldInterruptedSave(folder);
    if (!completion.failure.isEmpty())
        return {std::nullopt, completion.failure, {}};
    const QDir dir(folder);
    QStringList present;
    if (files) {
        present = *files;
    } else {
        for (const char *file : kSetFiles) {
            const QString name = QString::fromLatin1(file);
            if (QFileInfo(dir.filePath(completion.readFrom.value(name, name))).isFile())
                present << name;
        }
    }
    OpenResult result = present.contains(QString::fromLatin1(kAllChannelFile))
        ? loadFiles(folder, present, completion.readFrom)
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
                                        const QStringList &files)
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
        const QByteArray before = fingerprintOfFile(target);
        auto file = std::make_unique<QTemporaryFile>(unfinishedFileTemplate(target));
        QString error;
        if (!file->open())
            return failed(target, file->errorString());
        if (!writeImage(*file, *image, &error))
            return failed(target, error);
        // A replaced file keeps its permissions; a new one gets the usual.
        const auto permissions = QFileInfo::exists(target)
                                     ? QFile::permissions(target)
                                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        file->setPermissions(permissions);
        file->close();
        written.push_back({target, std::move(file), before, fingerprintOf(*image)});
        tell(SaveMoment::FileWritten);
    }

    // The record of the renames, itself written beside and renamed: from the
    // moment it is there, the next open can finish what this save began.
    PreparedSave save{folder, {}};
    QByteArray text = kRecordHead + '\n';
    for (const Written &w : written) {
        save.renames.append({QFileInfo(w.file->fileName()).fileName(), QFileInfo(w.target).fileName()});
        text += save.renames.last().first.toUtf8() + '\t' + save.renames.last().second.toUtf8() + '\t' + w.before
                + '\t' + w.after + '\n';
    }
    text += kRecordEnd + '\n';
    const QString recordPath = dir.filePath(kSaveRecord);
    QTemporaryFile record(unfinishedFileTemplate(recordPath));
    errno = 0;
    if (!record.open() || record.write(text) != text.size() || !record.flush() || ::fsync(record.handle()) != 0) {
        const QString why = errno == ENOSPC || errno == EDQUOT ? QStringLiteral("The disk is full.")
                                                                : record.errorString();
        return failed(recordPath, why);
    }
    record.close();
    tell(SaveMoment::RecordWritten);
    std::error_code ec;
    std::filesystem::rename(record.fileName().toStdString(), recordPath.toStdString(), ec);
    if (ec)
        return failed(recordPath, QString::fromStdString(ec.message()));
    record.setAutoRemove(false);
    syncFolder(folder);
    for (Written &w : written)
        w.file->setAutoRemove(false); // the record names it now
    tell(SaveMoment::RecordInPlace);
    return save;
}

FileSetMessage completeSave(const PreparedSave &save)
{
    // Back to back, nothing else between them.
    const QDir dir(save.folder);
    for (const auto &[written, target] : save.renames) {
        std::error_code ec;
        std::filesystem::rename(dir.filePath(written).toStdString(), dir.filePath(target).toStdString(), ec);
        if (ec)
            return {QStringLiteral("Kestrovan"), QString::fromStdString(ec.message()) + QStringLiteral("\r\n\r\n")
                                     + native(dir.filePath(target))};
        tell(SaveMoment::FileRenamed);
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
    // The files of the earlier save that this one leaves where they are, as
    // it does not write them: counted from its record, whichever of its
    // renames were left.
    QStringList kept = earlier.inPlace;
    for (const char *name : kSetFiles)
        if ((files.isEmpty() || files.contains(QLatin1String(name))) && imageToWrite(set, name))
            kept.removeAll(QString::fromLatin1(name));
    const QString stay = kept.size() == 1 ? QStringLiteral(" stays") : QStringLiteral(" stay");

    FileSetMessage failure;
    const auto prepared = prepareSave(set, folder, &failure, files);
    if (prepared)
        failure = completeSave(*prepared);
    if (!failure.isEmpty()) {
        // The completion changed the folder all the same, and its record is
        // gone: this is the last word on it.
        if (!earlier.completed.isEmpty() || !kept.isEmpty() || !earlier.setAside.isEmpty()
            || !earlier.damaged.isEmpty())
            failure.text += QStringLiteral("\r\n\r\n") + kCutOff
                            + (earlier.completed.isEmpty()
                                   ? QStringLiteral(" It was completed before this save failed.")
                                   : QStringLiteral(" It was completed before this save failed: ")
                                         + listText(earlier.completed) + QLatin1Char('.'))
                            + (kept.isEmpty() ? QString()
                                              : QStringLiteral(" Its ") + listText(kept) + stay
                                                    + QStringLiteral(" beside the files of this set once they are "
                                                                     "saved."))
                            + damagedText(earlier.damaged) + setAsideText(earlier.setAside)
                            + QStringLiteral("\r\n\r\n") + native(folder);
        return failure;
    }
    if (notice && (!kept.isEmpty() || !earlier.setAside.isEmpty() || !earlier.damaged.isEmpty()))
        *notice = {QStringLiteral("Kestrovan"),
                   kCutOff + QStringLiteral(" It has now been completed")
                       + (kept.isEmpty() ? QStringLiteral(".")
                                         : QStringLiteral(", and its ") + listText(kept) + stay
                                               + QStringLiteral(" beside the files just saved."))
                       + damagedText(earlier.damaged) + setAsideText(earlier.setAside) + QStringLiteral("\r\n\r\n") + native(folder)};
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
    read.image = readSetFile(completion.readFrom.contains(name) ? QDir(folder).filePath(completion.readFrom[name]) : path,
                             &read.message);
    return read;
}

FileSetMessage saveSatelliteFiles(const SettingsSet &set, const QString &folder, FileSetMessage *notice)
{
    return saveFileSet(set, folder, {QString::fromLatin1(kDvbsFile), QString::fromLatin1(kAntennaFile)}, notice);
}

} // namespace kestrovan
