// The record a save keeps beside the set while it renames its files, and
// the completion of a save that was cut off among its renames: the record
// read, a plan made of it and the files it names, a decision over the
// whole plan, then the plan carried out, and everything told of it written
// from what the folder holds of each file once that is done.
#pragma once

#include "core/byte_image.h"
#include "file_set_message.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kestrovan {

// The moments of a save, in the order they come, and of the completion of
// one that was cut off.
enum class SaveMoment {
    FileWritten,   // one file written beside its target and onto the disk
    RecordWritten, // the record written and on the disk, not yet in place
    RecordInPlace, // the record in place: from here the next open completes the save
    FileRenamed,   // one file renamed over its target
    CutOffFileRemoved, // one written file of a cut-off save that is not completed removed
    CutOffFileRenamed, // one written file of a cut-off save renamed by its completion, into place or aside
};
// Called at each moment of every save of this process, for tests that stop
// a save there; none by default.
void setSaveMomentWatcher(void (*watcher)(SaveMoment));
void tellSaveMoment(SaveMoment moment);

// The record, beside the set.
inline const QString kSaveRecord = QStringLiteral("kestrovan-save.journal");

// What a save writes beside a file until it renames it over the file is
// named after the file: `target` + ".kestrovan-save-" + six random letters
// or digits (the XXXXXX of QTemporaryFile). So is the record before it is
// renamed into place. No file of the user's is plausibly named so.
QString unfinishedFileTemplate(const QString &target);
bool isUnfinishedSaveFile(const QString &name);
// Removes every file of the folder so named, and nothing else.
void removeUnfinishedSaveFiles(const QDir &dir);
// The renames in a folder reach the disk in the order they were made.
void syncFolder(const QString &folder);

// What a record notes of a file's bytes: their SHA-256 in hex, "absent"
// where there is no file, "?" where it could not be read.
inline const QByteArray kAbsentFile = QByteArrayLiteral("absent");
inline const QByteArray kUnreadableFile = QByteArrayLiteral("?");
// A look at the folder tells apart why a file could not be read: "?" where
// this user may not read it (a permission, which can be put right), "!"
// where reading it failed for another cause (a read error of the disk,
// something other than a file standing there), which nobody can put right:
// what such a file holds cannot be known. A record notes either as "?".
inline const QByteArray kReadFailedFile = QByteArrayLiteral("!");
QByteArray fingerprintOf(const ByteImage &image);
// The fingerprint of the file at the path, kAbsentFile, kUnreadableFile or
// kReadFailedFile.
QByteArray fingerprintOfFile(const QString &path);

// One rename as a record names it, by the names in the folder. A record
// of an earlier version names the two files only.
struct RecordedRename {
    QString written;
    QString target;
    QByteArray before; // the target's fingerprint when the save began; empty: not noted
    QByteArray after;  // the written file's fingerprint; empty: not noted
};

// What each file a record names is, as the folder holds it: what the
// completion does with it.
enum class FileState {
    InPlace,  // renamed before the save was cut off: its target holds its bytes
    SetAside, // a completion before this one gave it a name of its own
    ToRename, // whole beside its target (or under the name a completion before
              // gave it), and its target as the save found it, or gone
    Newer,    // written whole, but its target changed after the save began
    Damaged,  // written, but not the bytes the record notes, or bytes that cannot be read back
    Lost,     // not beside its target, and no file of the folder holds its bytes
              // that can be read
    Unreadable, // written, or set aside, but this user may not read it: nothing can be
                // told of it until the permission is put right
};
// What a file of the set holds, as the folder holds it when it is looked
// at: everything told of the file is worded from this.
enum class Holding {
    CutOffSave, // the bytes the cut-off save wrote for it
    Before,     // the bytes it held when that save began
    Other,      // other bytes: a file put there since, or by a save after it
    Nothing,    // no file
    ThisSave,   // the bytes a save that settled the cut-off one wrote for it
};
struct PlannedFile {
    RecordedRename rename;
    FileState state = FileState::ToRename;
    // The name its file has beside the target, where it was set aside (by
    // a completion before, or by this one); for a Newer file where the
    // folder cannot be written, the name it was written under.
    QString aside;
    bool renamed = false; // put in place by this completion
    bool removed = false; // its written file removed, as the save is not completed
    Holding holding = Holding::Nothing; // what its target holds, as last looked at
};
struct CompletionPlan {
    QList<PlannedFile> files; // in the record's order
    // The decision over the whole plan: the files still to rename go in
    // place (true), or none of them does.
    bool whole = true;
    QStringList targets(FileState state) const;
    bool anyIn(FileState state) const { return !targets(state).isEmpty(); }
};
// What a record holds: the renames of its save, and what the saves into
// the folder before it that were cut off left to tell, newest first: the
// plan of each as the save after it settled it (see SaveCompletion).
struct RecordedSave {
    QList<RecordedRename> renames;
    QList<CompletionPlan> settled;
};
// How many earlier saves a record tells of at most; older ones are left
// out.
constexpr int kSettledSavesKept = 8;
// The record, as a save writes it: a head line, a line per rename (the
// written file, the target, before and after, separated by tabs), then for
// each earlier save a line "settled" with "whole" or "not whole" and a line
// per file of its plan (its state, the written file, the target, before,
// after, the name it has aside and "renamed" or "removed" where it was),
// an end line. A record of an earlier version holds renames only.
QByteArray recordText(const RecordedSave &record);
// What the record holds; nothing when the text does not read as a record
// (each rename must be of a file of the set, in the folder).
std::optional<RecordedSave> readRecord(const QByteArray &text);

