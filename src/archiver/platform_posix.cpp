// POSIX implementation of platform.h.
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <limits>
#include <locale.h>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <wctype.h>

namespace bundlor::platform {

namespace {

// Sorts an errno value into the few classes callers act on; EDQUOT, where the system defines it,
// counts as a full disk, and ENOTDIR as a missing path.
Problem problemOf(int err)
{
    switch (err) {
    case 0: return Problem::None;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return Problem::DiskFull;
    case EROFS: return Problem::ReadOnlyFs;
    case EACCES:
    case EPERM: return Problem::Denied;
    case ENOENT:
    case ENOTDIR: return Problem::NotFound;
    default: return Problem::Other;
    }
}

FileInfo fromStat(const struct stat& st)
{
    FileInfo info;
    if (S_ISREG(st.st_mode))
        info.kind = Kind::File;
    else if (S_ISDIR(st.st_mode))
        info.kind = Kind::Folder;
    else
        info.kind = Kind::Other;
    // Only the owner's write bit decides readOnly; the group and other bits are not looked at.
    info.readOnly = (st.st_mode & S_IWUSR) == 0;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.mtime = st.st_mtime;
    info.mode = st.st_mode & 07777;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    return info;
}

bool convert(const char* to, const char* from, const std::string& in, std::string& out)
{
    out.clear();
    if (in.empty())
        return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four output bytes per input byte plus slack covers both directions used here: a two-byte GBK
    // character becomes at most three UTF-8 bytes, and UTF-8 to GBK never grows. Running out of
    // room would make iconv fail and the conversion return false.
    std::string result(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = result.data();
    std::size_t dstLeft = result.size();
    std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    bool ok = rc != static_cast<std::size_t>(-1) && srcLeft == 0;
    // An irreversible conversion (a character replaced by a substitute) is a failure too.
    if (ok && rc != 0)
        ok = false;
    // The final call with no input writes any shift sequence the target needs to return to its
    // initial state.
    if (ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        ok = false;
    iconv_close(cd);
    if (!ok)
        return false;
    result.resize(result.size() - dstLeft);
    out = std::move(result);
    return true;
}

// Writes all n bytes through put(bytes, count, done), done being the count already written; goes on
// after interrupted and partial writes. 0 when every byte went, otherwise the failure's errno, or
// ENOSPC when a write took nothing.
template <typename Put>
int writeEvery(const void* data, std::size_t n, Put put)
{
    auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
        // done is passed so a positioned writer can add it to its base offset; a plain write
        // ignores it because the file position advances by itself.
        ssize_t got = put(p + done, n - done, static_cast<std::uint64_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno != 0 ? errno : EIO;
        }
        // A write that accepts nothing would otherwise loop forever; it is reported as a full
        // disk.
        if (got == 0)
            return ENOSPC;
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

// True for err 0; otherwise records the problem the error stands for.
bool succeeded(int err, Problem& problem)
{
    if (err != 0)
        problem = problemOf(err);
    return err == 0;
}

} // namespace

FileInfo stat(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return FileInfo{};
    FileInfo info = fromStat(st);
    // stat follows links, so the link flag needs a separate lstat of the path itself.
    info.link = lstatIsLink(path);
    return info;
}

bool lstatIsLink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool linkLeadsNowhere(const std::string& path)
{
    struct stat st;
    if (!lstatIsLink(path) || ::stat(path.c_str(), &st) == 0)
        return false;
    // errno still holds the result of the failed stat above; other errors, such as EACCES, do not
    // count as leading nowhere.
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG;
}

std::string resolveLink(const std::string& path)
{
    if (!lstatIsLink(path))
        return path;
    // realpath resolves every link along the path into an absolute path; when it fails, for
    // example on a dangling link, the path comes back unchanged.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string result(real);
    std::free(real);
    return result;
}

bool listFolder(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno before each call is
        // what tells the two apart.
        errno = 0;
        dirent* ent = ::readdir(dir);
        if (!ent) {
            ok = errno == 0;
            break;
        }
        if (std::strcmp(ent->d_name, ".") == 0 || std::strcmp(ent->d_name, "..") == 0)
            continue;
        names.emplace_back(ent->d_name);
    }
    ::closedir(dir);
    return ok;
}

std::uint32_t dosStamp(std::int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!::localtime_r(&t, &tm))
        return (1u << 21) | (1u << 16); // 1980-01-01 00:00:00
    int year = tm.tm_year + 1900;
    if (year < 1980)
        return (1u << 21) | (1u << 16);
    // Past the last year the 7-bit year field can hold, every field takes its largest value, with
    // 29 two-second units for the seconds.
    if (year > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    // The date packs year minus 1980 in bits 9 to 15, month in 5 to 8 and day in 0 to 4; the time
    // packs hours in 11 to 15, minutes in 5 to 10 and halved seconds in 0 to 4, so odd seconds
    // round down.
    std::uint32_t date = (static_cast<std::uint32_t>(year - 1980) << 9) | (static_cast<std::uint32_t>(tm.tm_mon + 1) << 5)
        | static_cast<std::uint32_t>(tm.tm_mday);
    std::uint32_t time = (static_cast<std::uint32_t>(tm.tm_hour) << 11) | (static_cast<std::uint32_t>(tm.tm_min) << 5)
        | static_cast<std::uint32_t>(tm.tm_sec / 2);
    return (date << 16) | time;
}

Problem folderWritable(const std::string& folder)
{
    struct statvfs vfs;
    // A read-only mount is reported as such first; when statvfs itself fails, access alone
    // decides, and creating a file needs both write and search permission on the folder.
    if (::statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY))
        return Problem::ReadOnlyFs;
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return problemOf(errno);
    return Problem::None;
}

bool fileWritable(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

std::uint32_t foldCase(std::uint32_t codePoint)
{
    // The character tables of the built-in UTF-8 locale, independent of the
    // locale the calling program has set; released when the library is unloaded.
    struct Utf8Tables {
        locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        ~Utf8Tables()
        {
            if (l)
                ::freelocale(l);
        }
    };
    static const Utf8Tables tables;
    const locale_t utf8 = tables.l;
    if (codePoint < 0x80 || !utf8) {
        if (codePoint >= 'A' && codePoint <= 'Z')
            return codePoint - 'A' + 'a';
        return codePoint;
    }
    // Going through upper case first gives characters that share one capital the same key: Greek σ
    // and final ς both map to Σ and then to σ.
    const wint_t upper = ::towupper_l(static_cast<wint_t>(codePoint), utf8);
    return static_cast<std::uint32_t>(::towlower_l(upper, utf8));
}

bool utf8ToGbk(const std::string& utf8, std::string& gbk)
{
    return convert("GBK", "UTF-8", utf8, gbk);
}

bool gbkToUtf8(const std::string& gbk, std::string& utf8)
{
    return convert("UTF-8", "GBK", gbk, utf8);
}

File::~File()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void File::note()
{
    problem_ = problemOf(errno);
}

bool File::openRead(const std::string& path)
{
    // O_NOCTTY keeps a terminal device opened here from becoming the controlling terminal;
    // O_CLOEXEC keeps the descriptor out of child processes.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        note();
        return false;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return true;
}

bool File::createUnique(const std::string& folder, const char* prefix, std::string& path)
{
    std::random_device rd;
    // Seeded from the random device and the process ID, so processes started together draw
    // different name sequences.
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ static_cast<std::uint64_t>(::getpid()));
    static const char hex[] = "0123456789ABCDEF";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t r = gen();
        // The leading dot makes the temporary file one of the names scanFolder passes over, so a
        // file created inside the folder being packed is not offered.
        std::string name = std::string(".") + prefix;
        for (int i = 0; i < 8; ++i)
            name += hex[(r >> (i * 4)) & 15];
        name += ".tmp";
        std::string candidate = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
        // 0666 lets the process umask decide the permissions, as for any new file.
        fd_ = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            path = candidate;
            return true;
        }
        // O_EXCL makes an existing name fail with EEXIST instead of opening it, so only that error
        // leads to another try; after 100 clashes note records the last errno, EEXIST.
        if (errno != EEXIST) {
            note();
            return false;
        }
    }
    note();
    return false;
}

