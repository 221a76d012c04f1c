#pragma once
// Makes what was written reach the disk before the program relies on it: the data of an open file
// (fsync on POSIX systems, _commit on Windows), and the names in a folder after a rename (fsync of
// the folder on POSIX systems; Windows keeps a rename with the file's own metadata).
#include <QByteArray>
#include <QString>

class QFileDevice;

namespace core {
// True when the data of the open `file` is on the disk; otherwise `error` (when given) holds the
// system's reason.
bool syncToDisk(QFileDevice& file, QString* error = nullptr);
// True when the entries of `folder` (a rename into it included) are on the disk, or when this user
// cannot open the folder to sync it (it may write but not read it) or its file system cannot sync
// folders; otherwise `error` (when given) holds the system's reason.
bool syncFolderToDisk(const QString& folder, QString* error = nullptr);
// The same for a folder named by its bytes (a name on the disk need not be text).
bool syncFolderToDisk(const QByteArray& folder, QString* error = nullptr);
}
