#pragma once
// Creating and deleting folder trees.
#include <QString>

// Splits the path at its separators ("/" or "\") and creates each level after the first in turn (the
// first is the root: "" for "/tmp/a", "C:" for "C:\a"). Errors are passed over; the result is true
// only when every level was created, so a level that already exists makes it false. Empty levels
// (doubled or trailing separators) are skipped.
bool MakeDirs(const QString& path);

// Deletes every file below the folder (made writable first) and every sub-folder, depth first, then
// the folder itself. Links are removed, never followed. The first error ends it, leaving what was
// not yet deleted; true when the whole tree is gone.
bool DeleteFolderTree(const QString& folder);