// A file's fingerprint by its name in the folder: kAbsentFile where the
// folder holds none.
using FolderLook = std::function<QByteArray(const QString &name)>;
// The state of each file the record names, and what its target holds,
// without a change to the folder. Where the record notes no fingerprints,
// a file not beside its target counts as in place, and a written one as
// whole.
CompletionPlan planCompletion(const QList<RecordedRename> &renames, const FolderLook &look);
// Looks again at what each file's target holds. `thisSave` gives, by name,
// the fingerprints of the files a save that settled the cut-off one put in
// place, so that each is told as its own; a file that merely holds the
// bytes that save meant to write is told by what else it is.
void measureHoldings(CompletionPlan &plan, const FolderLook &look, const QMap<QString, QByteArray> &thisSave = {});
// The files of the plan, but those named in `leaving`, by what their
// targets hold, in the record's order.
QMap<Holding, QStringList> holdings(const CompletionPlan &plan, const QStringList &leaving = {});
// A save's files belong together (antenna record n is satellite n's): the
// rest of a save goes in place only where every file of it not yet in place
// is there whole. Sets `whole`.
void decideCompletion(CompletionPlan &plan);

// What would have run in the folder: the failure's way out names it.
enum class Completer { Open, Save, Receive };

// A completion of a save into a folder that was cut off among its renames,
// where the folder holds its record (see completeHeldInterruptedSave).
struct SaveCompletion {
    FileSetMessage notice;
    FileSetMessage failure;
    bool found = false; // the folder held a record
    CompletionPlan plan;
    // What the record told of the saves before the cut-off one that it
    // settled, newest first.
    QList<CompletionPlan> settled;
    // Why the folder took no rename or removal, where it did not (a
    // read-only disk, another user's folder): nothing more was changed.
    QString unwritable;
    // The record stays in the folder after a save's completion: it goes
    // when the save's own record takes its place, or once the save has
    // told how it ended (removeKeptRecord).
    bool recordKept = false;

    // The files put in place now.
    QStringList completed() const;
    // The files the record names that hold the cut-off save's file now,
    // whether put in place now or before the save was cut off.
    QStringList inPlace() const;
    // The files that changed after the cut-off save began, each with the
    // name its file of that save has.
    QList<QPair<QString, QString>> setAside() const;
    // Where the folder takes no rename: each file of the set, by its name,
    // that is to be read from another file of the folder, the cut-off
    // save's file that did not take its name.
    QMap<QString, QString> readFrom() const;
    // What the record of a save made after this completion tells of the
    // saves before it: this one's plan, then what its own record told,
    // newest first, kSettledSavesKept at most.
    QList<CompletionPlan> toTell() const;
    // Removes the record a save's completion kept, where the save's own
    // record has not taken its place.
    void removeKeptRecord(const QString &folder) const;

    // What a save that completed this before it wrote `saved` (the
    // fingerprint of each file it wrote, by name) tells once it is done:
    // the files of the cut-off save (or from before it) that stay beside
    // the saved ones, by what the folder holds of each then, and what the
    // saves before it that its record told of left; empty when there is
    // nothing to tell.
    FileSetMessage noticeAfterSave(const QMap<QString, QByteArray> &saved, const QString &folder) const;
    // What such a save adds to its failure: the folder changed all the
    // same; what each file holds is looked at as the save fails. `writing`
    // names the files the save was to write, `putInPlace` those of them it
    // renamed over their targets, with the fingerprint of each: only those
    // are told as its own. Empty when the folder did not change.
    QString afterFailedSave(const QStringList &writing, const QMap<QString, QByteArray> &putInPlace,
                            const QString &folder) const;
};

// Completes a save into the folder that was cut off among its renames,
// where the folder holds its record; the folder must be held alone (see
// completeInterruptedSave in file_set.h, which holds it).
// A file of the save takes its name only where it holds the bytes the
// record notes for it, and only over the file that was there when that
// save began, or where no file is there now: a file there that changed
// since is newer than the save and stays, and the save's file is given a
// name of its own beside it ("all_channel.dat.kestrovan-cut-off", then
// numbered). Where any file of the save not yet in place did not reach the
// disk whole (a file the disk cannot read back counts so) or is gone, none
// of the rest is put in place: the save's files are removed, then the
// record, and the folder keeps what it holds.
// The notice says file by file what the folder holds once that is done,
// and then what the saves before it that the record tells of left.
// Records that note nothing of the bytes (written by an earlier version)
// complete every rename. Where a rename or removal is refused, or this
// user may not read the record or a file of the save, the record stays, and
// the failure names what stands in the way; a record the disk cannot read
// back is one to remove, as a record that does not read as one.
// Where the folder takes no rename (a read-only disk, another user's
// folder), an open renames nothing more and reads each file of the set that
// save leaves from where it lies (`readFrom`), and the notice says so; the
// record stays for an open where the folder can be written. A save or a
// receive fails there. A save's completion keeps the record (`recordKept`):
// killed before its own record is in place, the save leaves it for the
// next open to tell. Then, unless it failed, removes the files that saves
// wrote beside their targets and never renamed.
SaveCompletion completeHeldInterruptedSave(const QString &folder, Completer completer = Completer::Open);

} // namespace kestrovan
