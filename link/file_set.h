// Opening a receiver file set from a folder and saving it into one.
#pragma once

#include "core/settings_set.h"
#include "file_set_message.h"
#include "save_record.h"

#include <QFileDevice>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace kestrovan {

struct OpenResult {
    std::optional<SettingsSet> set; // a whole, parsed set, or nothing
    FileSetMessage message;
    // Told before the set shows: a save into the folder that was cut off
    // was completed first.
    FileSetMessage notice;
};

// A folder held alone, for as long as the hold lives, so that two copies
// of the program never meet in one folder. A save and an open hold their
// folder so while they run (a save never renames among the renames of
// another, and an open never reads, completes or removes the files of a
// save that is running); a send and a receive hold the tmp folder from
// their first write into it to their last upload or load, so that neither
// ever takes another's file for its own. Holds conflict whether they are
// taken by two processes or by one, and end with their process, so a
// killed save holds nothing. Whoever finds the folder held waits for it up
// to the wait limit, then gives up and says what holds it.
class FolderHold {
public:
    // What holds a folder: a save or an open, or a send or a receive.
    enum class Holder { FileSet, Link };
    // Waits for the folder up to the wait limit.
    explicit FolderHold(const QString &folder, Holder holder = Holder::FileSet);
    // Takes the folder only if no one holds it now.
    static std::unique_ptr<FolderHold> attempt(const QString &folder, Holder holder);
    ~FolderHold();
    FolderHold(const FolderHold &) = delete;
    FolderHold &operator=(const FolderHold &) = delete;

    // Someone else held the folder (past the wait limit): this holds nothing.
    bool busy() const { return busy_; }
    // What held it then.
    Holder heldBy() const { return heldBy_; }
    // Whether this is a hold on that folder.
    bool holds(const QString &folder) const;

private:
    FolderHold(const QString &folder, Holder holder, bool wait);

    QString folder_;
    int fd_ = -1;
    bool busy_ = false;
    Holder heldBy_ = Holder::FileSet;
};

// Reads all_channel.dat, DVBS.dat and antenna_list.dat from a folder (each
// when present) and parses them. Without all_channel.dat, or when any file
// is empty, unreadable or refused, nothing is returned but the message.
// A save into the folder that was cut off while it renamed its files is
// completed first (see saveFileSet); while a save into the folder is
// running, nothing is opened and the message says so (see
// completeInterruptedSave). Where the folder cannot be written, the set
// that save leaves is read from its files as they lie, and the notice says
// so.
OpenResult openFileSet(const QString &folder);
// The same for the named files of a folder only (the others count as
// absent), as after a receive; `held` is the caller's own hold on the
// folder, where it has one.
OpenResult openFileSet(const QString &folder, const QStringList &files, const FolderHold *held = nullptr);

// A save whose files are all written beside their targets and on the disk,
// with the record of the renames still to make.
struct PreparedSave {
    QString folder;
    QList<QPair<QString, QString>> renames; // written file, target; names in the folder
};

// Writes every file of the set that was loaded beside its target and onto
// the disk, then the record of the renames; nothing is renamed yet. Each
// file is written under its target's name followed by ".kestrovan-save-"
// and six random letters or digits, and so is the record before it is renamed into
// place; no other file of the folder is ever named so. A failure leaves
// every target as it was and removes what was written. Only the named
// files are written when `files` names any. The record tells what
// `settled` holds, the cut-off saves before this one that it settled (see
// SaveCompletion::toTell), and is readable by whoever can read every file
// it names.
std::optional<PreparedSave> prepareSave(const SettingsSet &set, const QString &folder, FileSetMessage *failure,
                                        const QStringList &files = {}, const QList<CompletionPlan> &settled = {});
// Makes the renames of a prepared save back to back, then removes the
// record; `renamed` (when given) names the targets it put in place, up to
// a failure.
FileSetMessage completeSave(const PreparedSave &save, QStringList *renamed = nullptr);

// How long whoever finds a folder held (see FolderHold) waits for it; a
// few seconds unless a test sets it.
void setFolderWaitLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds folderWaitLimit();

// Writes every file of the set that was loaded into the folder:
// prepareSave, then completeSave, holding the folder alone meanwhile. While
// another save into the folder (or an open of it) holds it past the wait
// limit, nothing is written and the message says so. A save into the
// folder that was cut off is completed first, as an open completes it, so
// that its record is never written over while its files are unnamed; where
// it cannot be completed, nothing is written and the message says why.
// That save's record stays until this save's own takes its place, and the
// own one tells what that save left (and what the saves before it that
// its record told of left), so that the next open tells it wherever this
// save is cut off. `notice` (when given) then names the files of that
// earlier save which this one leaves in place, as it does not write them
// (counted from the earlier save's record), and any of its files set aside
// under a name of their own; where that save could not be completed (a
// file of it damaged or gone), it says so, and what the folder holds of
// each file this one leaves. A failure after such a completion says the
// same, looked at as it fails (a file this save renamed over its target is
// told as its own, and no other), and then removes the earlier record
// where its own is not in place. Killed at any moment, it leaves the folder
// with the old set, the new one, or a record from which the next open
// finishes the renames or tells what the folder holds; what it wrote and
// did not rename the next open removes. Returns the message of a failure,
// or an empty message.
FileSetMessage saveFileSet(const SettingsSet &set, const QString &folder, const QStringList &files = {},
                           FileSetMessage *notice = nullptr);

// Finishes a save into the folder that was cut off while it renamed its
// files, when the folder holds its record (completeHeldInterruptedSave in
// save_record.h), holding the folder alone meanwhile. While a save into
// the folder (another Kestrovan saving into it right now) holds it past
// the wait limit, it completes and removes nothing, and `failure` says
// that a save is running. The opens below do the same, and read their
// files before they let the folder go. `held` is the caller's own hold on
// the folder, where it has one.
SaveCompletion completeInterruptedSave(const QString &folder, Completer completer = Completer::Open,
                                       const FolderHold *held = nullptr);

// DVBS.dat or antenna_list.dat opened by itself (the satellite page opens
// the pair a file at a time): a save into its folder that was cut off is
// completed first (`notice` then says so), and the file is read whole;
// where the folder cannot be written, the file of the set that save leaves
// is read, so that the two reads give one set's pair.
// Without an image, `message` says why: the save could not be completed, a
// save into the folder is running, or the file cannot be read or is empty.
struct SatelliteFileRead {
    std::optional<ByteImage> image;
    FileSetMessage message;
    FileSetMessage notice;
};
SatelliteFileRead readSatelliteFile(const QString &path);
// Saves DVBS.dat and antenna_list.dat of the set into the folder as
// saveFileSet saves a set, both or neither; a file the set does not hold
// leaves the folder's as it is.
FileSetMessage saveSatelliteFiles(const SettingsSet &set, const QString &folder, FileSetMessage *notice = nullptr);

// Reads a whole file; an error text when it cannot.
std::optional<ByteImage> readWholeFile(const QString &path, QString *error);
// Writes an image into an open file and flushes it to the disk; an error
// text when it cannot ("The disk is full." when it is).
bool writeImage(QFileDevice &file, const ByteImage &image, QString *error);
// Writes a whole file beside its target, then renames it; an error text
// when it cannot (the target is then as it was).
bool writeWholeFile(const QString &path, const ByteImage &image, QString *error);

} // namespace kestrovan
