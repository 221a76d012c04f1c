#pragma once
// Every file Velmora writes goes through here: the bytes go unbuffered to a new temporary file in the
// target's folder (named by temporaryPathFor), which is flushed to disk and checked for its full size
// before it replaces the target in one rename; then the folder is synced so that the new name survives
// a power cut. A failed write (a full disk included) leaves the previous file byte for byte, no
// temporary file behind, and a readable reason.
//
// A symbolic link at the target is written through, as a save to a linked file expects: the file it
// points to is replaced. Inside a folder of a LinksReplacedInside scope the link itself is replaced by
// a regular file instead (see there for what that covers).
#include "core/FileOperationHooks.h"
#include "core/TemporaryName.h"

#include <QByteArray>
#include <QString>

namespace core {
// Returns true on success; on failure `error` (when given) holds a readable reason.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Copies `source` to `target` the same way, streamed in pieces so that a large file is never held
// in memory whole. A source that cannot be opened leaves nothing written.
bool copyFileAtomically(const QString& source, const QString& target, QString* error = nullptr);

// Renames `from` over `to` (same folder), then syncs the folder; a counted file operation (see
// interruptFileOperationAt). A failed folder sync is reported, though the rename has been made.
bool renameFileDurably(const QString& from, const QString& to, QString* error = nullptr);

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
}
