// Reading an archive that already stands at the target path, so its entries
// can be kept byte for byte in the new archive.
#pragma once

#include "platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bundlor {

struct KeptEntry {
    std::string central;          // the 46-byte central directory record as read
    std::string name;             // stored name bytes as read
    std::string extra;            // central extra field as read
    std::string comment;          // entry comment as read
    std::string readableName;     // UTF-8 form, for comparing with found files
    std::uint64_t localOffset = 0; // where the local header starts in the old file
    std::uint64_t length = 0;      // local header, name, extra, data and data descriptor
    int offsetField64 = -1;        // position in extra of a zip64 offset field, or -1
    int offsetFieldHigh = -1;      // position in extra of the old 4 GiB block's offset bits, or -1
};

struct ExistingArchive {
    std::uint64_t stubLength = 0;   // bytes in front of the first entry (self-extractor code)
    std::vector<KeptEntry> entries; // in the order of the old central directory
    std::string comment;            // the archive comment
};

// Reads the archive in file (size bytes). Returns 0 or an error code:
// ZIPDIR_NOT_A_ZIP when the file holds no zip end record, ZIPDIR_DAMAGED_ARCHIVE
// when the directory or an entry cannot be read consistently,
// ZIPDIR_UNSAFE_NAME for a name that leads out of the folder, and
// ZIPDIR_NOT_WRITABLE for an archive spread over several disks.
int readExistingArchive(platform::File& file, std::uint64_t size, ExistingArchive& archive);

} // namespace bundlor
