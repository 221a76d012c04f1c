#include "existing_archive.h"

#include "bytes.h"
#include "names.h"
#include "zip_layout.h"
#include "zipdir.h"

#include <algorithm>

namespace bundlor {

namespace {

// Every offset and size below comes from the file and may hold any value:
// each is compared with a position already known to lie inside the file
// before it takes part in a sum, so no computation can wrap.

struct EndRecord {
    std::uint64_t position = 0;   // of the end record (or of the zip64 record when present)
    std::uint64_t entries = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;
    bool countIs16Bit = true;     // the entry count comes from a 16-bit field
    bool spanned = false;
    std::string comment;
};

bool readExact(platform::File& file, std::uint64_t offset, std::size_t n, std::string& out)
{
    out.assign(n, '\0');
    return file.readAt(out.data(), n, offset) == static_cast<long long>(n);
}

// Reads the zip64 end record that the locator at locatorAt points to. The
// record lies in front of the locator; an archive behind a stub whose offsets
// do not count the stub has it right there instead of where the locator says.
int readZip64End(platform::File& file, std::uint64_t locatorAt, const unsigned char* locator, EndRecord& end)
{
    if (get32(locator + 4) != 0 || get32(locator + 16) > 1)
        end.spanned = true;
    if (locatorAt < kZip64EndSize)
        return ZIPDIR_DAMAGED_ARCHIVE;
    const std::uint64_t expected = locatorAt - kZip64EndSize;
    std::uint64_t recordAt = get64(locator + 8);
    std::string rec;
    if (recordAt > expected || !readExact(file, recordAt, kZip64EndSize, rec) || get32(rec.data()) != kSigZip64End) {
        if (!readExact(file, expected, kZip64EndSize, rec) || get32(rec.data()) != kSigZip64End)
            return ZIPDIR_DAMAGED_ARCHIVE;
        recordAt = expected;
    }
    if (get32(rec.data() + 16) != 0 || get32(rec.data() + 20) != 0)
        end.spanned = true;
    end.position = recordAt;
    end.entries = get64(rec.data() + 32);
    end.directorySize = get64(rec.data() + 40);
    end.directoryOffset = get64(rec.data() + 48);
    end.countIs16Bit = false;
    return 0;
}

// Looks for the end of central directory record from the end of the file,
// with the zip64 records in front of it when it has them. Also accepts the
// 26-byte end record that earlier versions of this library wrote for
// archives of 4 GiB or more. ZIPDIR_NOT_A_ZIP when there is none.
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
                if (i >= kZip64LocatorSize && get32(b + i - kZip64LocatorSize) == kSigZip64Locator)
                    return readZip64End(file, end.position - kZip64LocatorSize, b + i - kZip64LocatorSize, end);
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

// True when any zip header signature stands anywhere in the file: such a
// file is a zip archive, even when it is too damaged to be read. A file that
// cannot be read through counts as one too, so that it is never replaced.
bool holdsZipSignature(platform::File& file, std::uint64_t size)
{
    constexpr std::size_t kBlock = 1 << 20;
    std::string block;
    std::uint64_t at = 0;
    while (at < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - at));
        block.resize(want);
        const long long got = file.readAt(block.data(), want, at);
        if (got != static_cast<long long>(want))
            return true;
        const auto* b = reinterpret_cast<const unsigned char*>(block.data());
        for (std::size_t i = 0; i + 4 <= want; ++i) {
            if (b[i] != 'P')
                continue;
            switch (get32(b + i)) {
            case kSigLocal:
            case kSigCentral:
            case kSigEnd:
            case kSigDescriptor:
            case kSigZip64End:
            case kSigZip64Locator:
            case kSigOldLargeEnd:
                return true;
            default:
                break;
            }
        }
        if (want < 4 || at + want >= size)
            break;
        at += want - 3; // a signature may straddle two blocks
    }
    return false;
}

// An extra field is a row of blocks, each a 2-byte id and a 2-byte size
// followed by that many bytes. True when every block lies within the field;
// fewer than 4 bytes left at its end start no block. A block that runs past
// its field would make a reader take the bytes after it for another block,
// or read beyond the header.
bool extraBlocksFit(const std::string& extra)
{
    const auto* b = reinterpret_cast<const unsigned char*>(extra.data());
    std::size_t pos = 0;
    while (extra.size() - pos >= 4) {
        const std::size_t len = get16(b + pos + 2);
        if (len > extra.size() - pos - 4)
            return false;
        pos += 4 + len;
    }
    return true;
}

