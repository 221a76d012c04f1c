#include "folderreplacement/TreeRemoval.h"

#include "folderreplacement/FolderSteps.h"
#include "core/SystemReason.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

bool failedWith(QString* error, int number) { return steps::failed(error, systemReason(number)); }

using steps::failedErrno;
using steps::isMountRoot;
using steps::namesIn;
using steps::stopsHere;

// Removes everything below the open folder `fd`, depth first, never following a link and never
// leaving the device `device`; a folder its owner cannot write or enter is made so first.
bool removeContents(int fd, dev_t device, QString* error)
{
    struct stat self {};
    if (::fstat(fd, &self) != 0)
        return failedErrno(error);
    if ((self.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (self.st_mode & 07777) | S_IRWXU);
    QList<QByteArray> names;
    if (!namesIn(fd, &names))
        return failedErrno(error);
    for (const QByteArray& name : std::as_const(names)) {
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return failedErrno(error);
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device || isMountRoot(fd, name))
                return failedWith(error, EXDEV);
            const int child = openFolderToEmpty(fd, name.constData(), st);
            if (child < 0)
                return failedErrno(error);
            const bool emptied = removeContents(child, device, error);
            ::close(child);
            if (!emptied || stopsHere(error))
                return false;
            if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0)
                return failedErrno(error);
        } else {
            if (stopsHere(error))
                return false;
            if (::unlinkat(fd, name.constData(), 0) != 0)
                return failedErrno(error);
        }
    }
    return true;
}

}  // namespace

// Opens the folder `name` of the open folder `fd` (`seen` as fstatat found it), never through a link,
// made readable first where its owner cannot read it; -1 (errno set) when it cannot be opened or is no
// longer the folder that was seen (EXDEV: something was mounted on it meanwhile).
int openFolderToEmpty(int fd, const char* name, const struct stat& seen)
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int child = ::openat(fd, name, flags);
    if (child < 0 && errno == EACCES
        && ::fchmodat(fd, name, (seen.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
        child = ::openat(fd, name, flags);
    if (child < 0)
        return -1;
    struct stat opened {};
    if (::fstat(child, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(child);
        errno = EXDEV;
        return -1;
    }
    return child;
}

bool removeTreeAt(int parent, const QByteArray& name, QString* error)
{
    struct stat st {};
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || failedErrno(error);
    if (!S_ISDIR(st.st_mode)) {
        if (stopsHere(error))
            return false;
        return ::unlinkat(parent, name.constData(), 0) == 0 || failedErrno(error);
    }
    const int fd = openFolderToEmpty(parent, name.constData(), st);
    if (fd < 0)
        return failedErrno(error);
    const bool emptied = removeContents(fd, st.st_dev, error);
    ::close(fd);
    if (!emptied || stopsHere(error))
        return false;
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 || failedErrno(error);
}

bool removeTree(const QString& path, QString* error)
{
    return removeTree(QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath())), error);
}

bool removeTree(const QByteArray& path, QString* error)
{
    // The entry is looked at, opened and removed through the open folder that holds it (a path of
    // bytes, absolute and clean, as the folder replacement makes them).
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = slash < 0 ? path : path.mid(slash + 1);
    if (name.isEmpty())  // the root of the file system
        return failedWith(error, EBUSY);
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const int parent = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return errno == ENOENT || failedErrno(error);
    const auto done = [parent](bool result) {
        ::close(parent);
        return result;
    };
    struct stat holder {};
    struct stat st {};
    if (::fstat(parent, &holder) != 0)
        return done(failedErrno(error));
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return done(errno == ENOENT || failedErrno(error));
    if (!S_ISDIR(st.st_mode)) {
        if (stopsHere(error))
            return done(false);
        return done(::unlinkat(parent, name.constData(), 0) == 0 || failedErrno(error));
    }
    // A folder that is another file system's root is not the program's to empty.
    if (st.st_dev != holder.st_dev || isMountRoot(parent, name))
        return done(failedWith(error, EXDEV));
    return done(removeTreeAt(parent, name, error));
}

}  // namespace core
