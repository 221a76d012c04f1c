#include "folderreplacement/ProtectedLinks.h"

#include "folderreplacement/DiskKind.h"
#include "folderreplacement/EntryPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// The disk of the entry at `path` (a link itself, not followed) keeps an owner per file.
bool keepsOwners(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool keeps = keepsModesPerFile(fd);
    ::close(fd);
    return keeps;
}

QByteArray pathOf(const QFileInfo& info) { return QFile::encodeName(info.absoluteFilePath()); }

}  // namespace

std::optional<OthersEntry> refusedLink(const QString& link)
{
    const uid_t me = ::geteuid();
    // Level by level, as the folder replacement follows it (folderPlacesFor).
    QFileInfo info(QDir::cleanPath(QFileInfo(link).absoluteFilePath()));
    std::optional<uid_t> linkOwner;
    // Run as root, the owner of the folder that holds `link` (a user's 申报附件, root working over it):
    // their links, and the links they lead to, are as root's own. A link that another user keeps in a
    // folder of theirs is not, even where a link of that user's leads to it.
    std::optional<uid_t> holderOwner;
    if (struct stat holder {}; me == 0 && ::stat(QFile::encodeName(info.absolutePath()).constData(), &holder) == 0)
        holderOwner = holder.st_uid;
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth) {
        const QByteArray path = pathOf(info);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            break;
        if (!linkOwner)
            linkOwner = st.st_uid;
        if (st.st_uid != me && st.st_uid != 0 && keepsOwners(path) && holderOwner != st.st_uid)
            return OthersEntry{nameText(path), st.st_uid};
        info.setFile(QDir::cleanPath(info.symLinkTarget()));
    }
    if (!linkOwner)
        return std::nullopt;
    QByteArray folder = pathOf(info);
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0) {
        folder = QFile::encodeName(info.absolutePath());
        if (::stat(folder.constData(), &st) != 0)
            return std::nullopt;
    }
    // (Run as root, only to a folder of the link's owner: a link of another user's never leads root's
    // store into a folder that user could not write, root's own included. Root's own link leads anywhere.)
    const bool ownersFolder = st.st_uid == *linkOwner || (me == 0 ? *linkOwner == 0 : st.st_uid == me || st.st_uid == 0);
    if (ownersFolder || !keepsOwners(folder))
        return std::nullopt;
    return OthersEntry{nameText(folder), st.st_uid};
}

std::optional<OthersEntry> unreplaceableFolder(const QString& folder)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QByteArray path = pathOf(info);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    // In a folder with the sticky bit another user's folder stays theirs, even where this user owns
    // that folder and could replace it: it is never adopted. (Root working over a user's folder may
    // replace that user's folder there.)
    const uid_t me = ::geteuid();
    struct stat holder {};
    if (st.st_uid != me && keepsOwners(path) && ::stat(QFile::encodeName(info.absolutePath()).constData(), &holder) == 0
        && (holder.st_mode & S_ISVTX) && (me != 0 || st.st_uid != holder.st_uid))
        return OthersEntry{nameText(path), st.st_uid};
    return unreplaceableEntry(folder);
}

std::optional<OthersEntry> unreplaceableEntry(const QString& entry)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(entry).absoluteFilePath()));
    const QByteArray path = pathOf(info);
    const uid_t me = ::geteuid();
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || st.st_uid == me || !keepsOwners(path))
        return std::nullopt;
    const QByteArray parent = QFile::encodeName(info.absolutePath());
    struct stat holder {};
    if (::stat(parent.constData(), &holder) != 0)
        return std::nullopt;
    // (Root may rename anything in a folder with the sticky bit; a read-only disk is told as such.)
    const bool sticky = (holder.st_mode & S_ISVTX) && holder.st_uid != me && me != 0;
    const bool unwritable = ::faccessat(AT_FDCWD, parent.constData(), W_OK | X_OK, AT_EACCESS) != 0 && errno == EACCES;
    if (!sticky && !unwritable)
        return std::nullopt;
    return OthersEntry{nameText(path), st.st_uid};
}

}  // namespace core
