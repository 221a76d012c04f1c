/*
 * Lists a folder's names as raw bytes, and finds the spelling the folder itself lists for a given
 * name. namesIn reads through a duplicate descriptor, so the caller's stays open. When the exact
 * name is not listed, listedName compares case-folded names and confirms a match against the
 * file's stat data.
 */
#include "folderreplacement/FolderNames.h"

#include "folderreplacement/EntryPath.h"

#include <QString>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

bool namesIn(int fd, QList<QByteArray>* names)
{
    // dup gives fdopendir a descriptor of its own, so closedir closes the copy and not `fd`. The
    // copy shares its read position with `fd`, hence the rewind.
    const int listing = ::dup(fd);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        // errno is saved across close so the caller sees why the open failed.
        const int number = errno;
        if (listing >= 0)
            ::close(listing);
        errno = number;
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            *names << name;
    }
    ::closedir(dir);
    return true;
}

QByteArray listedName(int fd, const QByteArray& name, const QList<QByteArray>& listed)
{
    if (std::binary_search(listed.cbegin(), listed.cend(), name))
        return name;
    struct stat opened {};
    // A name that opens nothing in this folder is returned unchanged, since no case variant can be
    // what it opens.
    if (::fstatat(fd, name.constData(), &opened, AT_SYMLINK_NOFOLLOW) != 0)
        return name;
    const QString folded = nameText(name).toCaseFolded();
    QByteArray found;
    // Every listed name that folds alike counts, whether or not its stat matches. With "Readme"
    // and "readme" both listed for "README", `alike` is 2 and `name` comes back as it is.
    int alike = 0;
    for (const QByteArray& other : listed) {
        if (nameText(other).toCaseFolded() != folded)
            continue;
        ++alike;
        struct stat st {};
        if (::fstatat(fd, other.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == opened.st_dev
            && (st.st_mode & S_IFMT) == (opened.st_mode & S_IFMT) && st.st_size == opened.st_size
            && st.st_mtim.tv_sec == opened.st_mtim.tv_sec && st.st_mtim.tv_nsec == opened.st_mtim.tv_nsec)
            found = other;
    }
    return alike == 1 && !found.isEmpty() ? found : name;
}

}  // namespace core
