#pragma once
// The records a folder's replacement keeps beside the folder (see FolderReplacement.h): the record of
// the folder's name (`.velmora-<h>.name`) and the record of what the replacement knows of the folder it
// replaces (`.velmora-<h>.known`). Both are read here only, and believed only as far as they check out:
// a record that is a link, another user's or writable by others, too large, cut short, or naming any
// path that does not lie plainly beneath its folder counts as not there.
#include "folderreplacement/EntryPath.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

struct stat;

namespace core {

// A file or link as a replacement found it: where it lies, its size and last change.
struct KnownFile {
    qulonglong device = 0;
    qulonglong number = 0;
    qint64 size = 0;
    qint64 modified = 0;
    bool ownName = false;  // taken into the replacement under its own name
    bool copied = false;   // taken by a copy (no hard link): the copy has its size and last change
    bool linked = false;   // taken by a hard link: one file with what the replacement holds
};

KnownFile knownFileOf(const struct stat& st, bool ownName, bool copied = false);
// The same file: by its number too while the disk was not mounted anew (a file put in the place of
// another with the same size and time is another); else by its size and last change alone.
bool sameFile(const KnownFile& a, const KnownFile& b, bool byNumbers);

// A folder by itself: its device and number, and its birth time (ns) where the disk gives one (-1
// otherwise).
struct FolderIdentity {
    qulonglong device = 0;
    qulonglong number = 0;
    qint64 born = -1;
};

struct KnownRecord {
    qulonglong device = 0;  // the replacement's own folder: once it has the folder's name, the swap is made
    qulonglong number = 0;
    qint64 born = -1;  // its birth time (ns), where the disk gives one; -1 otherwise
    // The folder it replaces (or removes whole), as it was open when the record was written: after the
    // swap that folder lies aside, and is known there by itself, whoever owns it.
    FolderIdentity old;
    // The files written into it anew, by path (size and last change only): where the disk was mounted
    // anew and its files got other numbers (which may then be those of others), these tell the
    // replacement from the old folder. Where there are any, the stored manifest and the material list
    // are among them.
    QHash<EntryPath, KnownFile> marks;
    QHash<EntryPath, KnownFile> files;    // taken or left out, by path relative to the folder
    QSet<EntryPath> folders;              // looked through ("" is the folder itself)
    QHash<EntryPath, EntryPath> carried;  // moved into the new folder after the swap: from -> to
    // Taken by a hard link under another name (an entry's copy under its new name): from -> to. Where
    // nothing was written anew, such a file tells the replacement from the old folder.
    QHash<EntryPath, EntryPath> tookAs;
    // Kept out of the folder: left out of the replacement and moved, after the swap, into the folder
    // `keptIn` beside the folder (its name there, one level) under the same path.
    QSet<EntryPath> keptAside;
    QByteArray keptIn;
};

// The files every replacement that writes anything writes anew, which a record's marks must name.
const QStringList& alwaysWrittenFiles();

// A path that lies plainly beneath its folder: relative, no empty, "." or ".." level, no NUL (its
// bytes, whatever they are otherwise).
bool isPlainRelativePath(const EntryPath& path);

// A record (as `st`, the file itself, on the disk of the open `fd`) is the running user's own: owned by
// them and writable by nobody else, where the disk keeps an owner and a mode per file; on a disk that
// keeps none (keepsOwnersPerFile), whoever may write there may change any file directly, and no owner
// is asked.
bool isOwnRecord(int fd, const struct stat& st);

QByteArray knownRecordBytes(const KnownRecord& record);
// Reads the record `name` of the open folder `folderFd` (not followed when a link). False when it is not
// there or does not check out: not a plain file, another user's or writable by others, over 64 MiB, cut
// short, or a line or path amiss.
bool readKnownRecord(int folderFd, const QByteArray& name, KnownRecord* record);

// The name the record `name` of the open folder `folderFd` holds, when it is the name of the folder it is
// the record of (its hash is `hash`); "" otherwise.
QString readNameRecord(int folderFd, const QByteArray& name, const QString& hash);
// The short hash of a folder's name that the records' names carry.
QString replacementHashOf(const QString& name);

}  // namespace core
