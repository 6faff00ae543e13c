// The record a save keeps beside the set while it renames its files, and
// the completion of a save that was cut off among its renames: the record
// read, a plan made of it and the files it names, a decision over the
// whole plan, then the plan carried out, and everything told of it written
// from the plan.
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
QByteArray fingerprintOf(const ByteImage &image);
QByteArray fingerprintOfFile(const QString &path);

// One rename as a record names it, by the names in the folder. A record
// of an earlier version names the two files only.
struct RecordedRename {
    QString written;
    QString target;
    QByteArray before; // the target's fingerprint when the save began; empty: not noted
    QByteArray after;  // the written file's fingerprint; empty: not noted
};
// The record of these renames, as a save writes it: a head line, a line per
// rename (the written file, the target, before and after, separated by
// tabs), an end line.
QByteArray recordText(const QList<RecordedRename> &renames);
// The record's renames; nothing when the text does not read as a record
// (each rename must be of a file of the set, in the folder).
std::optional<QList<RecordedRename>> readRecord(const QByteArray &text);

// What each file a record names is, as the folder holds it.
enum class FileState {
    InPlace,  // renamed before the save was cut off: its target holds its bytes
    SetAside, // a completion before this one gave it a name of its own
    ToRename, // written whole beside its target, which is as the save found it
    Newer,    // written whole, but its target changed after the save began
    Damaged,  // written, but not the bytes the record notes
    Lost,     // not beside its target, and no file of the folder holds its bytes
};
struct PlannedFile {
    RecordedRename rename;
    FileState state = FileState::ToRename;
    // The name its file has beside the target, where it was set aside (by
    // a completion before, or by this one); for a Newer file where the
    // folder cannot be written, the name it was written under.
    QString aside;
    bool renamed = false;      // put in place by this completion
    bool targetAbsent = false; // the folder holds no file of the target's name
};
struct CompletionPlan {
    QList<PlannedFile> files; // in the record's order
    // The decision over the whole plan: the files still to rename go in
    // place (true), or none of them does.
    bool whole = true;
    QStringList targets(FileState state) const;
    bool anyIn(FileState state) const { return !targets(state).isEmpty(); }
};
// A file's fingerprint by its name in the folder: kAbsentFile where the
// folder holds none.
using FolderLook = std::function<QByteArray(const QString &name)>;
// The state of each file the record names, without a change to the folder.
// Where the record notes no fingerprints, a file not beside its target
// counts as in place, and a written one as whole.
CompletionPlan planCompletion(const QList<RecordedRename> &renames, const FolderLook &look);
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
    // Why the folder took no rename or removal, where it did not (a
    // read-only disk, another user's folder): nothing more was changed.
    QString unwritable;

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

    // What a save that completed this before it wrote `saved` tells once it
    // is done: the files of the cut-off save (or from before it) that stay
    // beside the saved ones; empty when there is nothing to tell.
    FileSetMessage noticeAfterSave(const QStringList &saved, const QString &folder) const;
    // What such a save adds to its failure: the folder changed all the
    // same, and no record is left to tell it later. Empty when it did not.
    QString afterFailedSave(const QStringList &saved, const QString &folder) const;
};

// Completes a save into the folder that was cut off among its renames,
// where the folder holds its record; the folder must be held alone (see
// completeInterruptedSave in file_set.h, which holds it).
// A file of the save takes its name only where it holds the bytes the
// record notes for it, and only over the file that was there when that
// save began: a file there that changed since is newer than the save and
// stays, and the save's file is given a name of its own beside it
// ("all_channel.dat.kestrovan-cut-off", then numbered). Where any file of
// the save not yet in place did not reach the disk whole or is gone,
// none of the rest is put in place: the record and the save's files are
// removed, and the folder keeps what it holds, the set from before that
// save, or files of two saves where the cut came after some renames. The
// notice says file by file what the folder holds. Records that note
// nothing of the bytes (written by an earlier version) complete every
// rename.
// Where the folder takes no rename (a read-only disk, another user's
// folder), an open renames nothing more and reads each file of the set that
// save leaves from where it lies (`readFrom`), and the notice says so; the
// record stays for an open where the folder can be written. A save or a
// receive fails there. Then, unless it failed, removes the files that saves
// wrote beside their targets and never renamed.
SaveCompletion completeHeldInterruptedSave(const QString &folder, Completer completer = Completer::Open);

} // namespace kestrovan
