#include "existing_archive.h"

#include "bytes.h"
#include "names.h"
#include "zip_layout.h"
#include "zipdir.h"

#include <algorithm>

namespace bundlor {

namespace {

struct EndRecord {
    std::uint64_t position = 0;   // of the end record (or of the zip64 record when present)
    std::uint64_t entries = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;
    bool spanned = false;
    std::string comment;
};

bool readExact(platform::File& file, std::uint64_t offset, std::size_t n, std::string& out)
{
    out.assign(n, '\0');
    return file.readAt(out.data(), n, offset) == static_cast<long long>(n);
}

// Looks for the end of central directory record from the end of the file,
// with the zip64 records in front of it when it has them. Also accepts the
// 26-byte end record that earlier versions of this library wrote for
// archives of 4 GiB or more.
int findEndRecord(platform::File& file, std::uint64_t size, EndRecord& end)
{
    const std::uint64_t span = std::min<std::uint64_t>(size, 0xFFFF + kEndRecordSize + kZip64LocatorSize);
    std::string tail;
    if (!readExact(file, size - span, static_cast<std::size_t>(span), tail))
        return ZIPDIR_DAMAGED_ARCHIVE;
    const auto* b = reinterpret_cast<const unsigned char*>(tail.data());
    for (std::size_t i = tail.size() >= 22 ? tail.size() - 22 : 0; i + 4 <= tail.size(); --i) {
        std::uint32_t sig = get32(b + i);
        if (sig == kSigEnd && i + kEndRecordSize <= tail.size()) {
            std::size_t commentLength = get16(b + i + 20);
            if (i + kEndRecordSize + commentLength <= tail.size()) {
                end.position = size - span + i;
                end.spanned = get16(b + i + 4) != 0 || get16(b + i + 6) != 0;
                end.entries = get16(b + i + 10);
                end.directorySize = get32(b + i + 12);
                end.directoryOffset = get32(b + i + 16);
                end.comment.assign(tail, i + kEndRecordSize, commentLength);
                // zip64: a locator right in front of the end record points at the zip64 record.
                if (i >= kZip64LocatorSize && get32(b + i - kZip64LocatorSize) == kSigZip64Locator) {
                    const unsigned char* loc = b + i - kZip64LocatorSize;
                    if (get32(loc + 4) != 0 || get32(loc + 16) > 1)
                        end.spanned = true;
                    std::uint64_t recordAt = get64(loc + 8);
                    std::string rec;
                    std::uint64_t expected = end.position - kZip64LocatorSize - kZip64EndSize;
                    if (!readExact(file, recordAt, kZip64EndSize, rec) || get32(rec.data()) != kSigZip64End) {
                        // An archive behind a stub whose offsets do not count the stub.
                        if (end.position < kZip64LocatorSize + kZip64EndSize
                            || !readExact(file, expected, kZip64EndSize, rec) || get32(rec.data()) != kSigZip64End)
                            return ZIPDIR_DAMAGED_ARCHIVE;
                        recordAt = expected;
                    }
                    if (get32(rec.data() + 16) != 0 || get32(rec.data() + 20) != 0)
                        end.spanned = true;
                    end.position = recordAt;
                    end.entries = get64(rec.data() + 32);
                    end.directorySize = get64(rec.data() + 40);
                    end.directoryOffset = get64(rec.data() + 48);
                }
                return 0;
            }
        }
        if (sig == kSigOldLargeEnd && i + kOldLargeEndSize <= tail.size()) {
            std::size_t commentLength = get16(b + i + 24);
            if (i + kOldLargeEndSize + commentLength <= tail.size()) {
                end.position = size - span + i;
                end.spanned = get16(b + i + 4) != 0 || get16(b + i + 6) != 0;
                end.entries = get16(b + i + 10);
                end.directorySize = get32(b + i + 12);
                end.directoryOffset = get64(b + i + 16);
                end.comment.assign(tail, i + kOldLargeEndSize, commentLength);
                return 0;
            }
        }
        if (i == 0)
            break;
    }
    return ZIPDIR_NOT_A_ZIP;
}

struct Sizes {
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;
    std::uint64_t offset = 0;
    bool bad = false;
};

// Applies the zip64 block (id 1) and the 4 GiB block of earlier versions of
// this library (id 100) of a central extra field to the 32-bit values.
Sizes centralSizes(const std::string& record, const std::string& extra, KeptEntry& entry)
{
    Sizes s;
    s.compressed = get32(record.data() + 20);
    s.uncompressed = get32(record.data() + 24);
    s.offset = get32(record.data() + 42);
    const bool disk64 = get16(record.data() + 34) == 0xFFFF;
    const auto* b = reinterpret_cast<const unsigned char*>(extra.data());
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        std::uint16_t id = get16(b + pos);
        std::size_t len = get16(b + pos + 2);
        std::size_t data = pos + 4;
        if (data + len > extra.size())
            break;
        if (id == kExtraZip64) {
            std::size_t at = data;
            auto take = [&](std::uint64_t& field, bool isOffset) {
                if (field != 0xFFFFFFFFu)
                    return;
                if (at + 8 > data + len) {
                    s.bad = true;
                    return;
                }
                field = get64(b + at);
                if (isOffset)
                    entry.offsetField64 = static_cast<int>(at);
                at += 8;
            };
            take(s.uncompressed, false);
            take(s.compressed, false);
            take(s.offset, true);
            (void)disk64;
        } else if (id == kExtraOldLarge && len >= 6) {
            s.compressed |= static_cast<std::uint64_t>(get16(b + data)) << 32;
            s.uncompressed |= static_cast<std::uint64_t>(get16(b + data + 2)) << 32;
            s.offset |= static_cast<std::uint64_t>(get16(b + data + 4)) << 32;
            entry.offsetFieldHigh = static_cast<int>(data + 4);
        }
        pos = data + len;
    }
    return s;
}

// Length of the data descriptor that follows an entry's data when flag bit 3
// is set: 12 or 16 bytes (with its optional signature), 20 or 24 with 64-bit sizes.
std::uint64_t descriptorLength(platform::File& file, std::uint64_t at, std::uint32_t crc, const Sizes& s)
{
    std::string d;
    d.assign(24, '\0');
    long long got = file.readAt(d.data(), 24, at);
    if (got < 12)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(d.data());
    const bool signature = get32(b) == kSigDescriptor;
    const unsigned char* p = signature ? b + 4 : b;
    const long long base = signature ? 4 : 0;
    if (got >= base + 12 && get32(p) == crc && get32(p + 4) == static_cast<std::uint32_t>(s.compressed)
        && get32(p + 8) == static_cast<std::uint32_t>(s.uncompressed))
        return static_cast<std::uint64_t>(base + 12);
    if (got >= base + 20 && get32(p) == crc && get64(p + 4) == s.compressed && get64(p + 12) == s.uncompressed)
        return static_cast<std::uint64_t>(base + 20);
    return signature ? 16 : 12;
}

} // namespace

