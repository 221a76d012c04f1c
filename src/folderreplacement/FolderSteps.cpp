/*
 * Small file steps on open folders: a descriptor that closes itself, helpers that put a reason in
 * `error` and return false, and ways to open folders by name or level by level without following a
 * link. Beside them sit a mount-root test, a free-name search in an open folder and a way to run
 * one step while a folder is writable for its owner.
 */
#include "folderreplacement/FolderSteps.h"

#include "core/FileOperationHooks.h"
#include "folderreplacement/FreeName.h"
#include "core/SystemReason.h"

#include <QFile>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::steps {

Fd::~Fd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        // The descriptor held now is closed before the other's is taken over; the self check keeps
        // a move onto itself from closing it.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool failedErrno(QString* error) { return failed(error, systemReason(errno)); }

bool stopsHere(QString* error) { return hooks::interruptedHere(error); }

bool isMountRoot(int fd, const QByteArray& name)
{
    struct statx st {};
    // The attribute counts only where the mask shows the disk reports it; otherwise the folder is
    // taken as no mount root.
    return ::statx(fd, name.constData(), AT_SYMLINK_NOFOLLOW, 0, &st) == 0
           && st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT && st.stx_attributes & STATX_ATTR_MOUNT_ROOT;
}

int openFolder(const QString& path)
{
    return ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int openFolder(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int openFolderAt(int fd, const QByteArray& name)
{
    return ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int openBeneath(int base, const EntryPath& relative)
{
    // A duplicate is taken so that `base` stays open and the result is always the caller's to
    // close, even for an empty path.
    int fd = ::fcntl(base, F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || relative.isEmpty())
        return fd;
    for (const QByteArray& name : relative.levels()) {
        // "", "." and ".." are refused, so the walk only goes down; each level's descriptor is
        // closed once the next is opened.
        const int next = name.isEmpty() || name == "." || name == ".." ? -1 : openFolderAt(fd, name);
        ::close(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    return fd;
}

QByteArray freeNameAt(int fd, const QByteArray& name)
{
    return freeName(name, [fd](const QByteArray& candidate) {
        struct stat st {};
        // 0 means the name is taken and errno answers otherwise, so freeName returns the first
        // candidate that gives ENOENT.
        return ::fstatat(fd, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    });
}

bool inWritableFolder(int fd, const std::function<bool()>& step)
{
    struct stat st {};
    // Only a folder whose owner lacks some of rwx is changed: 0555 becomes 0755 for the step, then
    // 0555 again.
    const bool locked = ::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU;
    if (locked)
        ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    const bool done = step();
    if (locked)
        ::fchmod(fd, st.st_mode & 07777);
    return done;
}

}  // namespace core::steps