struct Sizes {
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;
    std::uint64_t offset = 0;
    bool bad = false;
};

// Applies the zip64 block (id 1) and the 4 GiB block of earlier versions of
// this library (id 100) of an extra field to the 32-bit values. The local
// form of both blocks has no offset. Positions of the offset fields found go
// to entry when it is given.
void applyLargeExtras(const std::string& extra, bool central, Sizes& s, KeptEntry* entry)
{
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
                if (isOffset && entry)
                    entry->offsetField64 = static_cast<int>(at);
                at += 8;
            };
            take(s.uncompressed, false);
            take(s.compressed, false);
            if (central)
                take(s.offset, true);
        } else if (id == kExtraOldLarge && len >= (central ? 6u : 4u)) {
            s.compressed |= static_cast<std::uint64_t>(get16(b + data)) << 32;
            s.uncompressed |= static_cast<std::uint64_t>(get16(b + data + 2)) << 32;
            if (central) {
                s.offset |= static_cast<std::uint64_t>(get16(b + data + 4)) << 32;
                if (entry)
                    entry->offsetFieldHigh = static_cast<int>(data + 4);
            }
        }
        pos = data + len;
    }
}

Sizes centralSizes(const std::string& record, const std::string& extra, KeptEntry& entry)
{
    Sizes s;
    s.compressed = get32(record.data() + 20);
    s.uncompressed = get32(record.data() + 24);
    s.offset = get32(record.data() + 42);
    applyLargeExtras(extra, true, s, &entry);
    return s;
}

// The local extra field must be a sound row of blocks. Without a data
// descriptor a local header carries the entry's sizes itself; they must be
// the central record's, or a reader going front to back would find other
// entries than the directory.
bool localHeaderAgrees(platform::File& file, const std::string& local, std::uint64_t extraAt, std::size_t extraLength,
                       const Sizes& central)
{
    std::string extra;
    if (!readExact(file, extraAt, extraLength, extra) || !extraBlocksFit(extra))
        return false;
    if (get16(local.data() + 6) & kFlagDescriptor)
        return true;
    Sizes s;
    s.compressed = get32(local.data() + 18);
    s.uncompressed = get32(local.data() + 22);
    applyLargeExtras(extra, false, s, nullptr);
    return !s.bad && s.compressed == central.compressed && s.uncompressed == central.uncompressed;
}

// Length of the data descriptor that follows an entry's data when flag bit 3
// is set: 12 or 16 bytes (with its optional signature), 20 or 24 with 64-bit sizes.
// at lies inside the file.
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
    if (get32(b) == kSigLocal || get32(b) == kSigCentral)
        return 0; // the flag is set, but the next header follows at once
    return signature ? 16 : 12;
}

// Where the central directory starts, and the shift to add to every recorded
// offset: the directory is where the end record says, or right in front of
// the end records when the recorded offsets do not count a stub before the
// archive (or count bytes that are no longer there).
int locateDirectory(platform::File& file, std::uint64_t size, const EndRecord& end, std::uint64_t& start,
                    std::int64_t& shift)
{
    if (end.directorySize > end.position || end.directoryOffset > size)
        return ZIPDIR_DAMAGED_ARCHIVE;
    const std::uint64_t expected = end.position - end.directorySize;
    std::string probe;
    if (end.directoryOffset <= expected && readExact(file, end.directoryOffset, 4, probe)
        && get32(probe.data()) == kSigCentral) {
        start = end.directoryOffset;
        shift = 0;
        return 0;
    }
    if (!readExact(file, expected, 4, probe) || get32(probe.data()) != kSigCentral)
        return ZIPDIR_DAMAGED_ARCHIVE;
    // Both values are at most the file's size, far below 2^63.
    start = expected;
    shift = static_cast<std::int64_t>(expected) - static_cast<std::int64_t>(end.directoryOffset);
    return 0;
}

