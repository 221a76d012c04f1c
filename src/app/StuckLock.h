#pragma once
// Why a lock file that a start could not take over stays: a running copy keeps it, or none does and
// it stays for want of rights (another user's file this user may not remove) or of room (a disk full
// to its last byte, where neither the guard of its removal nor a new lock can be written). Only the
// first is a copy that runs; the others are told as what they are.
#include <QString>

#include <sys/types.h>

namespace stucklock {

enum class Use { Kept, Free, Unknown };
// Whether a running copy keeps the lock file `path` (QLockFile's lock on it): Unknown where this user
// cannot open it to look. Looking takes a shared lock for a moment, never the file's content.
Use use(const QString& path);

// The owner of the file `path` where it is another user's and this user could not remove it as
// QLockFile removes a lock (open it to write, then unlink it in its folder); -1 otherwise.
qint64 othersOwner(const QString& path);

// Whether the disk holding the folder `folder` has no room left for a file (no free block, or no free
// file entry), as this user may use it.
bool diskFull(const QString& folder);

}  // namespace stucklock