int readExistingArchive(platform::File& file, std::uint64_t size, ExistingArchive& archive)
{
    archive = ExistingArchive{};
    if (size < kEndRecordSize)
        return ZIPDIR_NOT_A_ZIP;
    EndRecord end;
    if (int rc = findEndRecord(file, size, end))
        return rc;
    if (end.spanned)
        return ZIPDIR_NOT_WRITABLE;
    archive.comment = end.comment;
    if (end.entries == 0)
        return 0;

    // The directory is where the end record says, or right in front of the end
    // record when the recorded offsets do not count a stub before the archive.
    std::int64_t adjust = 0;
    std::string probe;
    if (end.directorySize > end.position)
        return ZIPDIR_DAMAGED_ARCHIVE;
    if (!readExact(file, end.directoryOffset, 4, probe) || get32(probe.data()) != kSigCentral) {
        std::uint64_t expected = end.position - end.directorySize;
        if (!readExact(file, expected, 4, probe) || get32(probe.data()) != kSigCentral)
            return ZIPDIR_DAMAGED_ARCHIVE;
        adjust = static_cast<std::int64_t>(expected) - static_cast<std::int64_t>(end.directoryOffset);
    }
    const std::uint64_t directoryStart = end.directoryOffset + static_cast<std::uint64_t>(adjust);
    const std::uint64_t directoryEnd = directoryStart + end.directorySize;
    if (directoryEnd > end.position)
        return ZIPDIR_DAMAGED_ARCHIVE;
    std::string directory;
    if (!readExact(file, directoryStart, static_cast<std::size_t>(end.directorySize), directory))
        return ZIPDIR_DAMAGED_ARCHIVE;

    std::size_t pos = 0;
    std::uint64_t firstEntry = directoryStart;
    for (std::uint64_t n = 0; n < end.entries; ++n) {
        if (pos + kCentralSize > directory.size())
            return ZIPDIR_DAMAGED_ARCHIVE;
        const char* rec = directory.data() + pos;
        if (get32(rec) != kSigCentral)
            return ZIPDIR_DAMAGED_ARCHIVE;
        std::size_t nameLength = get16(rec + 28);
        std::size_t extraLength = get16(rec + 30);
        std::size_t commentLength = get16(rec + 32);
        if (pos + kCentralSize + nameLength + extraLength + commentLength > directory.size() || nameLength == 0)
            return ZIPDIR_DAMAGED_ARCHIVE;
        KeptEntry entry;
        entry.central.assign(rec, kCentralSize);
        entry.name.assign(rec + kCentralSize, nameLength);
        entry.extra.assign(rec + kCentralSize + nameLength, extraLength);
        entry.comment.assign(rec + kCentralSize + nameLength + extraLength, commentLength);
        pos += kCentralSize + nameLength + extraLength + commentLength;

        const std::uint16_t flags = get16(rec + 8);
        entry.readableName = fromStoredName(entry.name, flags);
        if (isUnsafeName(entry.readableName))
            return ZIPDIR_UNSAFE_NAME;
        if (get16(rec + 34) != 0)
            return ZIPDIR_NOT_WRITABLE;
        Sizes sizes = centralSizes(entry.central, entry.extra, entry);
        if (sizes.bad)
            return ZIPDIR_DAMAGED_ARCHIVE;

        entry.localOffset = sizes.offset + static_cast<std::uint64_t>(adjust);
        std::string local;
        if (entry.localOffset + kLocalSize > directoryStart || !readExact(file, entry.localOffset, kLocalSize, local)
            || get32(local.data()) != kSigLocal)
            return ZIPDIR_DAMAGED_ARCHIVE;
        std::uint64_t dataStart = entry.localOffset + kLocalSize + get16(local.data() + 26) + get16(local.data() + 28);
        std::uint64_t dataEnd = dataStart + sizes.compressed;
        if (flags & kFlagDescriptor)
            dataEnd += descriptorLength(file, dataEnd, get32(rec + 16), sizes);
        if (dataEnd > directoryStart)
            return ZIPDIR_DAMAGED_ARCHIVE;
        entry.length = dataEnd - entry.localOffset;
        firstEntry = std::min(firstEntry, entry.localOffset);
        archive.entries.push_back(std::move(entry));
    }
    archive.stubLength = firstEntry;
    return 0;
}

} // namespace bundlor