// Finds the local header, name, data and data descriptor of one central
// record in front of the directory; sets the entry's offset and length.
int placeEntry(platform::File& file, const char* record, const Sizes& sizes, std::uint64_t size,
               std::uint64_t directoryStart, std::int64_t shift, KeptEntry& entry)
{
    if (sizes.offset > size)
        return ZIPDIR_DAMAGED_ARCHIVE;
    const std::int64_t at = static_cast<std::int64_t>(sizes.offset) + shift;
    if (at < 0)
        return ZIPDIR_DAMAGED_ARCHIVE;
    entry.localOffset = static_cast<std::uint64_t>(at);
    if (entry.localOffset > directoryStart || directoryStart - entry.localOffset < kLocalSize)
        return ZIPDIR_DAMAGED_ARCHIVE;
    std::string local;
    if (!readExact(file, entry.localOffset, kLocalSize, local) || get32(local.data()) != kSigLocal)
        return ZIPDIR_DAMAGED_ARCHIVE;

    // The local header must name the same entry as the central record.
    const std::size_t nameLength = get16(local.data() + 26);
    const std::size_t extraLength = get16(local.data() + 28);
    std::string localName;
    if (nameLength != entry.name.size()
        || !readExact(file, entry.localOffset + kLocalSize, nameLength, localName) || localName != entry.name)
        return ZIPDIR_DAMAGED_ARCHIVE;

    const std::uint64_t dataStart = entry.localOffset + kLocalSize + nameLength + extraLength;
    if (dataStart > directoryStart || sizes.compressed > directoryStart - dataStart)
        return ZIPDIR_DAMAGED_ARCHIVE;
    // Both must agree on whether a data descriptor follows the data, and on the sizes.
    if (((get16(local.data() + 6) ^ get16(record + 8)) & kFlagDescriptor) != 0
        || !localHeaderAgrees(file, local, entry.localOffset + kLocalSize + nameLength, extraLength, sizes))
        return ZIPDIR_DAMAGED_ARCHIVE;
    std::uint64_t dataEnd = dataStart + sizes.compressed;
    if (get16(record + 8) & kFlagDescriptor)
        dataEnd += descriptorLength(file, dataEnd, get32(record + 16), sizes);
    if (dataEnd > directoryStart)
        return ZIPDIR_DAMAGED_ARCHIVE;
    entry.length = dataEnd - entry.localOffset;
    return 0;
}

// No two entries may share bytes: copying each would repeat them.
bool entriesOverlap(const std::vector<KeptEntry>& entries)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    spans.reserve(entries.size());
    for (const KeptEntry& e : entries)
        spans.emplace_back(e.localOffset, e.localOffset + e.length);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            return true;
    return false;
}

} // namespace

int readExistingArchive(platform::File& file, std::uint64_t size, ExistingArchive& archive)
{
    archive = ExistingArchive{};
    EndRecord end;
    const int found = size >= kEndRecordSize ? findEndRecord(file, size, end) : ZIPDIR_NOT_A_ZIP;
    if (found == ZIPDIR_NOT_A_ZIP)
        return holdsZipSignature(file, size) ? ZIPDIR_DAMAGED_ARCHIVE : ZIPDIR_NOT_A_ZIP;
    if (found)
        return found;
    if (end.spanned)
        return ZIPDIR_NOT_WRITABLE;
    archive.comment = end.comment;
    if (end.entries == 0 && end.directorySize == 0) {
        // An empty archive: whatever stands in front of its end record is
        // kept as a stub, so that nothing of the file is lost.
        archive.stubLength = end.position;
        return 0;
    }

    std::uint64_t directoryStart = 0;
    std::int64_t shift = 0;
    if (int rc = locateDirectory(file, size, end, directoryStart, shift))
        return rc;
    std::string directory;
    if (!readExact(file, directoryStart, static_cast<std::size_t>(end.directorySize), directory))
        return ZIPDIR_DAMAGED_ARCHIVE;

    // Every record of the directory is read, however many the end record
    // counts, so that no entry is lost unnoticed; the counts must agree.
    std::size_t pos = 0;
    std::uint64_t firstEntry = directoryStart;
    while (pos + 4 <= directory.size() && get32(directory.data() + pos) == kSigCentral) {
        if (pos + kCentralSize > directory.size())
            return ZIPDIR_DAMAGED_ARCHIVE;
        const char* rec = directory.data() + pos;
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
        if (!extraBlocksFit(entry.extra))
            return ZIPDIR_DAMAGED_ARCHIVE;
        Sizes sizes = centralSizes(entry.central, entry.extra, entry);
        if (sizes.bad)
            return ZIPDIR_DAMAGED_ARCHIVE;
        if (int rc = placeEntry(file, rec, sizes, size, directoryStart, shift, entry))
            return rc;
        firstEntry = std::min(firstEntry, entry.localOffset);
        archive.entries.push_back(std::move(entry));
    }
    const std::uint64_t records = archive.entries.size();
    const bool countAgrees = end.countIs16Bit ? (records & 0xFFFF) == end.entries : records == end.entries;
    if (!countAgrees || entriesOverlap(archive.entries))
        return ZIPDIR_DAMAGED_ARCHIVE;
    archive.stubLength = firstEntry;
    return 0;
}

} // namespace bundlor
