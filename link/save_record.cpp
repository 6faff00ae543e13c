#include "save_record.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/settings_set.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrovan {

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

const QString kUnfinishedMark = QStringLiteral(".kestrovan-save-");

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

bool isFingerprint(const QByteArray &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(QString::fromLatin1(text)).hasMatch();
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

} // namespace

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

void removeUnfinishedSaveFiles(const QDir &dir)
{
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (isUnfinishedSaveFile(name))
            QFile::remove(dir.filePath(name));
}

namespace {
void (*saveMomentWatcher)(SaveMoment) = nullptr;
} // namespace

void setSaveMomentWatcher(void (*watcher)(SaveMoment)) { saveMomentWatcher = watcher; }

void tellSaveMoment(SaveMoment moment)
{
    if (saveMomentWatcher)
        saveMomentWatcher(moment);
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray fingerprintOf(const ByteImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size())));
    return hash.result().toHex();
}

namespace {

// Whether this user may not read the file, as a permission says: that can
// be put right, unlike a read error of the disk. `openError` is how its
// open failed, where it did.
bool readDenied(const QByteArray &path, int openError = 0)
{
    if (openError == EACCES || openError == EPERM)
        return true;
    if (::access(path.constData(), R_OK) != 0)
        return errno == EACCES || errno == EPERM;
    if (openError != 0)
        return false;
    // Root passes every access check; the file system may still refuse.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == EACCES || errno == EPERM;
    ::close(fd);
    return false;
}

} // namespace

QByteArray fingerprintOfFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return kAbsentFile;
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [&](int error) { return readDenied(name, error) ? kUnreadableFile : kReadFailedFile; };
    // Not held up by a pipe standing there: only a file's bytes are read.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failed(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kReadFailedFile;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return failed(0);
        }
        hash.addData(QByteArrayView(buffer.data(), got));
    }
    ::close(fd);
    return hash.result().toHex();
}

namespace {

const QByteArray kSettledMark = QByteArrayLiteral("settled");
const QByteArray kWhole = QByteArrayLiteral("whole");
const QByteArray kNotWhole = QByteArrayLiteral("not whole");
const QByteArray kRenamedMark = QByteArrayLiteral("renamed");
const QByteArray kRemovedMark = QByteArrayLiteral("removed");

// The states an earlier save's plan is told with: a plan is told of once
// it was carried out, so never with a file that could not be read.
const std::pair<FileState, QByteArray> kStateWords[] = {
    {FileState::InPlace, QByteArrayLiteral("in-place")}, {FileState::SetAside, QByteArrayLiteral("set-aside")},
    {FileState::ToRename, QByteArrayLiteral("to-rename")}, {FileState::Newer, QByteArrayLiteral("newer")},
    {FileState::Damaged, QByteArrayLiteral("damaged")},    {FileState::Lost, QByteArrayLiteral("lost")},
};

QByteArray stateWord(FileState state)
{
    for (const auto &[s, word] : kStateWords)
        if (s == state)
            return word;
    return {};
}

std::optional<FileState> stateOf(const QByteArray &word)
{
    for (const auto &[s, w] : kStateWords)
        if (w == word)
            return s;
    return std::nullopt;
}

// A name a cut-off save's file may have taken beside its target.
bool isCutOffName(const QString &name, const QString &target)
{
    for (int n = 1; n <= kCutOffNames; ++n)
        if (name == cutOffChoice(target, n))
            return true;
    return false;
}

// One file of an earlier save's plan, from the fields of its line.
std::optional<PlannedFile> readPlannedFile(const QList<QByteArray> &fields)
{
    if (fields.size() != 7)
        return std::nullopt;
    const auto state = stateOf(fields[0]);
    PlannedFile f;
    f.rename = {QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2]), fields[3], fields[4]};
    f.aside = QString::fromUtf8(fields[5]);
    const RecordedRename &r = f.rename;
    if (!state || !plausibleRename(r.written, r.target))
        return std::nullopt;
    if (!(r.before.isEmpty() || isFingerprint(r.before) || r.before == kAbsentFile || r.before == kUnreadableFile)
        || !(r.after.isEmpty() || isFingerprint(r.after)))
        return std::nullopt;
    if (!(f.aside.isEmpty() || f.aside == r.written || isCutOffName(f.aside, r.target)))
        return std::nullopt;
    if (!fields[6].isEmpty() && fields[6] != kRenamedMark && fields[6] != kRemovedMark)
        return std::nullopt;
    f.state = *state;
    f.renamed = fields[6] == kRenamedMark;
    f.removed = fields[6] == kRemovedMark;
    return f;
}

} // namespace

