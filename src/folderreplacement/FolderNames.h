#pragma once
// The names in an open folder, as the disk gives them: bytes, never decoded (a name need not be text).
#include <QByteArray>
#include <QList>

namespace core {

// The names in the open folder `fd` (not "." and ".."), unsorted; false, with errno set, when it cannot
// be read. `fd` itself is left as it is.
bool namesIn(int fd, QList<QByteArray>* names);

// The entry of the open folder `fd` that `name` opens, by the name the folder lists for it (`listed`,
// sorted): `name` itself where it is listed. A disk that ignores letter case opens a file under any
// case of its name: where `name` is not listed, the one listed name that differs from it only in
// letter case, when `name` opens that very file (a disk in user space may give a file another number
// for each name it is looked up by, so its size and times tell). Else `name`.
QByteArray listedName(int fd, const QByteArray& name, const QList<QByteArray>& listed);

}  // namespace core
