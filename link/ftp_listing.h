// Reading an FTP server's listing of a folder, by MLSD or by LIST, into the
// names it holds. A line is read exactly or not at all: a line in no form
// known here names nothing, and the listing it is in cannot tell that a
// name is absent.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestrovan {

// One thing a listing names in the folder.
struct ListedEntry {
    enum class Kind { File, Link, Folder, Other };
    QString name;                 // as the server wrote it; a link's without its target
    Kind kind = Kind::Other;
    qint64 size = -1;             // a plain file's size, -1 where none is told
    bool operator==(const ListedEntry &) const = default;
};

// What one line of a listing is.
struct ListingLine {
    enum class Kind {
        Entry,      // it names something in the folder: `entry`
        Aside,      // a line of the form that names nothing in it ("total 12", the folder itself)
        Unreadable, // not a line of this form
    };
    Kind kind = Kind::Unreadable;
    ListedEntry entry;
};

// "fact=value;fact=value; name"
ListingLine readMlsdLine(const QString &line);
// "-rw-r--r--   1 owner group  644 Jan  1 12:00 name", with the date also as
// "Jan  1  2024" or "2024-01-01 12:00", the group left out by some servers;
// or the DOS form "01-01-24  12:00PM  644 name" ("<DIR>" for a folder).
ListingLine readListLine(const QString &line);

enum class ListingForm { Mlsd, List };

// A folder's listing as read.
struct FolderListing {
    QList<ListedEntry> entries;
    // It is a listing: some line names an entry, or no line is unreadable
    // (an empty folder). Lines that are all unreadable are no listing.
    bool usable = false;
    // Every line was read: a name the entries do not hold is not there.
    bool whole = false;
};

// The listing's bytes, each line ended by LF or CR LF, read in the given form.
FolderListing readListing(const QByteArray &text, ListingForm form);

} // namespace kestrovan