QByteArray recordText(const RecordedSave &record)
{
    QByteArray text = kRecordHead + '\n';
    for (const RecordedRename &r : record.renames)
        text += r.written.toUtf8() + '\t' + r.target.toUtf8() + '\t' + r.before + '\t' + r.after + '\n';
    for (const CompletionPlan &plan : record.settled) {
        text += kSettledMark + '\t' + (plan.whole ? kWhole : kNotWhole) + '\n';
        for (const PlannedFile &f : plan.files)
            text += stateWord(f.state) + '\t' + f.rename.written.toUtf8() + '\t' + f.rename.target.toUtf8() + '\t'
                    + f.rename.before + '\t' + f.rename.after + '\t' + f.aside.toUtf8() + '\t'
                    + (f.renamed ? kRenamedMark : f.removed ? kRemovedMark : QByteArray()) + '\n';
    }
    return text + kRecordEnd + '\n';
}

std::optional<RecordedSave> readRecord(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    // The head, one line per rename, the earlier saves, the end mark and
    // the final line end.
    if (lines.size() < 3 || lines.first() != kRecordHead || lines[lines.size() - 2] != kRecordEnd
        || !lines.last().isEmpty())
        return std::nullopt;
    RecordedSave record;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.first() == kSettledMark) {
            if (fields.size() != 2 || (fields[1] != kWhole && fields[1] != kNotWhole)
                || record.settled.size() == kSettledSavesKept)
                return std::nullopt;
            CompletionPlan plan;
            plan.whole = fields[1] == kWhole;
            record.settled.append(plan);
            continue;
        }
        if (!record.settled.isEmpty()) {
            // What an earlier save left comes after the renames.
            const auto file = readPlannedFile(fields);
            if (!file)
                return std::nullopt;
            record.settled.last().files.append(*file);
            continue;
        }
        if (fields.size() != 2 && fields.size() != 4)
            return std::nullopt;
        RecordedRename rename{fields[0].isEmpty() ? QString() : QString::fromUtf8(fields[0]),
                              QString::fromUtf8(fields[1]), {}, {}};
        if (!plausibleRename(rename.written, rename.target))
            return std::nullopt;
        if (fields.size() == 4) {
            rename.before = fields[2];
            rename.after = fields[3];
            if (!(isFingerprint(rename.before) || rename.before == kAbsentFile || rename.before == kUnreadableFile)
                || !isFingerprint(rename.after))
                return std::nullopt;
        }
        record.renames.append(rename);
    }
    return record;
}

QStringList CompletionPlan::targets(FileState state) const
{
    QStringList names;
    for (const PlannedFile &f : files)
        if (f.state == state)
            names << f.rename.target;
    return names;
}

namespace {

Holding holdingOf(const PlannedFile &f, const QByteArray &target, const QByteArray &thisSave)
{
    const RecordedRename &r = f.rename;
    if (target == kAbsentFile)
        return Holding::Nothing;
    // What cannot be read (a folder standing there) is nothing anyone wrote.
    if (target == kUnreadableFile || target == kReadFailedFile)
        return Holding::Other;
    if (!thisSave.isEmpty() && target == thisSave)
        return Holding::ThisSave;
    const bool before = !r.before.isEmpty() && target == r.before;
    const bool after = !r.after.isEmpty() && target == r.after;
    // Where the save wrote what was there, the file is either: it is that
    // save's where that save put it in place.
    if (after && (!before || f.state == FileState::InPlace || f.renamed))
        return Holding::CutOffSave;
    return before ? Holding::Before : Holding::Other;
}

// What the folder holds, by name.
FolderLook lookAt(const QString &folder)
{
    return [dir = QDir(folder)](const QString &name) { return fingerprintOfFile(dir.filePath(name)); };
}

} // namespace

CompletionPlan planCompletion(const QList<RecordedRename> &renames, const FolderLook &look)
{
    CompletionPlan plan;
    for (const RecordedRename &r : renames) {
        PlannedFile f{r, FileState::ToRename, {}, false, false, Holding::Nothing};
        const QByteArray written = look(r.written);
        const QByteArray target = look(r.target);
        if (written == kAbsentFile) {
            // Renamed before the save was cut off, where its target holds
            // its bytes; where a completion before this one set it aside,
            // under a name of its own. Where neither holds them, it is lost.
            if (r.after.isEmpty() || target == r.after) {
                f.state = FileState::InPlace;
            } else {
                f.state = FileState::Lost;
                for (int n = 1; n <= kCutOffNames; ++n) {
                    const QString name = cutOffChoice(r.target, n);
                    const QByteArray aside = look(name);
                    if (aside == kAbsentFile)
                        break;
                    if (aside == kUnreadableFile) {
                        // It may be the save's file: nothing is decided
                        // without it, and its permission can be put right.
                        f.state = FileState::Unreadable;
                        f.aside = name;
                        break;
                    }
                    // One the disk cannot read back holds no bytes anyone
                    // can tell: where no other holds the save's, it is lost.
                    if (aside == r.after) {
                        // Where the file it kept its name for is gone,
                        // nothing stands in its way any more.
                        f.state = target == kAbsentFile ? FileState::ToRename : FileState::SetAside;
                        f.aside = name;
                        break;
                    }
                }
            }
        } else if (!r.after.isEmpty() && written == kUnreadableFile) {
            // Another user's file: whole or not, nobody here can tell until
            // it is made readable.
            f.state = FileState::Unreadable;
        } else if (!r.after.isEmpty() && written != r.after) {
            // Cut short or changed: a disk that dropped its flush at a
            // power cut, a copy of the folder taken while the save ran; or
            // a file the disk cannot read back (a bad block), which nobody
            // can put right: it did not reach the disk whole either.
            f.state = FileState::Damaged;
        } else if (!r.before.isEmpty() && r.before != kUnreadableFile && target != r.before
                   && target != kAbsentFile) {
            // Files that could not be read as the save began noted nothing
            // to compare with, and a target that is gone is not newer than
            // the save: nothing would be replaced.
            f.state = FileState::Newer;
        }
        f.holding = holdingOf(f, target, {});
        plan.files.append(f);
    }
    return plan;
}

