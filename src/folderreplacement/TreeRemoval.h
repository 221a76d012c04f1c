#pragma once
// Removing a folder with everything below it, through open folders: each entry is looked at, opened
// and removed relative to the open folder that holds it, never through a path that a link on the way
// could lead elsewhere. A link is removed, never followed; a mode is changed only through an open
// folder (a folder its owner cannot read, write or enter is made so first); the removal never leaves
// the file system the folder is on (a folder on another device, or the root of a mount of the same
// device, as a bind mount, stops it untouched). Each removal is a counted file operation of the test
// hooks (core/FileOperationHooks.h).
#include <QByteArray>
#include <QString>

struct stat;

namespace core {

// Removes `path` and everything below it; an entry there that is no folder (a file, a link) is
// removed alone. True when it is gone, or was not there. The first failure ends the removal, leaving
// what was not yet removed, with the reason in `error`: a folder on another file system, or a mount
// root, below `path` (or `path` itself a mount root) fails with the reason of EXDEV.
bool removeTree(const QString& path, QString* error = nullptr);
bool removeTree(const QByteArray& path, QString* error = nullptr);
// The same for the entry `name` of the open folder `parent`.
bool removeTreeAt(int parent, const QByteArray& name, QString* error = nullptr);
// Opens the folder `name` of the open folder `fd` (`seen` as fstatat found it) to empty it, never
// through a link, made readable first where its owner cannot read it; -1 (errno set) when it cannot be
// opened or is no longer the folder that was seen (EXDEV: something was mounted on it meanwhile).
int openFolderToEmpty(int fd, const char* name, const struct stat& seen);

}  // namespace core
