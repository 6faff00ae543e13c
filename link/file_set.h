// Opening a receiver file set from a folder and saving it into one.
#pragma once

#include "core/settings_set.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrovan {

// What an open or save has to tell the user; empty when all went well.
struct FileSetMessage {
    QString title;
    QString text;
    bool isEmpty() const { return text.isEmpty(); }
};

struct OpenResult {
    std::optional<SettingsSet> set; // a whole, parsed set, or nothing
    FileSetMessage message;
};

// Reads all_channel.dat, DVBS.dat and antenna_list.dat from a folder (each
// when present) and parses them. Without all_channel.dat, or when any file
// is empty, unreadable or refused, nothing is returned but the message.
OpenResult openFileSet(const QString &folder);
// The same for the named files of a folder only (the others count as
// absent), as after a receive.
OpenResult openFileSet(const QString &folder, const QStringList &files);

// Writes every file of the set that was loaded into the folder: all of them
// beside their targets first, then each renamed over its target, so that a
// failure before the renames leaves every target as it was. Returns the
// message of the first failure, or an empty message.
FileSetMessage saveFileSet(const SettingsSet &set, const QString &folder);

// DVBS.dat and antenna_list.dat opened by themselves: one of the pair read
// whole, or the message why not (it cannot be read, or it is empty).
struct SatelliteFileRead {
    std::optional<ByteImage> image;
    FileSetMessage message;
};
SatelliteFileRead readSatelliteFile(const QString &path);
// Writes DVBS.dat, then antenna_list.dat, of the set into the folder, each
// beside its target and renamed; a file the set does not hold leaves the
// folder's as it is. Stops at the first failure and returns its message, or
// an empty message.
FileSetMessage saveSatelliteFiles(const SettingsSet &set, const QString &folder);

// Reads a whole file; an error text when it cannot.
std::optional<ByteImage> readWholeFile(const QString &path, QString *error);
// Writes an image into an open file and flushes it to the disk; an error
// text when it cannot ("The disk is full." when it is).
bool writeImage(QFileDevice &file, const ByteImage &image, QString *error);
// Writes a whole file beside its target, then renames it; an error text
// when it cannot (the target is then as it was).
bool writeWholeFile(const QString &path, const ByteImage &image, QString *error);

} // namespace kestrovan
