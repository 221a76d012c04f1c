#include "app/StuckLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace stucklock {

Use use(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Use::Free : Use::Unknown;
    Use found = Use::Unknown;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A shared lock: it meets the holder's exclusive one, and a read-only descriptor may take it.
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            ::flock(fd, LOCK_UN);
            found = Use::Free;
        } else if (errno == EWOULDBLOCK) {
            found = Use::Kept;
        }
    }
    ::close(fd);
    return found;
}

qint64 othersOwner(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || st.st_uid == ::geteuid())
        return -1;
    // What refuses it is a right, not the disk (a read-only one refuses its owner too).
    const auto refused = [] { return errno == EACCES || errno == EPERM; };
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return refused() ? qint64(st.st_uid) : -1;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    struct stat in {};
    if (::stat(folder.constData(), &in) != 0)
        return -1;
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return refused() ? qint64(st.st_uid) : -1;
    // In a folder with the sticky bit only the file's owner, the folder's or root may remove it.
    const uid_t self = ::geteuid();
    if ((in.st_mode & S_ISVTX) && self != 0 && self != in.st_uid)
        return qint64(st.st_uid);
    return -1;
}

bool diskFull(const QString& folder)
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return false;
    const bool root = ::geteuid() == 0;  // root may use the blocks kept back for it
    const auto blocks = root ? disk.f_bfree : disk.f_bavail;
    const auto entries = root ? disk.f_ffree : disk.f_favail;
    // (A disk that counts no file entries, as FAT, reports none free either.)
    return blocks == 0 || (disk.f_files != 0 && entries == 0);
}

}  // namespace stucklock
