#pragma once
// Makes what was written to an open file reach the disk before the program relies on it (fsync on
// POSIX systems, _commit on Windows).
#include <QString>

class QFileDevice;

namespace core {
// True when the data of the open `file` is on the disk; otherwise `error` (when given) holds the
// system's reason.
bool syncToDisk(QFileDevice& file, QString* error = nullptr);
}