FileInfo File::info() const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return FileInfo{};
    return fromStat(st);
}

long long File::read(void* buffer, std::size_t n)
{
    for (;;) {
        ssize_t got = ::read(fd_, buffer, n);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            note();
            return -1;
        }
    }
}

long long File::readAt(void* buffer, std::size_t n, std::uint64_t offset)
{
    // No file reaches 2^63 bytes: a read from there on finds nothing.
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    // Checking n against kLimit - offset keeps offset + done from passing the largest off_t.
    if (offset > kLimit || n > kLimit - offset)
        return 0;
    std::size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < n) {
        ssize_t got = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            note();
            return -1;
        }
        // The loop stops short only at the end of the file, so a count below n means the file
        // ended.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

bool File::writeAll(const void* data, std::size_t n)
{
    const int err = writeEvery(data, n, [this](const char* p, std::size_t left, std::uint64_t) {
        return ::write(fd_, p, left);
    });
    return succeeded(err, problem_);
}

bool File::writeAt(const void* data, std::size_t n, std::uint64_t offset)
{
    const int err = writeEvery(data, n, [this, offset](const char* p, std::size_t left, std::uint64_t done) {
        return ::pwrite(fd_, p, left, static_cast<off_t>(offset + done));
    });
    return succeeded(err, problem_);
}

bool File::truncate(std::uint64_t size)
{
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        note();
        return false;
    }
    // Moving the position to the new end makes later appending writes continue from there instead
    // of from the old end.
    return seek(size);
}

bool File::seek(std::uint64_t offset)
{
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        note();
        return false;
    }
    return true;
}

bool File::sync()
{
    if (::fsync(fd_) != 0) {
        note();
        return false;
    }
    return true;
}

bool File::setMode(std::uint32_t mode)
{
    if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
        note();
        return false;
    }
    return true;
}

bool File::close()
{
    if (fd_ < 0)
        return true;
    int rc = ::close(fd_);
    // The descriptor is forgotten even when close fails, so the destructor never closes it a
    // second time.
    fd_ = -1;
    if (rc != 0) {
        note();
        return false;
    }
    return true;
}

bool replaceFile(const std::string& from, const std::string& to)
{
    // rename replaces an existing target in one step only within one file system; across file
    // systems it fails and leaves both files in place.
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

} // namespace bundlor::platform