void measureHoldings(CompletionPlan &plan, const FolderLook &look, const QMap<QString, QByteArray> &thisSave)
{
    for (PlannedFile &f : plan.files)
        f.holding = holdingOf(f, look(f.rename.target), thisSave.value(f.rename.target));
}

QMap<Holding, QStringList> holdings(const CompletionPlan &plan, const QStringList &leaving)
{
    QMap<Holding, QStringList> held;
    for (const PlannedFile &f : plan.files)
        if (!leaving.contains(f.rename.target))
            held[f.holding] << f.rename.target;
    return held;
}

void decideCompletion(CompletionPlan &plan)
{
    plan.whole = !plan.anyIn(FileState::Damaged) && !plan.anyIn(FileState::Lost);
}

namespace {

// A file of a plan that holds its save's file, put in place by the
// completion or before the save was cut off.
bool putInPlace(const PlannedFile &f) { return f.renamed || f.state == FileState::InPlace; }

// A file of a completed plan that lies under a name of its own, rather
// than being read from there in the set's place.
bool liesAside(const CompletionPlan &plan, const PlannedFile &f)
{
    return !f.aside.isEmpty() && !f.renamed && !(plan.whole && f.state == FileState::ToRename);
}

QStringList inPlaceOf(const CompletionPlan &plan)
{
    QStringList names;
    for (const PlannedFile &f : plan.files)
        if (putInPlace(f))
            names << f.rename.target;
    return names;
}

// The files of its save a plan leaves in place, with the fingerprint of
// each, where the record noted it.
QMap<QString, QByteArray> filesInPlace(const CompletionPlan &plan)
{
    QMap<QString, QByteArray> files;
    for (const PlannedFile &f : plan.files)
        if (putInPlace(f) && !f.rename.after.isEmpty())
            files.insert(f.rename.target, f.rename.after);
    return files;
}

} // namespace

QStringList SaveCompletion::completed() const
{
    QStringList names;
    for (const PlannedFile &f : plan.files)
        if (f.renamed)
            names << f.rename.target;
    return names;
}

QStringList SaveCompletion::inPlace() const { return inPlaceOf(plan); }

QList<QPair<QString, QString>> SaveCompletion::setAside() const
{
    QList<QPair<QString, QString>> aside;
    for (const PlannedFile &f : plan.files)
        if (liesAside(plan, f))
            aside.append({f.rename.target, f.aside});
    return aside;
}

QMap<QString, QString> SaveCompletion::readFrom() const
{
    QMap<QString, QString> from;
    if (plan.whole && !unwritable.isEmpty())
        for (const PlannedFile &f : plan.files)
            if (f.state == FileState::ToRename && !f.renamed)
                from.insert(f.rename.target, f.aside.isEmpty() ? f.rename.written : f.aside);
    return from;
}

QList<CompletionPlan> SaveCompletion::toTell() const
{
    if (!found)
        return {};
    QList<CompletionPlan> plans{plan};
    plans += settled;
    if (plans.size() > kSettledSavesKept)
        plans.resize(kSettledSavesKept);
    return plans;
}

void SaveCompletion::removeKeptRecord(const QString &folder) const
{
    if (!recordKept)
        return;
    // What the completion removed goes before its record.
    syncFolder(folder);
    QFile::remove(QDir(folder).filePath(kSaveRecord));
}

