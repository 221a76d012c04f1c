#include "folderreplacement/SameBytes.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// Reads up to `size` bytes of `fd` at `at`; the count read (short only at the end), or -1.
ssize_t readAt(int fd, char* data, size_t size, off_t at)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, at + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

}  // namespace

bool sameBytes(int a, int b)
{
    struct stat sa {};
    struct stat sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    constexpr size_t kBlock = 1 << 16;
    std::unique_ptr<char[]> x(new char[kBlock]);
    std::unique_ptr<char[]> y(new char[kBlock]);
    for (off_t at = 0;;) {
        const ssize_t n = readAt(a, x.get(), kBlock, at);
        const ssize_t m = readAt(b, y.get(), kBlock, at);
        // (Both end together: a file cut short while it is read is not the other.)
        if (n < 0 || n != m || std::memcmp(x.get(), y.get(), size_t(n)) != 0)
            return false;
        if (n == 0)
            return true;
        at += n;
    }
}

}  // namespace core
