#pragma once
// Creating and deleting folder trees.
#include <QString>

// Splits the path at its separators ("/" or "\") and creates each level after the first in turn (the
// first is the root: "" for "/tmp/a", "C:" for "C:\a"). Errors are passed over; the result is true
// only when every level was created, so a level that already exists makes it false. Empty levels
// (doubled or trailing separators) are skipped. `reason`, when given, is left empty when every level
// is a folder in the end, and otherwise says why the first level that is none could not be made (a
// file holding its name counts as a level that is no folder).
bool MakeDirs(const QString& path, QString* reason = nullptr);

// Deletes every file below the folder and every sub-folder, depth first, then the folder itself
// (core::removeTree): links are removed, never followed; modes are changed only through open folders;
// nothing on another file system (a mount inside) is touched. The first error ends it, leaving what
// was not yet deleted; true when the whole tree is gone. False, touching nothing, for a link.
bool DeleteFolderTree(const QString& folder);
