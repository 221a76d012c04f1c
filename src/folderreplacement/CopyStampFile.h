#pragma once
// The stamps of the copies a store wrote into a storage folder, kept beside it in a file of the
// program's own (".velmora-<h>.stamps", FolderPlaces::stamps), never inside it (the folder is handed
// in whole): they outlive the run and the opening of the stored submission, so that a stored document
// the user changed since is known as the user's in every run.
//
// The file holds generations. Each is what one store left: the stamp of the stored manifest it wrote
// (size, last change and the digest of its bytes) and the stamps of the copies it wrote or kept with
// their stamps, by path relative to the folder. A store writes the file before its swap with two generations, the folder
// as it is and as it will be, so that whichever a kill leaves in place has its stamps. Only the
// generation whose stored manifest holds the bytes of the one in the folder now is believed (whatever
// its time: of two with those bytes, the one whose time is the file's too), and only where the file
// opened is the running user's own record (isOwnRecord): a folder renamed, copied, replaced or stored
// into by another program or user since has no stamps, and a file left by a folder that is gone is
// never applied. Times are compared at the disk's tick (timeTickOf), as a stick mounted again gives
// them. A store that links nothing leaves no stored manifest, and no stamps.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace core {

struct FolderPlaces;

// The size and last change (ns since the epoch) of a file.
struct FileStamp {
    qint64 size = -1;  // -1: none
    qint64 modified = 0;
    bool known() const { return size >= 0; }
};

struct StampGeneration {
    FileStamp manifest;                  // the stored manifest as the store wrote it; none: no generation
    QByteArray digest;                   // the SHA-256 of its bytes
    QMap<QByteArray, FileStamp> copies;  // by path relative to the folder ("material/name"), as bytes
    bool isEmpty() const { return !manifest.known(); }
};

// The stamp of the plain file at `path` (a link is not followed); none when it is no plain file.
FileStamp fileStampOf(const QByteArray& path);
// The plain file at `path` (a link is not followed) has the stamp, its time compared at the tick of
// its disk.
bool holdsStamp(const QByteArray& path, const FileStamp& stamp);

// The generation of the file beside the storage folder `folder` that is believed now; empty when none.
StampGeneration readCopyStamps(const QString& folder);
// The generation of the stored manifest `bytes` (as written at `manifestPath`).
StampGeneration generationOf(const QString& manifestPath, const QByteArray& bytes);
// Writes the file beside `folder` anew with `generations` (atomically, readable by its owner only, in
// place of a link there rather than through it). False with the reason (never naming the file) when it
// could not be written: the earlier file stays as it was.
bool writeCopyStamps(const QString& folder, const QList<StampGeneration>& generations, QString* error = nullptr);
// The same beside the folder whose places are `places` as they were resolved once (HeldFolder::at).
bool writeCopyStamps(const FolderPlaces& places, const QList<StampGeneration>& generations, QString* error = nullptr);
// Removes what writes of the file cut short (a kill) left in `parent`: temporary files of the running
// user's own, of the file named `name`, or of any folder's where it is "".
void removeCutShortStampWrites(const QString& parent, const QString& name = QString());
// Removes the file beside `folder`, where it is the running user's own.
void removeCopyStamps(const QString& folder);

}  // namespace core
