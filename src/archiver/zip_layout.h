// The zip format as this library writes it: signatures, header sizes and the
// builders of the local header, the central directory record and the end
// records, with the standard zip64 records where a value needs 64 bits.
#pragma once

#include <cstdint>
#include <string>

namespace bundlor {

constexpr std::uint32_t kSigLocal = 0x04034b50;
constexpr std::uint32_t kSigCentral = 0x02014b50;
constexpr std::uint32_t kSigEnd = 0x06054b50;
constexpr std::uint32_t kSigDescriptor = 0x08074b50;
constexpr std::uint32_t kSigZip64End = 0x06064b50;
constexpr std::uint32_t kSigZip64Locator = 0x07064b50;
constexpr std::uint32_t kSigOldLargeEnd = 0x06055b50; // earlier versions of this library

constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kOldLargeEndSize = 26;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;

constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraOldLarge = 100;
constexpr std::uint16_t kFlagDescriptor = 0x0008;

constexpr std::uint16_t kMethodStore = 0;
constexpr std::uint16_t kMethodDeflate = 8;

constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;

// The values of one entry this build writes.
struct EntryHeader {
    std::uint16_t flags = 0;
    std::uint16_t method = kMethodDeflate;
    std::uint32_t dosStamp = 0;     // date in the high word, time in the low word
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localOffset = 0;
    std::uint32_t attributes = 0;   // external attributes (DOS attribute bits)
    bool localZip64 = false;        // the local header carries a zip64 block
    std::string name;               // stored name bytes
};

// True when a file of this size could need 64-bit sizes once written
// (deflate may make incompressible data slightly longer).
bool needsZip64Sizes(std::uint64_t fileSize);

// Local header, name and (when localZip64) the zip64 block.
std::string localHeader(const EntryHeader& entry);

// Central directory record, name and, where needed, the zip64 block.
std::string centralRecord(const EntryHeader& entry);

// End of central directory, preceded by the zip64 end record and locator
// when the entry count, the directory size or its offset need them.
std::string endRecords(std::uint64_t entries, std::uint64_t directoryOffset, std::uint64_t directorySize,
                       const std::string& comment);

} // namespace bundlor
