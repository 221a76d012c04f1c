#include "core/DiskSync.h"

#include "core/FileOperationHooks.h"
#include "core/SystemReason.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace core {

namespace {

bool failedWithErrno(QString* error)
{
    if (error)
        *error = systemReason(errno);
    return false;
}

#ifndef Q_OS_WIN
int syncDescriptor(int fd)
{
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result;
}
#endif

}  // namespace

bool syncToDisk(QFileDevice& file, QString* error)
{
    if (hooks::fileSyncFailureTaken(error))
        return false;
    const int fd = file.handle();
    int result = -1;
    if (fd >= 0) {
#ifdef Q_OS_WIN
        result = ::_commit(fd);
#else
        result = syncDescriptor(fd);
#endif
    } else {
        errno = EBADF;
    }
    return result == 0 || failedWithErrno(error);
}

bool syncFolderToDisk(const QString& folder, QString* error)
{
    return syncFolderToDisk(QFile::encodeName(folder), error);
}

bool syncFolderToDisk(const QByteArray& folder, QString* error)
{
    if (hooks::folderSyncFailureTaken(error))
        return false;
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true;
#else
    int fd;
    do
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    // A folder this user may write but not read (mode 0300) cannot be opened to be synced: the rename
    // in it stands, as durable as the system makes it without being asked.
    if (fd < 0 && (errno == EACCES || errno == EPERM))
        return true;
    if (fd < 0)
        return failedWithErrno(error);
    // A file system that cannot sync a folder says so with EINVAL; its renames are as durable as it allows.
    const bool synced = syncDescriptor(fd) == 0 || errno == EINVAL;
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return synced || failedWithErrno(error);
#endif
}

}  // namespace core
