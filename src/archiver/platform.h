// Everything the library asks of the operating system: files, folders, time
// stamps, the name code page and the final rename. This header is portable;
// platform_posix.cpp implements it for Linux and other POSIX systems, and a
// Windows build supplies its own implementation of the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bundlor::platform {

enum class Kind { Missing, File, Folder, Other };

struct FileInfo {
    Kind kind = Kind::Missing;
    bool link = false;        // the path itself is a symbolic link
    bool readOnly = false;    // the owner may not write it
    std::uint64_t size = 0;
    std::int64_t mtime = 0;   // seconds since the epoch
    std::uint32_t mode = 0;   // permission bits
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Classifies a failed operation so the build can pick its error code.
enum class Problem { None, DiskFull, ReadOnlyFs, Denied, NotFound, Other };

FileInfo stat(const std::string& path);          // follows links; kind Missing when it cannot
bool lstatIsLink(const std::string& path);
// True for a symbolic link whose target does not exist, cannot exist (a name
// too long) or that ends in a loop of links.
bool linkLeadsNowhere(const std::string& path);
// The path a symbolic link finally leads to; the path itself when it is no link.
std::string resolveLink(const std::string& path);

// Names in a folder, "." and ".." left out; false when it cannot be listed.
bool listFolder(const std::string& folder, std::vector<std::string>& names);

// DOS date (high word) and time (low word) of a time stamp in local time,
// limited to the range DOS can hold (1980 to 2107).
std::uint32_t dosStamp(std::int64_t seconds);

// Checks that a folder can receive a new file.
Problem folderWritable(const std::string& folder);
bool fileWritable(const std::string& path);

// GBK (code page 936) conversion of UTF-8 text; false when not every
// character can be converted.
bool utf8ToGbk(const std::string& utf8, std::string& gbk);
bool gbkToUtf8(const std::string& gbk, std::string& utf8);

// The character a case-blind comparison of names sees for a Unicode code
// point (letters of every script folded to one case); the code point itself
// when it has no case.
std::uint32_t foldCase(std::uint32_t codePoint);

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool openRead(const std::string& path);
    // Creates a new file with a unique name "<folder>/.<prefix>XXXXXXXX.tmp".
    bool createUnique(const std::string& folder, const char* prefix, std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    FileInfo info() const;

    // Reads up to n bytes; returns the count read, 0 at the end, -1 on error.
    long long read(void* buffer, std::size_t n);
    // Reads up to n bytes at offset without moving the file position.
    long long readAt(void* buffer, std::size_t n, std::uint64_t offset);
    bool writeAll(const void* data, std::size_t n);
    bool writeAt(const void* data, std::size_t n, std::uint64_t offset);
    bool truncate(std::uint64_t size);
    bool seek(std::uint64_t offset);
    bool sync();
    bool setMode(std::uint32_t mode);
    bool close();

    Problem lastProblem() const { return problem_; }

private:
    void note();
    int fd_ = -1;
    Problem problem_ = Problem::None;
};

// Puts a file in place of another in one step; false leaves both as they were.
bool replaceFile(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);

} // namespace bundlor::platform
