// Walks the folder to pack and offers every file that passes the attribute
// and mask rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bundlor {

// DOS attribute bits, as the archive records them.
constexpr std::uint32_t kAttrReadOnly = 0x01;
constexpr std::uint32_t kAttrHidden = 0x02;
constexpr std::uint32_t kAttrSystem = 0x04;
constexpr std::uint32_t kAttrDirectory = 0x10;
constexpr std::uint32_t kAttrArchive = 0x20;

struct FoundFile {
    std::string path;           // full path
    std::string relativeName;   // below the packed folder, '/' separated
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    std::uint32_t attributes = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// A wildcard mask: '*' any run of bytes, '?' any one byte, everything else
// itself without regard to ASCII case. "*.*" stands for every name, and a
// mask ending in '.' matches names without an extension.
class Mask {
public:
    explicit Mask(const std::string& text);
    bool matches(const std::string& name) const;

private:
    struct State {
        bool skipTo = false;
        bool any = false;
        char literal = 0;
    };
    bool matchStates(const std::string& name) const;
    std::vector<State> states_;
    bool trailingDot_ = false;
};

struct ScanResult {
    std::vector<FoundFile> files;    // depth first, names in byte order within a folder
    // The first problem the walk met: ZIPDIR_FOLDER_NOT_LISTED for a sub-folder
    // that could not be listed, ZIPDIR_OPEN_ERROR for an entry whose type could
    // not be determined; 0 when there was none.
    int firstProblem = 0;
    std::size_t firstProblemBefore = 0; // files found before it
};

// Walks folder and its sub-folders. Names beginning with '.' (hidden files
// and folders, as the system marks them) are passed over, folders reached
// through a symbolic link are not walked, and only regular files are offered
// (devices, pipes, sockets and links that lead nowhere or round in a loop are
// system entries). Returns false when folder itself cannot be listed.
bool scanFolder(const std::string& folder, const std::vector<Mask>& masks, ScanResult& result);

// Windows attribute include rule: a file is taken when its attribute word is
// 0 or has ARCHIVE, READONLY, COMPRESSED, ENCRYPTED or NOT_CONTENT_INDEXED set.
bool attributesTaken(std::uint32_t attributes);

} // namespace bundlor
