#include "folderreplacement/FolderNames.h"

#include <cerrno>

#include <dirent.h>
#include <unistd.h>

namespace core {

bool namesIn(int fd, QList<QByteArray>* names)
{
    const int listing = ::dup(fd);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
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

}  // namespace core
