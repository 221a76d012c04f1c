#include "core/DiskSync.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace core {

bool syncToDisk(QFileDevice& file, QString* error)
{
    const int fd = file.handle();
    int result = -1;
    if (fd >= 0) {
#ifdef Q_OS_WIN
        result = ::_commit(fd);
#else
        do
            result = ::fsync(fd);
        while (result != 0 && errno == EINTR);
#endif
    } else {
        errno = EBADF;
    }
    if (result == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

}  // namespace core