namespace {

// The first sentence of everything told about a save that was cut off.
const QString kCutOff =
    QStringLiteral("The last save into this folder was cut off before all its files were in place.");

// The words of what is told of a cut-off save once a save after it has
// settled it: the last save into the folder, settled by the save that
// tells it, or one before it that the record of the last one tells of.
struct Words {
    QString lead;        // the first sentence
    QString completed;   // that it was completed, before the files that stay
    QString besideSaved; // where its files stay: beside the settling save's
    QString settlers;    // the settling save's file, in the set-aside sentences
};
const Words kLastSave{kCutOff, QStringLiteral(" It has now been completed"),
                      QStringLiteral(" beside the files just saved."), QStringLiteral("this save's ")};
const Words kEarlierSave{
    QStringLiteral("An earlier save into this folder was cut off before all its files were in place."),
    QStringLiteral(" The save after it completed it"), QStringLiteral(" beside the files saved after it."),
    QStringLiteral("the later save's ")};

QString listText(const QStringList &names) { return names.join(QStringLiteral(", ")); }

QString where(const QString &folder) { return QStringLiteral("\r\n\r\n") + native(folder); }

// One sentence per file of a cut-off save that lies under a name of its
// own, by what the file of the set beside it holds.
QString setAsideText(const CompletionPlan &plan, const QString &settlers = kLastSave.settlers)
{
    QString text;
    for (const PlannedFile &f : plan.files) {
        if (!liesAside(plan, f))
            continue;
        const QString &target = f.rename.target;
        const QString named = QStringLiteral(" That save's ") + target;
        const QString now = QStringLiteral(": it is now ") + f.aside;
        if (f.holding == Holding::Other || f.holding == Holding::CutOffSave)
            text += named + QStringLiteral(" did not replace the one there, which changed after that save began") + now
                    + QLatin1Char('.');
        else
            text += named + QStringLiteral(" did not take its name") + now
                    + (f.holding == Holding::Nothing  ? QStringLiteral(", and the folder holds no ") + target
                       : f.holding == Holding::Before ? QString(QStringLiteral(", beside the ") + target
                                                                + QStringLiteral(" from before it"))
                                                      : QStringLiteral(", beside ") + settlers + target)
                    + QLatin1Char('.');
    }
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

// What was put in place before a completion stopped, where anything was.
QString inPlaceBeforeText(const QStringList &completed)
{
    return completed.isEmpty() ? QString()
                               : QStringLiteral(" Before that, it put in place: ") + listText(completed)
                                     + QLatin1Char('.');
}

// Why a save was not completed: its files not yet in place that did not
// reach the disk whole or are gone.
QString notCompletedText(const CompletionPlan &plan)
{
    QStringList why;
    if (const QStringList damaged = plan.targets(FileState::Damaged); !damaged.isEmpty())
        why << QStringLiteral("its ") + listText(damaged) + QStringLiteral(" did not reach the disk whole");
    if (const QStringList lost = plan.targets(FileState::Lost); !lost.isEmpty())
        why << QStringLiteral("its ") + listText(lost)
                   + (lost.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are"))
                   + QStringLiteral(" no longer in the folder");
    return QStringLiteral(" It could not be completed: ") + why.join(QStringLiteral(", and ")) + QLatin1Char('.');
}

// Files named by what the folder holds of each, `saved` naming the cut-off
// save's own; the files it holds none of where `nothing` is given.
QString holdingsText(const QMap<Holding, QStringList> &held, const QString &saved, bool nothing)
{
    QStringList parts;
    if (const QStringList names = held.value(Holding::CutOffSave); !names.isEmpty())
        parts << saved + listText(names);
    if (const QStringList names = held.value(Holding::ThisSave); !names.isEmpty())
        parts << QStringLiteral("this save's ") + listText(names);
    if (const QStringList names = held.value(Holding::Other); !names.isEmpty())
        parts << QStringLiteral("the ") + listText(names) + QStringLiteral(" put there after that save began");
    if (const QStringList names = held.value(Holding::Before); !names.isEmpty())
        parts << QStringLiteral("the ") + listText(names) + QStringLiteral(" from before it");
    if (const QStringList names = held.value(Holding::Nothing); nothing && !names.isEmpty())
        parts << QStringLiteral("no ") + listText(names);
    return parts.join(QStringLiteral(", and "));
}

// "files of two saves, " where the holdings name that many.
QString savesText(const QMap<Holding, QStringList> &held)
{
    int saves = 0;
    for (const Holding h : {Holding::CutOffSave, Holding::ThisSave, Holding::Other, Holding::Before})
        saves += held.value(h).isEmpty() ? 0 : 1;
    return saves == 2   ? QStringLiteral("files of two saves, ")
           : saves == 3 ? QStringLiteral("files of three saves, ")
                        : QString();
}

// What a save that was not completed had written beside the set and not put
// in place, now removed.
QString removedText(const CompletionPlan &plan)
{
    QStringList written;
    for (const PlannedFile &f : plan.files)
        if (f.removed)
            written << f.rename.target;
    return written.isEmpty() ? QString()
                             : QStringLiteral(" What it had written for its ") + listText(written)
                                   + QStringLiteral(" was removed.");
}

// What the folder holds of the files a save that was not completed names.
QString notCompletedHoldsText(const CompletionPlan &plan)
{
    const QMap<Holding, QStringList> held = holdings(plan);
    const QStringList saved = held.value(Holding::CutOffSave);
    if (saved.isEmpty()) {
        // Each file as it was when that save began, or a mix.
        bool asBefore = true;
        for (const PlannedFile &f : plan.files)
            asBefore = asBefore
                       && (f.holding == Holding::Before
                           || (f.holding == Holding::Nothing && f.rename.before == kAbsentFile));
        if (asBefore)
            return QStringLiteral(" None of its files was put in place: the set from before that save stays.");
        return QStringLiteral(" None of its files is in place: the folder holds ")
               + holdingsText(held, QStringLiteral("that save's "), true) + QLatin1Char('.');
    }
    bool replaced = false;
    for (const PlannedFile &f : plan.files)
        replaced = replaced
                   || (f.holding == Holding::CutOffSave && f.rename.before != kAbsentFile
                       && f.rename.before != kUnreadableFile);
    return QStringLiteral(" Before it was cut off, it had put its ") + listText(saved) + QStringLiteral(" in place")
           + (!replaced ? QString()
              : saved.size() == 1 ? QStringLiteral(", and the file it replaced is gone")
                                  : QStringLiteral(", and the files they replaced are gone"))
           + QStringLiteral(": the folder now holds ") + savesText(held)
           + holdingsText(held, QStringLiteral("that save's "), true) + QLatin1Char('.');
}

// Where a completed save's set is not that save's whole set (a file of it
// set aside beside another), what the folder holds of each file of it, so
// that its files in place are named too; nothing where every file is named
// otherwise, or the record noted nothing to tell them by.
QString mixedSetText(const CompletionPlan &plan)
{
    bool mixed = false, unnamed = false;
    for (const PlannedFile &f : plan.files) {
        if (f.rename.after.isEmpty())
            return {};
        mixed = mixed || f.holding != Holding::CutOffSave;
        unnamed = unnamed || (!f.renamed && !liesAside(plan, f));
    }
    if (!mixed || !unnamed)
        return {};
    const QMap<Holding, QStringList> held = holdings(plan);
    return QStringLiteral(" The folder now holds ") + savesText(held)
           + holdingsText(held, QStringLiteral("that save's "), true) + QLatin1Char('.');
}

QStringList without(QStringList names, const QStringList &left)
{
    for (const QString &name : left)
        names.removeAll(name);
    return names;
}

// What is told of a cut-off save once a save after it has settled it and
// put `leaving` in place: what the folder holds of the files that save
// leaves (`now` measured with them), by `words`; empty where a completed
// save leaves nothing to tell.
QString settledText(const CompletionPlan &now, const QStringList &leaving, const Words &words)
{
    if (!now.whole) {
        // The files of the set the later save left, by what each holds now.
        const QMap<Holding, QStringList> held = holdings(now, leaving);
        QString stay = holdingsText(held, QStringLiteral("its "), false);
        if (!stay.isEmpty()) {
            stay[0] = stay[0].toUpper();
            const qsizetype staying = held.value(Holding::CutOffSave).size() + held.value(Holding::ThisSave).size()
                                      + held.value(Holding::Other).size() + held.value(Holding::Before).size();
            stay = QLatin1Char(' ') + stay + (staying == 1 ? QStringLiteral(" stays") : QStringLiteral(" stay"))
                   + words.besideSaved;
        }
        if (const QStringList none = held.value(Holding::Nothing); !none.isEmpty())
            stay += QStringLiteral(" There is no ") + listText(none) + words.besideSaved;
        return words.lead + notCompletedText(now) + removedText(now) + stay + setAsideText(now, words.settlers);
    }
    // Its files in place that still hold what it wrote (a record of an
    // earlier version noted nothing to tell them by).
    QStringList kept;
    for (const PlannedFile &f : now.files)
        if (putInPlace(f) && !leaving.contains(f.rename.target)
            && (f.holding == Holding::CutOffSave || f.rename.after.isEmpty()))
            kept << f.rename.target;
    const QString aside = setAsideText(now, words.settlers);
    if (kept.isEmpty() && aside.isEmpty())
        return {};
    const QString stay = kept.size() == 1 ? QStringLiteral(" stays") : QStringLiteral(" stay");
    return words.lead + words.completed
           + (kept.isEmpty() ? QStringLiteral(".")
                             : QStringLiteral(", and its ") + listText(kept) + stay + words.besideSaved)
           + aside;
}

// What the saves before a settled one that its record told of left, each
// by what the folder holds of its files now (as `look` sees them), newest
// first, a paragraph each; `settler` names the files the save that settled
// the newest put in place.
QString earlierSavesText(const QList<CompletionPlan> &settled, QMap<QString, QByteArray> settler,
                         const FolderLook &look)
{
    QString text;
    for (const CompletionPlan &plan : settled) {
        CompletionPlan now = plan;
        measureHoldings(now, look, settler);
        if (const QString told = settledText(now, settler.keys(), kEarlierSave); !told.isEmpty())
            text += QStringLiteral("\r\n\r\n") + told;
        settler = filesInPlace(plan);
    }
    return text;
}

// Paragraphs joined, where there are any, and the folder after them.
FileSetMessage noticeOf(const QString &text, const QString &folder)
{
    if (text.isEmpty())
        return {};
    const QString trimmed = text.startsWith(QStringLiteral("\r\n\r\n")) ? text.mid(4) : text;
    return {QStringLiteral("Kestrovan"), trimmed + where(folder)};
}

} // namespace

FileSetMessage SaveCompletion::noticeAfterSave(const QMap<QString, QByteArray> &saved, const QString &folder) const
{
    CompletionPlan now = plan;
    measureHoldings(now, lookAt(folder), saved);
    return noticeOf(settledText(now, saved.keys(), kLastSave)
                        + earlierSavesText(settled, filesInPlace(plan), lookAt(folder)),
                    folder);
}

QString SaveCompletion::afterFailedSave(const QStringList &writing, const QMap<QString, QByteArray> &putInPlace,
                                        const QString &folder) const
{
    if (!found)
        return {};
    CompletionPlan now = plan;
    measureHoldings(now, lookAt(folder), putInPlace);
    QString text;
    if (!plan.whole) {
        text = kCutOff + notCompletedText(now) + notCompletedHoldsText(now) + removedText(now) + setAsideText(now);
    } else {
        const QStringList kept = without(inPlace(), writing);
        const QStringList done = completed();
        if (!done.isEmpty() || !kept.isEmpty() || !setAside().isEmpty()) {
            const QString stay = kept.size() == 1 ? QStringLiteral(" stays") : QStringLiteral(" stay");
            text = kCutOff
                   + (done.isEmpty() ? QStringLiteral(" It was completed before this save failed.")
                                     : QStringLiteral(" It was completed before this save failed: ") + listText(done)
                                           + QLatin1Char('.'))
                   + (kept.isEmpty() ? QString()
                                     : QStringLiteral(" Its ") + listText(kept) + stay
                                           + QStringLiteral(" beside the files of this set once they are saved."))
                   + setAsideText(now);
        }
    }
    const FileSetMessage told = noticeOf(text + earlierSavesText(settled, filesInPlace(plan), lookAt(folder)), folder);
    return told.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + told.text;
}

SaveCompletion completeHeldInterruptedSave(const QString &folder, Completer completer)
{
    const QDir dir(folder);
    const QString recordPath = dir.filePath(kSaveRecord);
    if (!QFileInfo(recordPath).isFile()) {
        removeUnfinishedSaveFiles(dir);
        return {};
    }
    SaveCompletion done;
    done.found = true;
    // The way out names what stands in the way (`remedy`), and it works:
    // with that out of the way, the folder opens, takes a save or a
    // receive, and loses nothing. Where the record does not read as one,
    // the way is to remove it. In a folder that cannot be written nothing
    // can be removed: the open goes to a copy of the folder, the save and
    // the receive go elsewhere. `unwritable` tells whether the folder took
    // no change, where that is known or does not matter.
    auto failed = [&](const QString &why, const QString &remedy, std::optional<bool> known = std::nullopt) {
        const bool unwritable = known.value_or(::access(QFile::encodeName(folder).constData(), W_OK) != 0);
        QString nothingDone;
        switch (completer) {
        case Completer::Open:
            nothingDone = unwritable ? QStringLiteral("The folder cannot be written. Nothing was opened; copy the "
                                                      "folder into one that can be written, remove ")
                                           + kSaveRecord + QStringLiteral(" from the copy, then open the copy.")
                                     : QStringLiteral("Nothing was opened; ") + remedy
                                           + QStringLiteral(", then open it again.");
            break;
        case Completer::Save:
            nothingDone = unwritable ? QStringLiteral("The folder cannot be written. Nothing was saved; save into "
                                                      "a folder that can be written.")
                                     : QStringLiteral("Nothing was saved; ") + remedy
                                           + QStringLiteral(", then save into it again.");
            break;
        case Completer::Receive:
            nothingDone = unwritable ? QStringLiteral("The folder cannot be written. Nothing was received; make "
                                                      "it writable, then receive the files again.")
                                     : QStringLiteral("Nothing was received; ") + remedy
                                           + QStringLiteral(", then receive the files again.");
            break;
        }
        SaveCompletion failure;
        failure.failure = {QStringLiteral("Kestrovan"),
                           QStringLiteral("The last save into this folder was cut off, and it cannot be completed: ")
                               + why + inPlaceBeforeText(done.completed())
                               + QStringLiteral("\r\n\r\nThe folder may hold files of two sets. ") + nothingDone
                               + where(folder)};
        failure.found = true;
        return failure;
    };
    const QString removeRecord = QStringLiteral("remove ") + kSaveRecord + QStringLiteral(" from the folder");
    // Where the record is readable, it stays: the next open completes
    // what it names.
    const QString putRight = QStringLiteral("put that right");
    // The record, or a file of the save, that this user may not read (the
    // save was another user's): the record stays, since whoever can read
    // it completes the save, and removed it would leave the save's files to
    // be removed as leftovers. Where reading failed for another cause, the
    // way out is `otherwise`.
    const auto cannotRead = [&](const QString &name, const QString &why, const QString &otherwise) {
        const bool permission = readDenied(QFile::encodeName(dir.filePath(name)));
        return failed(why + QStringLiteral(" (") + name + QStringLiteral(")."),
                      permission ? QStringLiteral("make ") + name + QStringLiteral(" readable to this user")
                                 : otherwise,
                      false);
    };
    // A record the disk cannot read back tells nothing anyone can read: it
    // is one to remove, as a record that does not read as one.
    const QString recordUnread = QStringLiteral("its record cannot be read: ");
    QFile record(recordPath);
    if (!record.open(QIODevice::ReadOnly))
        return cannotRead(kSaveRecord, recordUnread + record.errorString(), removeRecord);
    // A record names three renames and what a few saves before it left;
    // anything much larger is not one.
    constexpr qint64 kMaxRecordBytes = 64 * 1024;
    const QByteArray text = record.read(kMaxRecordBytes + 1);
    if (record.error() != QFileDevice::NoError)
        return cannotRead(kSaveRecord, recordUnread + record.errorString(), removeRecord);
    const bool tooLarge = record.size() > kMaxRecordBytes;
    record.close();
    const auto recorded = tooLarge ? std::nullopt : readRecord(text);
    if (!recorded)
        return failed(QStringLiteral("its record is not readable."), removeRecord);

    done.plan = planCompletion(recorded->renames, lookAt(folder));
    done.settled = recorded->settled;
    for (const PlannedFile &f : done.plan.files) {
        if (f.state != FileState::Unreadable)
            continue;
        const QString name = f.aside.isEmpty() ? f.rename.written : f.aside;
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
        return cannotRead(name,
                          QStringLiteral("its ") + f.rename.target + QStringLiteral(" cannot be read: ")
                              + file.errorString(),
                          putRight);
    }
    decideCompletion(done.plan);

    // Why the folder took no change; once it is known, nothing more is
    // changed, and each file shows as the plan would leave it.
    QString unwritableWhy;
    const auto changed = [&](const std::error_code &ec, const QString &name) {
        if (!ec)
            return QString();
        const QString why = QString::fromStdString(ec.message()) + QStringLiteral(" (") + name + QStringLiteral(").");
        if (ec.value() == EROFS || ec.value() == EACCES || ec.value() == EPERM) {
            unwritableWhy = why;
            done.unwritable = QString::fromStdString(ec.message());
        }
        return why;
    };
    const auto rename = [&](const QString &from, const QString &to) {
        std::error_code ec;
        std::filesystem::rename(dir.filePath(from).toStdString(), dir.filePath(to).toStdString(), ec);
        return changed(ec, to);
    };
    // A rename refused where the folder can be written: a folder standing
    // where the file goes is named, as removing it lets the next open
    // complete the save.
    const auto refused = [&](const QString &why, const QString &to) {
        return failed(why, QFileInfo(dir.filePath(to)).isDir()
                               ? QStringLiteral("remove the folder ") + to
                                     + QStringLiteral(", which stands where that save's file goes")
                               : putRight);
    };
    if (done.plan.whole) {
        for (PlannedFile &f : done.plan.files) {
            if (!done.unwritable.isEmpty())
                break;
            QString why;
            if (f.state == FileState::Newer) {
                // Newer than the save: it keeps its name, and the save's
                // file takes one of its own.
                const QString name = cutOffName(dir, f.rename.target);
                if (name.isEmpty())
                    return failed(QStringLiteral("there is no free name for its ") + f.rename.target
                                      + QStringLiteral(", which may not replace the one there."),
                                  QStringLiteral("move the files ") + cutOffChoice(f.rename.target, 1)
                                      + QStringLiteral(" to ") + cutOffChoice(f.rename.target, kCutOffNames)
                                      + QStringLiteral(" out of the folder"));
                why = rename(f.rename.written, name);
                if (why.isEmpty()) {
                    f.aside = name;
                    tellSaveMoment(SaveMoment::CutOffFileRenamed);
                } else if (done.unwritable.isEmpty()) {
                    return refused(why, name);
                }
            } else if (f.state == FileState::ToRename) {
                why = rename(f.aside.isEmpty() ? f.rename.written : f.aside, f.rename.target);
                if (why.isEmpty()) {
                    f.renamed = true;
                    f.aside.clear();
                    tellSaveMoment(SaveMoment::CutOffFileRenamed);
                } else if (done.unwritable.isEmpty()) {
                    return refused(why, f.rename.target);
                }
            }
        }
        // Where nothing more can be renamed, a newer file's save file keeps
        // the name it has.
        if (!done.unwritable.isEmpty())
            for (PlannedFile &f : done.plan.files)
                if (f.state == FileState::Newer && f.aside.isEmpty())
                    f.aside = f.rename.written;
    } else {
        // None of the rest goes in place: the files the save wrote go, and
        // its record last, so that an open killed on the way finds the
        // record and plans again from what is left.
        for (PlannedFile &f : done.plan.files) {
            const bool written = f.state == FileState::Newer || f.state == FileState::Damaged
                                 || (f.state == FileState::ToRename && f.aside.isEmpty());
            if (!written)
                continue;
            std::error_code ec;
            std::filesystem::remove(dir.filePath(f.rename.written).toStdString(), ec);
            if (const QString why = changed(ec, f.rename.written); !why.isEmpty()) {
                if (!done.unwritable.isEmpty())
                    break;
                return failed(why, putRight);
            }
            f.removed = true;
            tellSaveMoment(SaveMoment::CutOffFileRemoved);
        }
        // A save keeps the record until its own takes its place.
        if (done.unwritable.isEmpty() && completer != Completer::Save) {
            syncFolder(folder);
            std::error_code ec;
            std::filesystem::remove(recordPath.toStdString(), ec);
            if (const QString why = changed(ec, kSaveRecord); !why.isEmpty() && done.unwritable.isEmpty())
                return failed(why, putRight);
        }
    }
    // A save keeps the record, so it may have changed nothing: a folder
    // that takes no change fails it here all the same.
    if (completer == Completer::Save && done.unwritable.isEmpty()
        && ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        changed(std::error_code(errno, std::generic_category()), kSaveRecord);
    // Everything told is worded from what the folder holds now.
    measureHoldings(done.plan, lookAt(folder));

    if (!done.unwritable.isEmpty()) {
        if (completer != Completer::Open)
            return failed(unwritableWhy, putRight, true);
        // The record stays: an open where the folder can be written
        // completes it.
        const QString cannot = QStringLiteral(" The folder cannot be written (") + done.unwritable + QLatin1Char(')');
        QString text = kCutOff;
        if (done.plan.whole)
            text += cannot
                    + QStringLiteral(", so it could not be put in order: what shows is the set that save leaves, "
                                     "read from its files as they lie")
                    + readFromText(done.readFrom()) + QLatin1Char('.') + inPlaceBeforeText(done.completed())
                    + setAsideText(done.plan)
                    + QStringLiteral(" To keep it, save it into a folder that can be written.");
        else
            text += notCompletedText(done.plan) + notCompletedHoldsText(done.plan) + removedText(done.plan) + cannot
                    + QStringLiteral(", so what that save left beside the set stays there for now: what shows is "
                                     "read from the files of the set as they lie.")
                    + setAsideText(done.plan);
        // What the saves before it left, beside the files shown: those of
        // this save in place, or read from where they lie.
        const QMap<QString, QString> from = done.readFrom();
        QMap<QString, QByteArray> shown = filesInPlace(done.plan);
        for (const PlannedFile &f : done.plan.files)
            if (from.contains(f.rename.target) && !f.rename.after.isEmpty())
                shown.insert(f.rename.target, f.rename.after);
        const FolderLook asShown = [dir, from](const QString &name) {
            return fingerprintOfFile(dir.filePath(from.value(name, name)));
        };
        done.notice = noticeOf(text + earlierSavesText(done.settled, shown, asShown), folder);
        return done;
    }
    if (done.plan.whole) {
        syncFolder(folder);
        // A save keeps the record until its own takes its place.
        if (completer != Completer::Save)
            QFile::remove(recordPath);
    }
    done.recordKept = completer == Completer::Save;
    // What the record named is in place, or is gone with it; what is left
    // was never named by a record that reached the disk.
    removeUnfinishedSaveFiles(dir);
    QString told;
    if (!done.plan.whole)
        told = kCutOff + notCompletedText(done.plan) + notCompletedHoldsText(done.plan) + removedText(done.plan)
               + setAsideText(done.plan);
    else if (!done.completed().isEmpty() || !done.setAside().isEmpty())
        told = kCutOff
               + (done.completed().isEmpty() ? QString()
                                             : QStringLiteral(" It has now been completed: ")
                                                   + listText(done.completed()) + QLatin1Char('.'))
               + mixedSetText(done.plan) + setAsideText(done.plan);
    done.notice = noticeOf(told + earlierSavesText(done.settled, filesInPlace(done.plan), lookAt(folder)), folder);
    return done;
}

} // namespace kestrovan
