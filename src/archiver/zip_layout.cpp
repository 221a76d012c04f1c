/*
 * Builds the byte images of the zip records this library writes. Each function appends fields
 * through the put16/put32/put64 helpers into a std::string and returns it, so the caller writes
 * the result and keeps track of the offsets. A 32-bit field that cannot hold its value is set to
 * 0xFFFFFFFF, and the real value goes into a zip64 extra block or into the zip64 end records.
 */
#include "zip_layout.h"

#include "bytes.h"

namespace bundlor {

namespace {

constexpr std::uint16_t kVersion = 20;      // deflate
constexpr std::uint16_t kVersionZip64 = 45; // zip64 records
constexpr std::uint16_t kInternalAttributes = 1;

std::uint32_t low32(std::uint64_t v)
{
    // Saturates: 0x100000005 becomes 0xFFFFFFFF, the zip64 marker. A value of exactly 0xFFFFFFFF
    // stays 0xFFFFFFFF, which matches the >= kMax32 tests that also put such values in the zip64
    // block.
    return v >= kMax32 ? kMax32 : static_cast<std::uint32_t>(v);
}

} // namespace

bool needsZip64Sizes(std::uint64_t fileSize)
{
    // zlib's bound for raw deflate output plus a little room.
    const std::uint64_t bound = fileSize + (fileSize >> 12) + (fileSize >> 14) + (fileSize >> 25) + 64;
    // Example: 0xFFF00000 (4,293,918,720) bytes gives 4,293,918,720 + 1,048,320 + 262,080 + 127 +
    // 64 = 4,295,229,311, which is above 0xFFFFFFFF. So this entry gets zip64 sizes even though
    // the file itself fits in 32 bits.
    return bound >= kMax32;
}

std::string localHeader(const EntryHeader& e)
{
    std::string h;
    h.reserve(kLocalSize + e.name.size() + 20);
    put32(h, kSigLocal);
    put16(h, e.localZip64 ? kVersionZip64 : kVersion);
    put16(h, e.flags);
    put16(h, e.method);
    put32(h, e.dosStamp);
    put32(h, e.crc);
    // With localZip64, both size fields hold 0xFFFFFFFF and the real sizes follow in the extra
    // block. Without it, the sizes are cast to 32 bits, so they must fit.
    put32(h, e.localZip64 ? kMax32 : static_cast<std::uint32_t>(e.compressedSize));
    put32(h, e.localZip64 ? kMax32 : static_cast<std::uint32_t>(e.uncompressedSize));
    put16(h, static_cast<std::uint32_t>(e.name.size()));
    // 20 is the size of the zip64 block below: a 2-byte tag, a 2-byte length and two 8-byte sizes,
    // with the uncompressed size first as the zip64 layout orders them.
    put16(h, e.localZip64 ? 20 : 0);
    h += e.name;
    if (e.localZip64) {
        put16(h, kExtraZip64);
        put16(h, 16);
        put64(h, e.uncompressedSize);
        put64(h, e.compressedSize);
    }
    return h;
}

std::string centralRecord(const EntryHeader& e)
{
    std::string extra;
    // Only the fields whose 32-bit slot overflows go into the block, in the order uncompressed,
    // compressed, offset. Example: compressed 5 GiB, uncompressed 6 GiB and offset 100 give a
    // 16-byte extra and a 20-byte block, while the offset stays in its own field.
    if (e.uncompressedSize >= kMax32)
        put64(extra, e.uncompressedSize);
    if (e.compressedSize >= kMax32)
        put64(extra, e.compressedSize);
    if (e.localOffset >= kMax32)
        put64(extra, e.localOffset);
    // An entry whose local header used zip64 keeps version 45 here even when every central value
    // fits.
    const bool zip64 = !extra.empty() || e.localZip64;
    std::string block;
    if (!extra.empty()) {
        put16(block, kExtraZip64);
        put16(block, static_cast<std::uint32_t>(extra.size()));
        block += extra;
    }
    std::string h;
    h.reserve(kCentralSize + e.name.size() + block.size());
    put32(h, kSigCentral);
    put16(h, zip64 ? kVersionZip64 : kVersion); // made by: MS-DOS attributes (high byte 0)
    put16(h, zip64 ? kVersionZip64 : kVersion);
    put16(h, e.flags);
    put16(h, e.method);
    put32(h, e.dosStamp);
    put32(h, e.crc);
    put32(h, low32(e.compressedSize));
    put32(h, low32(e.uncompressedSize));
    put16(h, static_cast<std::uint32_t>(e.name.size()));
    put16(h, static_cast<std::uint32_t>(block.size()));
    put16(h, 0); // comment length
    put16(h, 0); // disk number start
    put16(h, kInternalAttributes);
    put32(h, e.attributes);
    put32(h, low32(e.localOffset));
    h += e.name;
    h += block;
    return h;
}

std::string endRecords(std::uint64_t entries, std::uint64_t directoryOffset, std::uint64_t directorySize,
                       const std::string& comment)
{
    std::string out;
    // A count of exactly 0xFFFF already counts as overflow, because the 16-bit count fields use
    // that value as the zip64 marker.
    const bool zip64 = entries >= 0xFFFF || directoryOffset >= kMax32 || directorySize >= kMax32;
    if (zip64) {
        // The zip64 end record is written right after the central directory, so its offset is
        // where the directory ends. The locator that follows it points there.
        const std::uint64_t recordOffset = directoryOffset + directorySize;
        put32(out, kSigZip64End);
        // The record size leaves out the 4-byte signature and this 8-byte size field itself.
        put64(out, kZip64EndSize - 12);
        put16(out, kVersionZip64);
        put16(out, kVersionZip64);
        // These are the number of this disk and of the disk where the directory starts: the
        // archive is on one disk.
        put32(out, 0);
        put32(out, 0);
        put64(out, entries);
        put64(out, entries);
        put64(out, directorySize);
        put64(out, directoryOffset);
        put32(out, kSigZip64Locator);
        put32(out, 0);
        put64(out, recordOffset);
        // Total number of disks.
        put32(out, 1);
    }
    put32(out, kSigEnd);
    put16(out, 0);
    put16(out, 0);
    // Example: 70,000 entries put 0xFFFF in both counts here and the real 70,000 in the zip64 end
    // record.
    const std::uint32_t count = entries >= 0xFFFF ? 0xFFFF : static_cast<std::uint32_t>(entries);
    put16(out, count);
    put16(out, count);
    put32(out, low32(directorySize));
    put32(out, low32(directoryOffset));
    put16(out, static_cast<std::uint32_t>(comment.size()));
    out += comment;
    return out;
}

} // namespace bundlor
