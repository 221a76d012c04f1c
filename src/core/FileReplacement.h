#pragma once
// The one way a file is written beside its target and renamed over it: a new temporary file in the
// target's folder (named by temporaryPathFor, created exclusively, with the permissions of the file it
// replaces), synced to the disk and renamed over the target, the folder synced after the rename.
//
// A symbolic link at the target is written through, as a save to a linked file expects: the file it
// points to is replaced. Inside a folder of a LinksReplacedInside scope the link itself is replaced by
// a regular file instead.
#include "core/FileOperationHooks.h"
#include "core/TemporaryName.h"

#include <QFile>
#include <QString>

namespace core {

// A replacement for one target file. Until commit() the target is untouched; a replacement that is
// not committed removes its temporary file when it goes. The temporary file can be written through
// file(), or by another writer that takes a file name (a PDF printer) at temporaryPath().
class FileReplacement {
public:
    explicit FileReplacement(const QString& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file, open for unbuffered writing; false with a reason when it cannot.
    // Reasons never name the file: the caller does.
    bool open(QString* error = nullptr);
    QString temporaryPath() const { return m_temporary.fileName(); }
    QFile& file() { return m_temporary; }
    // Syncs the temporary file to the disk, checks that it holds `expectedSize` bytes (when not -1) and
    // renames it over the target, then syncs the folder. False: the target was not replaced (on a
    // failure before the rename the temporary file is removed and the target is as it was). True: the
    // new file is in place; when only the folder sync failed, `notDurable` (when given) holds its
    // reason (otherwise it is emptied), as the new name may not survive a power cut.
    bool commit(QString* error = nullptr, qint64 expectedSize = -1, QString* notDurable = nullptr);
    // Removes the temporary file; the target stays as it was.
    void discard();
    // Leaves the disk exactly as it is, as a program stopped at this point would (the test hook).
    void abandon();

private:
    QString m_target;  // the file the rename replaces (the end of a link written through)
    QFile m_temporary;
    bool m_pending = false;  // a temporary file exists that is this replacement's to remove
};

// Renames `from` over `to` (same folder), then syncs the folder; a counted file operation (see
// interruptFileOperationAt). False: `to` was not replaced. A failed folder sync after the rename
// returns true with its reason in `notDurable` (when given).
bool renameFileDurably(const QString& from, const QString& to, QString* error = nullptr,
                       QString* notDurable = nullptr);

// While an instance lives, an atomic write of this thread whose target path is below `folder` and
// whose last part (the file name) is a symbolic link replaces that link by a regular file, instead of
// writing to what the link points to. Only the file name is checked: a link among the folders of the
// path (below `folder` or above it) is still followed, so a caller that must stay inside `folder`
// checks those folders itself.
class LinksReplacedInside {
public:
    explicit LinksReplacedInside(const QString& folder);
    ~LinksReplacedInside();
    LinksReplacedInside(const LinksReplacedInside&) = delete;
    LinksReplacedInside& operator=(const LinksReplacedInside&) = delete;

private:
    QString m_folder;
};

}  // namespace core
