#include "build.h"

#include "bytes.h"
#include "errors.h"
#include "existing_archive.h"
#include "folder_scan.h"
#include "names.h"
#include "platform.h"
#include "streams.h"
#include "zip_layout.h"

#include <optional>
#include <unordered_set>

namespace bundlor {

namespace {

constexpr std::uint32_t kArchiveAttributeMask = 0x40BF;
constexpr std::uint64_t kTrialLimit = 257; // smaller files are deflated on trial first

std::string stripTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The archive path with ".zip" added when its last element has no extension.
std::string withDefaultExtension(const std::string& path)
{
    return extensionOf(path).empty() ? path + ".zip" : path;
}

int codeFor(platform::Problem problem)
{
    switch (problem) {
    case platform::Problem::DiskFull: return ZIPDIR_DISK_FULL;
    case platform::Problem::ReadOnlyFs: return ZIPDIR_WRITE_PROTECTED;
    case platform::Problem::Denied: return ZIPDIR_NOT_ACCESSIBLE;
    default: return ZIPDIR_WRITE_ERROR;
    }
}

// The problem met first in the order of the folder walk. Rank 2k stands for a
// problem met just before the k-th file found, rank 2k + 1 for one of that file.
struct FirstProblem {
    int code = ZIPDIR_OK;
    std::size_t rank = 0;
    void note(int newCode, std::size_t newRank)
    {
        if (newCode != ZIPDIR_OK && (code == ZIPDIR_OK || newRank < rank)) {
            code = newCode;
            rank = newRank;
        }
    }
};

// The temporary archive: removed unless it has been put in place.
class TempArchive {
public:
    ~TempArchive()
    {
        file.close();
        if (!path.empty() && !placed)
            platform::removeFile(path);
    }
    platform::File file;
    std::string path;
    bool placed = false;
};

bool readAll(platform::File& source, std::string& data, std::uint64_t size)
{
    data.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        long long got = source.read(data.data() + done, data.size() - done);
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Writes one found file as a new entry at the end of out. False when the file
// cannot be opened or read in full; the output is then as it was before.
bool writeNewEntry(const FoundFile& found, ArchiveOutput& out, EntryHeader& h)
{
    platform::File source;
    if (!source.openRead(found.path))
        return false;
    const platform::FileInfo info = source.info();
    if (info.kind != platform::Kind::File)
        return false;
    const std::uint64_t size = info.size;
    StoredName stored = toStoredName(found.relativeName);
    h.name = std::move(stored.bytes);
    h.flags = stored.flags;
    h.dosStamp = platform::dosStamp(info.mtime);
    h.attributes = found.attributes & kArchiveAttributeMask;
    h.localOffset = out.position();
    h.uncompressedSize = size;
    h.localZip64 = needsZip64Sizes(size);
    const bool storeOnly = size == 0 || isStoreOnlyExtension(extensionOf(found.relativeName));
    h.method = storeOnly ? kMethodStore : kMethodDeflate;
    out.write(localHeader(h)); // completed below, once the data is written

    DataResult r;
    if (!storeOnly && size < kTrialLimit) {
        // Small files keep the deflated form only when it is not longer.
        std::string data;
        if (readAll(source, data, size)) {
            std::string deflated;
            deflateBlock(data, deflated);
            r.complete = true;
            r.crc = crc32Of(data.data(), data.size());
            if (deflated.size() > data.size()) {
                h.method = kMethodStore;
                out.write(data);
                r.written = data.size();
            } else {
                out.write(deflated);
                r.written = deflated.size();
            }
        }
    } else if (storeOnly) {
        r = storeData(source, size, out);
    } else {
        r = deflateData(source, size, out);
    }
    if (!r.complete) {
        out.cutBack(h.localOffset);
        return false;
    }
    h.crc = r.crc;
    h.compressedSize = r.written;
    if (!h.localZip64 && h.compressedSize >= kMax32)
        throw BuildError(ZIPDIR_INTERNAL_ERROR);
    const std::string header = localHeader(h);
    out.patch(h.localOffset, header.data(), header.size());
    return true;
}

// The central record of a kept entry, as read, pointing at its new place.
std::string keptCentralRecord(const KeptEntry& e, std::uint64_t newOffset)
{
    std::string central = e.central;
    std::string extra = e.extra;
    if (e.offsetField64 >= 0) {
        set64(extra.data() + e.offsetField64, newOffset);
    } else {
        if (newOffset >= kMax32 && e.offsetFieldHigh < 0)
            throw BuildError(ZIPDIR_INTERNAL_ERROR); // cannot happen: kept entries never move up
        set32(central.data() + 42, static_cast<std::uint32_t>(newOffset));
        if (e.offsetFieldHigh >= 0)
            set16(extra.data() + e.offsetFieldHigh, static_cast<std::uint32_t>(newOffset >> 32));
    }
    return central + e.name + extra + e.comment;
}

} // namespace

int buildArchive(const std::string& folderArg, const std::string& archiveArg)
{
    if (folderArg.empty() || archiveArg.empty())
        return ZIPDIR_INVALID_ARGUMENT;
    if (archiveArg.back() == '/')
        return ZIPDIR_INVALID_DIRECTORY;

    // The target and the folder that receives it.
    std::string target = platform::resolveLink(withDefaultExtension(archiveArg));
    const std::size_t slash = target.find_last_of('/');
    if (slash == std::string::npos)
        return ZIPDIR_INVALID_DIRECTORY; // the archive path must name its folder
    const std::string targetFolder = target.substr(0, slash + 1);
    if (platform::stat(targetFolder).kind != platform::Kind::Folder)
        return ZIPDIR_INVALID_DIRECTORY;
    if (platform::Problem p = platform::folderWritable(targetFolder); p != platform::Problem::None)
        return p == platform::Problem::ReadOnlyFs ? ZIPDIR_WRITE_PROTECTED : ZIPDIR_NOT_ACCESSIBLE;

    const platform::FileInfo targetInfo = platform::stat(target);
    const bool targetExists = targetInfo.kind != platform::Kind::Missing || platform::lstatIsLink(target);
    if (targetExists
        && (targetInfo.kind != platform::Kind::File || targetInfo.readOnly || !platform::fileWritable(target)))
        return ZIPDIR_NOT_WRITABLE;

    const std::string folder = stripTrailingSlashes(folderArg);
    if (platform::stat(folder).kind != platform::Kind::Folder)
        return ZIPDIR_INVALID_DIRECTORY;

    // The old archive, when there is one with content. A file that holds no
    // zip archive at all is simply replaced; a damaged one is kept.
    platform::File input;
    ExistingArchive old;
    if (targetExists && targetInfo.size > 0) {
        if (!input.openRead(target))
            return ZIPDIR_OPEN_ERROR;
        const int rc = readExistingArchive(input, targetInfo.size, old);
        if (rc == ZIPDIR_NOT_A_ZIP)
            old = ExistingArchive{};
        else if (rc != ZIPDIR_OK)
            return rc;
    }

    TempArchive temp;
    if (!temp.file.createUnique(targetFolder, "bdl", temp.path))
        return codeFor(temp.file.lastProblem());
    const platform::FileInfo tempInfo = temp.file.info();

    ScanResult scan;
    if (!scanFolder(folder, {Mask("*.*")}, scan))
        return ZIPDIR_INVALID_DIRECTORY;
    // A file left out for a problem still lets the archive be written with
    // all the others; the problem that comes first in the walk's order decides
    // the result.
    FirstProblem problem;
    problem.note(scan.firstProblem, 2 * scan.firstProblemBefore);
    auto fileProblem = [&](const FoundFile* f, int code) {
        problem.note(code, 2 * static_cast<std::size_t>(f - scan.files.data()) + 1);
    };

    // Found files whose name is already in the archive keep the old entry.
    std::unordered_set<std::string> known;
    for (const KeptEntry& e : old.entries) {
        known.insert(nameKey(e.readableName));
        known.insert(nameKey(e.name));
    }
    std::vector<const FoundFile*> fresh;
    for (const FoundFile& f : scan.files) {
        if (f.device == tempInfo.device && f.inode == tempInfo.inode)
            continue; // our own temporary archive
        if (!isStorableName(toStoredName(f.relativeName))) {
            fileProblem(&f, ZIPDIR_NAME_NOT_STORABLE);
            continue;
        }
        if (known.count(nameKey(f.relativeName)))
            continue;
        fresh.push_back(&f);
    }
    if (fresh.empty() && problem.code == ZIPDIR_OK)
        return ZIPDIR_NOTHING_TO_DO;

    ArchiveOutput out(temp.file);
    std::vector<std::string> directory;
    directory.reserve(old.entries.size() + fresh.size());
    if (old.stubLength > 0 && !copyRange(input, 0, old.stubLength, out))
        return ZIPDIR_DAMAGED_ARCHIVE;
    for (const KeptEntry& e : old.entries) {
        const std::uint64_t at = out.position();
        if (!copyRange(input, e.localOffset, e.length, out))
            return ZIPDIR_DAMAGED_ARCHIVE;
        directory.push_back(keptCentralRecord(e, at));
    }
    for (const FoundFile* f : fresh) {
        EntryHeader h;
        if (!writeNewEntry(*f, out, h)) {
            fileProblem(f, ZIPDIR_OPEN_ERROR);
            continue;
        }
        directory.push_back(centralRecord(h));
    }

    const std::uint64_t directoryOffset = out.position();
    for (const std::string& record : directory)
        out.write(record);
    const std::uint64_t directorySize = out.position() - directoryOffset;
    out.write(endRecords(directory.size(), directoryOffset, directorySize, old.comment));
    out.flush();

    if (targetExists && !temp.file.setMode(targetInfo.mode))
        return codeFor(temp.file.lastProblem());
    if (!temp.file.sync())
        return codeFor(temp.file.lastProblem());
    if (!temp.file.close())
        return codeFor(temp.file.lastProblem());
    input.close();
    if (!platform::replaceFile(temp.path, target))
        return ZIPDIR_REPLACE_FAILED;
    temp.placed = true;
    return problem.code;
}

} // namespace bundlor
