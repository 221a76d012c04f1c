#pragma once
// The names in an open folder, as the disk gives them: bytes, never decoded (a name need not be text).
#include <QByteArray>
#include <QList>

namespace core {

// The names in the open folder `fd` (not "." and ".."), unsorted; false, with errno set, when it cannot
// be read. `fd` itself is left as it is.
bool namesIn(int fd, QList<QByteArray>* names);

}  // namespace core
