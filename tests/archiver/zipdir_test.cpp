// Loads libBundlor.so by name, as outside callers do, and checks the archives
// zipdir writes byte by byte with a small reader of its own, and that failed
// or empty builds leave the target exactly as it was.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ZipdirFn = int (*)(const char*, const char*);
// Set from the library's exported symbol in main before any test runs; every case calls the
// archiver through this pointer.
ZipdirFn zipdir = nullptr;

// Counts failed checks across all tests, including those made inside readArchive; main turns a
// nonzero count into exit status 1.
int failures = 0;
// Label printed with each failure; tests reassign it per case so a message names the case that
// failed.
std::string currentTest;

// The do-while(0) wrapper makes the macro one statement, so an unbraced if/else around it, as in
// the README external-attribute check, binds the else correctly.
#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            ++failures;                                                                                                \
            std::fprintf(stderr, "FAIL [%s] %s:%d: %s\n", currentTest.c_str(), __FILE__, __LINE__, #cond);            \
        }                                                                                                              \
    } while (0)

// Each side is evaluated once into a local, so arguments with side effects run a single time; both
// values are cast to long long for the message, which suits integer operands such as sizes, codes
// and header fields.
#define CHECK_EQ(a, b)                                                                                                 \
    do {                                                                                                               \
        auto va_ = (a);                                                                                                \
        auto vb_ = (b);                                                                                                \
        if (!(va_ == vb_)) {                                                                                           \
            ++failures;                                                                                                \
            std::fprintf(stderr, "FAIL [%s] %s:%d: %s == %s (%lld vs %lld)\n", currentTest.c_str(), __FILE__,         \
                         __LINE__, #a, #b, static_cast<long long>(va_), static_cast<long long>(vb_));                  \
        }                                                                                                              \
    } while (0)

std::string readFile(const fs::path& p)
{
    // Opened in binary mode so archive bytes and CR LF pairs come back unchanged; a file that
    // cannot be opened reads as an empty string, which readArchive then reports as having no end
    // record.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const std::string& data)
{
    // Parent folders are created first, which lets cases name nested paths such as
    // sub/deeper/data.bin or a hidden .git folder directly.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string randomBytes(std::size_t n, unsigned seed)
{
    // A fixed seed per call makes the bytes the same on every run, so size-sensitive cases like
    // random256 and random257 always see the same incompressible input.
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string textBytes(std::size_t n)
{
    std::string s;
    // Mixes multi-byte UTF-8 words with ASCII and CR LF, giving repetitive text that compresses
    // well.
    const char* words[] = {"探矿权 ", "mineral ", "block ", "coordinate ", "area\r\n", "申请 "};
    // Because 7 leaves remainder 1 modulo 6, (i * 7) % 6 equals i % 6 and the words repeat in list
    // order; the loop overshoots by at most one word and resize trims to exactly n bytes, possibly
    // inside a multi-byte character.
    for (std::size_t i = 0; s.size() < n; ++i)
        s += words[(i * 7) % 6];
    s.resize(n);
    return s;
}

std::uint32_t crc32(const std::string& data)
{
    // The table for the reflected CRC-32 polynomial used by ZIP is built on the first call and
    // reused by later calls.
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // Starting from all ones and inverting at the end is the standard CRC-32 form, so an empty
    // string gives 0 and the result matches the crc field an archive stores.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t u16(const std::string& s, std::size_t at)
{
    // Little-endian: the byte at `at` is the low half. Example: bytes 0x50 0x4b give 0x4b50.
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

std::uint32_t u32(const std::string& s, std::size_t at)
{
    // Two little-endian halves, the one at at+2 forming the high 16 bits.
    return u16(s, at) | (u16(s, at + 2) << 16);
}

// One central directory record as read back, together with the entry's bytes and whether its local
// header agrees.
struct Entry {
    std::string name;
    std::uint32_t versionMade, versionNeeded, flags, method, time, date, crc, compressed, uncompressed, internal,
        external, offset, extraLength, commentLength;
    std::string data; // raw entry data from the local header on
    // True only when the local signature, version needed, the 20 bytes from flags through
    // uncompressed size, the name and a zero extra length all agree with the central record.
    bool localMatches = false;
};

// A minimal independent reader: end record without comment, central
// directory, and each local header compared with its central record.
std::vector<Entry> readArchive(const std::string& zip)
{
    std::vector<Entry> out;
    // The end record must sit exactly 22 bytes before the end, so an archive comment or trailing
    // bytes make the archive count as unreadable; the size guard keeps the read inside the string.
    if (zip.size() < 22 || u32(zip, zip.size() - 22) != 0x06054b50) {
        CHECK(!"no end record at the end of the archive");
        return out;
    }
    const std::size_t end = zip.size() - 22;
    const std::uint32_t count = u16(zip, end + 10);
    // Entries on this disk must equal the total, and the disk number must be zero: a single-part
    // archive.
    CHECK_EQ(u16(zip, end + 8), count);
    CHECK_EQ(u16(zip, end + 4), 0u);
    const std::size_t cdSize = u32(zip, end + 12);
    std::size_t pos = u32(zip, end + 16);
    // The central directory must end exactly where the end record starts.
    CHECK_EQ(pos + cdSize, end);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Value-initialised so localMatches starts false; the record is pushed even when a check
        // on it fails.
        Entry e{};
        CHECK_EQ(u32(zip, pos), 0x02014b50u);
        e.versionMade = u16(zip, pos + 4);
        e.versionNeeded = u16(zip, pos + 6);
        e.flags = u16(zip, pos + 8);
        e.method = u16(zip, pos + 10);
        e.time = u16(zip, pos + 12);
        e.date = u16(zip, pos + 14);
        e.crc = u32(zip, pos + 16);
        e.compressed = u32(zip, pos + 20);
        e.uncompressed = u32(zip, pos + 24);
        const std::size_t n = u16(zip, pos + 28);
        e.extraLength = u16(zip, pos + 30);
        e.commentLength = u16(zip, pos + 32);
        e.internal = u16(zip, pos + 36);
        e.external = u32(zip, pos + 38);
        e.offset = u32(zip, pos + 42);
        e.name = zip.substr(pos + 46, n);
        // The local header carries the same values (no data descriptor).
        const std::size_t l = e.offset;
        // Local fields sit two bytes earlier than in the central record, which also holds version
        // made: version needed at l+4 matches pos+6, flags through uncompressed size at l+6 match
        // pos+8, and the extra length at l+28 must be zero.
        e.localMatches = u32(zip, l) == 0x04034b50 && zip.compare(l + 4, 2, zip, pos + 6, 2) == 0
            && zip.compare(l + 6, 20, zip, pos + 8, 20) == 0 && zip.compare(l + 30, n, e.name) == 0
            && u16(zip, l + 28) == 0;
        // The data starts right after the local name, which relies on the zero extra length
        // checked above, and runs for the central record's compressed size.
        e.data = zip.substr(l + 30 + n, e.compressed);
        out.push_back(e);
        // The next central record follows the fixed 46 bytes plus this record's name, extra field
        // and comment.
        pos += 46 + n + e.extraLength + e.commentLength;
    }
    return out;
}

// A fresh scratch folder for each case.
struct Scratch {
    // A per-process folder holding src, the folder to pack, and out, where archives are written.
    fs::path root;
    explicit Scratch(const std::string& name)
    {
        // The process id keeps concurrent runs apart; the name separates cases within one run.
        root = fs::temp_directory_path() / ("bundlor-test-" + std::to_string(::getpid()) + "-" + name);
        // Clears anything left by an earlier run that had the same process id.
        fs::remove_all(root);
        fs::create_directories(root / "src");
        fs::create_directories(root / "out");
    }
    ~Scratch()
    {
        std::error_code ec;
        // Owner permissions go back on the root first in case a case left it closed; the
        // error_code overloads keep the destructor from throwing when cleanup fails.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    fs::path src() const { return root / "src"; }
    fs::path out() const { return root / "out"; }
    // Lists names directly inside out, used to show that no temporary or extra file was left
    // behind.
    std::set<std::string> outFiles() const
    {
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(out()))
            names.insert(e.path().filename().string());
        return names;
    }
};

int call(const fs::path& folder, const fs::path& archive)
{
    // Passes the native path strings, so relative paths resolve against the current folder.
    return zipdir(folder.c_str(), archive.c_str());
}

void testFreshArchive()
{
    currentTest = "fresh archive";
    Scratch s("fresh");
    // Each case pairs a path under src with its content and the method its entry must use: 0
    // stored, 8 deflated.
    struct Case {
        const char* name;
        std::string content;
        std::uint32_t method;
    };
    const std::vector<Case> cases = {
        {"notes.txt", textBytes(20000), 8},
        {"sub/deeper/data.bin", randomBytes(300000, 1), 8},     // larger than one read block
        {"random256.dat", randomBytes(256, 2), 0},              // trial loses: stored
        {"repeat256.dat", std::string(256, 'x'), 8},            // trial wins: deflated
        {"random257.dat", randomBytes(257, 3), 8},              // no trial from 257 bytes on
        {"equal111.dat", randomBytes(100, 4) + std::string(11, 'x'), 8}, // deflates to its own length: kept
        {"tiny.txt", "hello\n", 0},                             // 6 bytes deflate to 8: stored
        {"empty", "", 0},
        {"backup.tar.gz", textBytes(5000), 0},                  // already compressed by its extension
        {"PHOTO.Zip", textBytes(5000), 0},
        {"data.zip.txt", textBytes(5000), 8},
        {"README", textBytes(3000), 8},
        {"sub/读我.txt", textBytes(1000), 8},
    };
    for (const Case& c : cases)
        writeFile(s.src() / c.name, c.content);
    // Hidden files and files inside hidden folders must be skipped; the entry count check below
    // shows none got in.
    writeFile(s.src() / ".hidden", "secret");
    writeFile(s.src() / ".git/config", "secret");
    writeFile(s.src() / "sub/.cache/x.txt", "secret");
    // A tree of empty folders must add no entry.
    fs::create_directories(s.src() / "only/folders/here");
    // A known time stamp: 2021-06-15 10:20:30 local time.
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from zero; tm_isdst -1 lets mktime decide daylight time,
    // so the stamp is that local wall time.
    tm.tm_year = 121;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 10;
    tm.tm_min = 20;
    tm.tm_sec = 30;
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    // Converted through system_clock because last_write_time takes a file-clock time point.
    const auto stamp = fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when));
    fs::last_write_time(s.src() / "notes.txt", stamp);
    // Read-only for everyone, which must show as the read-only bit in the entry's external
    // attributes.
    fs::permissions(s.src() / "README", fs::perms::owner_read | fs::perms::group_read);

    const char* folderArg = "placeholder"; // the caller's strings stay unchanged
    std::string folder = s.src().string();
    std::string archive = (s.out() / "fresh").string();
    (void)folderArg;
    // Copies taken before the call let the next check show zipdir left both argument strings
    // untouched.
    const std::string folderCopy = folder, archiveCopy = archive;
    CHECK_EQ(zipdir(folder.c_str(), archive.c_str()), 0);
    CHECK(folder == folderCopy && archive == archiveCopy);
    // The archive path was given without an extension.
    CHECK((s.outFiles() == std::set<std::string>{"fresh.zip"})); // ".zip" added, no temporary file left

    const std::string zip = readFile(s.out() / "fresh.zip");
    const std::vector<Entry> entries = readArchive(zip);
    // Each case adds exactly one entry, so equality means hidden files and empty folders were all
    // skipped.
    CHECK_EQ(entries.size(), cases.size());
    std::map<std::string, Entry> byName;
    for (const Entry& e : entries)
        byName[e.name] = e;
    for (const Case& c : cases) {
        std::string stored = c.name;
        // For this case the entry is looked up by the byte form it must be stored under, not by
        // the UTF-8 name written to disk.
        if (stored == "sub/读我.txt")
            stored = "sub/\xB6\xC1\xCE\xD2.txt"; // GBK
        auto it = byName.find(stored);
        if (it == byName.end()) {
            std::fprintf(stderr, "FAIL missing entry %s\n", c.name);
            ++failures;
            continue;
        }
        const Entry& e = it->second;
        currentTest = std::string("fresh archive: ") + c.name;
        CHECK_EQ(e.method, c.method);
        CHECK_EQ(e.flags, 0u);
        CHECK_EQ(e.versionMade, 20u);
        CHECK_EQ(e.versionNeeded, 20u);
        CHECK_EQ(e.internal, 1u);
        CHECK_EQ(e.extraLength, 0u);
        CHECK_EQ(e.commentLength, 0u);
        CHECK_EQ(e.uncompressed, c.content.size());
        CHECK_EQ(e.crc, crc32(c.content));
        CHECK(e.localMatches);
        // Only stored entries can be compared byte for byte; deflated ones are checked through
        // size and CRC alone.
        if (c.method == 0) {
            CHECK_EQ(e.compressed, c.content.size());
            CHECK(e.data == c.content);
        }
        if (std::string(c.name) == "README")
            CHECK_EQ(e.external, 0x21u); // ARCHIVE and READONLY
        else
            CHECK_EQ(e.external, 0x20u);
    }
    currentTest = "fresh archive";
    // 2021-06-15 10:20:30 as DOS date and time.
    CHECK_EQ(byName["notes.txt"].date, ((2021u - 1980u) << 9) | (6u << 5) | 15u);
    // DOS times keep seconds halved, so 30 seconds is stored as 15.
    CHECK_EQ(byName["notes.txt"].time, (10u << 11) | (20u << 5) | 15u);
    CHECK(byName["random257.dat"].compressed > 257); // deflated although it grew
    // 100 random bytes plus 11 x's deflate to exactly 111 bytes; the case's method 8 shows a tie
    // keeps the deflated form.
    CHECK_EQ(byName["equal111.dat"].compressed, 111u);
    // Entries follow the folder walk: names in order, a sub-folder where it is met.
    std::vector<std::string> order;
    for (const Entry& e : entries)
        order.push_back(e.name);
    // Byte order puts upper-case ASCII before lower-case, so PHOTO.Zip and README lead, the sub
    // folder's entries come where "sub" sorts, and tiny.txt ends the list.
    CHECK((order[0] == "PHOTO.Zip" && order[1] == "README" && order.back() == "tiny.txt"));
}

void testNothingWritten()
{
    struct Case {
        const char* what;
        std::function<void(Scratch&)> setUp;
        std::string folder;  // relative to the scratch root
        std::string archive; // relative to the scratch root
        int expected;
    };
    // One valid archive holding a.txt, built once and reused as a starting target; its scratch
    // folder is removed when the lambda returns, so only the bytes survive.
    const std::string zipBytes = [] {
        Scratch s("seed");
        writeFile(s.src() / "a.txt", textBytes(1000));
        zipdir(s.src().c_str(), (s.out() / "seed.zip").c_str());
        return readFile(s.out() / "seed.zip");
    }();
    // Writes the same 1000 bytes as the seed, so the already-archived case meets an identical
    // file.
    auto withFile = [](Scratch& s) { writeFile(s.src() / "a.txt", textBytes(1000)); };
    const std::vector<Case> cases = {
        {"every file already in the archive",
         [&](Scratch& s) { withFile(s); writeFile(s.out() / "t.zip", zipBytes); }, "src", "out/t.zip", 25268},
        {"letter case differs from the old entry",
         [&](Scratch& s) { writeFile(s.src() / "A.TXT", "other"); writeFile(s.out() / "t.zip", zipBytes); },
         "src", "out/t.zip", 25268},
        {"letter case differs beyond ASCII",
         [](Scratch& s) {
             // An archive is built under this name and the file then renamed to a case variant
             // beyond ASCII, so the target holds an entry differing from the folder's only file in
             // letter case alone.
             writeFile(s.src() / "Ärger-Привет.txt", "x");
             zipdir(s.src().c_str(), (s.out() / "t.zip").c_str());
             fs::rename(s.src() / "Ärger-Привет.txt", s.src() / "äRGER-пРИВЕТ.txt");
         },
         "src", "out/t.zip", 25268},
        {"changed file is not updated",
         [&](Scratch& s) { writeFile(s.src() / "a.txt", "changed"); writeFile(s.out() / "t.zip", zipBytes); },
         "src", "out/t.zip", 25268},
        {"empty folder", [](Scratch&) {}, "src", "out/t.zip", 25268},
        {"only sub-folders and hidden files",
         [](Scratch& s) { fs::create_directories(s.src() / "a/b"); writeFile(s.src() / ".h", "x"); },
         "src", "out/t.zip", 25268},
        {"folder missing", [](Scratch&) {}, "nothere", "out/t.zip", 25158},
        {"folder is a file", [](Scratch& s) { writeFile(s.root / "plain", "x"); }, "plain", "out/t.zip", 25158},
        {"archive folder missing", withFile, "src", "out/missing/t.zip", 25158},
        {"target cut short",
         [&](Scratch& s) { withFile(s); writeFile(s.out() / "t.zip", zipBytes.substr(0, zipBytes.size() - 30)); },
         "src", "out/t.zip", 25900},
        {"target's directory offset wrong",
         [&](Scratch& s) {
             writeFile(s.src() / "b.txt", "new");
             std::string bad = zipBytes;
             // The end record's directory offset begins 6 bytes from the end; adding one to its
             // low byte moves it off the first central record.
             bad[bad.size() - 6] = static_cast<char>(bad[bad.size() - 6] + 1); // the end record's directory offset
             writeFile(s.out() / "t.zip", bad);
         },
         "src", "out/t.zip", 25900},
        {"target directory damaged",
         [&](Scratch& s) {
             writeFile(s.src() / "b.txt", "new");
             std::string bad = zipBytes;
             // Reads that same offset to find the first central record and spoils its signature.
             bad[u32(bad, bad.size() - 6)] = 'X'; // the central record's signature
             writeFile(s.out() / "t.zip", bad);
         },
         "src", "out/t.zip", 25900},
        {"entry data missing",
         [&](Scratch& s) {
             writeFile(s.src() / "b.txt", "new");
             std::string bad = zipBytes;
             // The seed archive's first entry starts at offset 0, so this byte is its local header
             // signature.
             bad[0] = 'X'; // the local header's signature
             writeFile(s.out() / "t.zip", bad);
         },
         "src", "out/t.zip", 25900},
        {"target is a folder", [&](Scratch& s) { withFile(s); fs::create_directories(s.out() / "t.zip"); },
         "src", "out/t.zip", 25270},
        {"target is read-only",
         [&](Scratch& s) {
             writeFile(s.src() / "b.txt", "new");
             writeFile(s.out() / "t.zip", zipBytes);
             // b.txt is new, so the target would have to be rewritten, yet it can only be read.
             fs::permissions(s.out() / "t.zip", fs::perms::owner_read);
         },
         "src", "out/t.zip", 25270},
    };
    // Each case starts from a fresh scratch folder, records the bytes of every regular file in
    // out, calls zipdir, then requires the same names and bytes, so a failed or empty build may
    // leave no partial or temporary file.
    for (const Case& c : cases) {
        currentTest = c.what;
        Scratch s("none");
        c.setUp(s);
        std::map<std::string, std::string> before;
        for (auto& e : fs::directory_iterator(s.out()))
            if (fs::is_regular_file(e.path()))
                before[e.path().filename().string()] = readFile(e.path());
        const std::set<std::string> namesBefore = s.outFiles();
        // Paths are relative to the scratch root, so "nothere" and "out/missing" name paths setUp
        // never creates.
        CHECK_EQ(call(s.root / c.folder, s.root / c.archive), c.expected);
        CHECK(s.outFiles() == namesBefore);
        for (auto& [name, bytes] : before)
            CHECK(readFile(s.out() / name) == bytes);
    }

    currentTest = "archive path without a folder part";
    {
        Scratch s("nofolder");
        writeFile(s.src() / "a.txt", "x");
        const fs::path cwd = fs::current_path();
        // A relative archive name resolves inside out, where outFiles can see anything written;
        // the old folder is restored before the check.
        fs::current_path(s.out());
        CHECK_EQ(zipdir(s.src().c_str(), "data.zip"), 25158);
        fs::current_path(cwd);
        CHECK(s.outFiles().empty());
    }
    currentTest = "null and empty arguments";
    CHECK_EQ(zipdir(nullptr, "/tmp/x.zip"), 25906);
    CHECK_EQ(zipdir("/tmp", nullptr), 25906);
    CHECK_EQ(zipdir("", "/tmp/x.zip"), 25906);
}

void testNamesThatCannotBeStored()
{
    // Linux allows names that archive readers split at the backslash or take
    // for a drive: stored, they would lead out of the extraction folder.
    for (const char* bad : {"x\\..\\..\\evil.txt", "C:evil.txt", "a\\b.txt"}) {
        currentTest = std::string("name that cannot be stored: ") + bad;
        Scratch s("badname");
        writeFile(s.src() / "good.txt", "good");
        // On Linux backslash and colon are ordinary name characters, so this creates one file in
        // src, not a sub-folder.
        writeFile(s.src() / bad, "evil");
        CHECK_EQ(call(s.src(), s.out() / "t.zip"), 25907);
        auto entries = readArchive(readFile(s.out() / "t.zip"));
        CHECK(entries.size() == 1 && entries[0].name == "good.txt");
        // The archive written stays one the library can update.
        writeFile(s.src() / "new.txt", "new");
        // A second call with one new file updates the archive: the new entry follows the old one
        // and the bad name is reported again.
        CHECK_EQ(call(s.src(), s.out() / "t.zip"), 25907);
        entries = readArchive(readFile(s.out() / "t.zip"));
        CHECK(entries.size() == 2 && entries[1].name == "new.txt");
        CHECK(s.outFiles() == std::set<std::string>{"t.zip"});
    }
    // A code of the "written, some files missing" group always comes with a
    // complete archive, even when no file at all could be added.
    currentTest = "no file can be added: the archive is written all the same";
    {
        Scratch s("onlybad");
        writeFile(s.src() / "a\\b.txt", "evil");
        // Even with no storable file, an archive with no entries is written; readArchive must
        // still find its end record.
        CHECK_EQ(call(s.src(), s.out() / "t.zip"), 25907);
        CHECK(readArchive(readFile(s.out() / "t.zip")).empty());
        writeFile(s.src() / "good.txt", "good");
        CHECK_EQ(call(s.src(), s.out() / "t.zip"), 25907);
        const std::string before = readFile(s.out() / "t.zip");
        CHECK_EQ(call(s.src(), s.out() / "t.zip"), 25907); // good.txt is in: only the old entry is written again
        const auto entries = readArchive(readFile(s.out() / "t.zip"));
        CHECK(entries.size() == 1 && entries[0].name == "good.txt");
        // Identical bytes show the old entry is copied unchanged when nothing new is added.
        CHECK(readFile(s.out() / "t.zip") == before);
        CHECK(s.outFiles() == std::set<std::string>{"t.zip"});
    }
}

// Cases that need file permissions to hold, so they run as an ordinary user;
// as root they run in a child process that gives up root first.
void permissionCases()
{
    currentTest = "file without read permission";
    {
        Scratch s("noread");
        writeFile(s.src() / "good.txt", "good");
        writeFile(s.src() / "locked.txt", "locked");
        // With no permissions the file is listed but cannot be opened; it is left out while
        // good.txt is still stored.
        fs::permissions(s.src() / "locked.txt", fs::perms::none);
        CHECK_EQ(call(s.src(), s.out() / "t.zip"), 25235);
        const auto entries = readArchive(readFile(s.out() / "t.zip"));
        CHECK(entries.size() == 1 && entries[0].name == "good.txt");
    }
    currentTest = "sub-folder that cannot be listed";
    {
        Scratch s("nolist");
        writeFile(s.src() / "good.txt", "good");
        writeFile(s.src() / "closed/inner.txt", "inner");
        // The closed folder is seen in its parent but cannot be listed, so its files are skipped.
        fs::permissions(s.src() / "closed", fs::perms::none);
        CHECK_EQ(call(s.src(), s.out() / "t.zip"), 25903);
        const auto entries = readArchive(readFile(s.out() / "t.zip"));
        CHECK(entries.size() == 1 && entries[0].name == "good.txt");
        // Owner permissions are restored so the scratch cleanup can remove the folder's contents.
        fs::permissions(s.src() / "closed", fs::perms::owner_all);
    }
    // Several problems in one call: the first one in the order of the folder
    // walk decides (names in byte order, a sub-folder where it is met).
    struct Order {
        const char* closedFolder;
        const char* lockedFile;
        const char* badName;
        int expected;
    };
    // Tracing byte order: first, a-closed comes before b-locked.txt and c\bad.txt, so the folder's
    // code wins; second, a-locked.txt comes first; third, a\bad.txt sorts before b-closed and
    // c-locked.txt.
    for (const Order& o : {Order{"a-closed", "b-locked.txt", "c\\bad.txt", 25903},
                           Order{"b-closed", "a-locked.txt", "c\\bad.txt", 25235},
                           Order{"b-closed", "c-locked.txt", "a\\bad.txt", 25907}}) {
        currentTest = std::string("first problem met: ") + o.closedFolder + ", " + o.lockedFile + ", " + o.badName;
        Scratch s("order");
        writeFile(s.src() / "good.txt", "good");
        writeFile(s.src() / o.closedFolder / "inner.txt", "inner");
        writeFile(s.src() / o.lockedFile, "locked");
        writeFile(s.src() / o.badName, "bad");
        fs::permissions(s.src() / o.closedFolder, fs::perms::none);
        fs::permissions(s.src() / o.lockedFile, fs::perms::none);
        CHECK_EQ(call(s.src(), s.out() / "t.zip"), o.expected);
        const auto entries = readArchive(readFile(s.out() / "t.zip"));
        CHECK(entries.size() == 1 && entries[0].name == "good.txt");
        // Only the folder needs restoring: removing the locked file depends on its folder's
        // permissions, not the file's.
        fs::permissions(s.src() / o.closedFolder, fs::perms::owner_all);
    }
    // A folder that cannot be read or written: nothing is written.
    struct Closed {
        const char* what;
        bool packedFolder; // else the archive's folder
        fs::perms perms;
        int expected;
    };
    // Without read permission src cannot be listed; without write permission out cannot take a new
    // file. Each case expects its own code and an empty out folder.
    for (const Closed& c : {Closed{"folder to pack cannot be listed", true,
                                   fs::perms::owner_write | fs::perms::owner_exec, 25158},
                            Closed{"archive folder without write permission", false,
                                   fs::perms::owner_read | fs::perms::owner_exec, 25170}}) {
        currentTest = c.what;
        Scratch s("closed");
        writeFile(s.src() / "good.txt", "good");
        const fs::path folder = c.packedFolder ? s.src() : s.out();
        fs::permissions(folder, c.perms);
        CHECK_EQ(call(s.src(), s.out() / "t.zip"), c.expected);
        // Restored before outFiles lists out and before the scratch cleanup.
        fs::permissions(folder, fs::perms::owner_all);
        CHECK(s.outFiles().empty());
    }
}

void testPermissions()
{
    // Root ignores file permissions, so the cases only hold for an ordinary user and run directly
    // when the process is one.
    if (::geteuid() != 0) {
        permissionCases();
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TMPDIR", "/tmp", 1);
        // The group is changed first: after the user id is dropped, the process can no longer
        // change its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            std::puts("note: cannot give up root, permission cases skipped");
            // Exit status 0, so the parent counts the skip as a pass.
            std::_Exit(0);
        }
        permissionCases();
        std::fflush(nullptr);
        // _Exit skips stdio flushing and destructors, so output is flushed first; the child's
        // failure count becomes its exit status, the only result the parent sees.
        std::_Exit(failures ? 1 : 0);
    }
    int status = 0;
    currentTest = "permission cases";
    // The parent counts the whole child as one check, failing on a fork error, an abnormal exit or
    // a nonzero status.
    CHECK(child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void testTargetInsideFolder()
{
    currentTest = "target inside the packed folder";
    Scratch s("inside");
    writeFile(s.src() / "a.txt", textBytes(500));
    // The archive is written inside the very folder being packed.
    CHECK_EQ(call(s.src(), s.src() / "self.zip"), 0);
    auto entries = readArchive(readFile(s.src() / "self.zip"));
    CHECK(entries.size() == 1 && entries[0].name == "a.txt"); // the temporary archive is never packed
    // The next build finds the previous archive like any other file and stores it.
    writeFile(s.src() / "b.txt", textBytes(500));
    CHECK_EQ(call(s.src(), s.src() / "self.zip"), 0);
    entries = readArchive(readFile(s.src() / "self.zip"));
    CHECK_EQ(entries.size(), 3u);
    // Guards the index accesses so a wrong count does not read past the vector.
    if (entries.size() == 3) {
        CHECK(entries[0].name == "a.txt" && entries[1].name == "b.txt" && entries[2].name == "self.zip");
        // The previous archive must be stored without compression on the second build.
        CHECK_EQ(entries[2].method, 0u);
    }
    // Counts regular files left in src: a.txt, b.txt and self.zip, so any leftover temporary file
    // raises the count.
    std::size_t files = 0;
    for (auto& e : fs::directory_iterator(s.src()))
        files += e.is_regular_file();
    CHECK_EQ(files, 3u);
}

} // namespace

int main(int argc, char** argv)
{
    // By name, as outside callers load it; the search path comes from the test's environment.
    const char* name = argc > 1 ? argv[1] : "libBundlor.so";
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than in a
    // test; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "cannot load %s: %s\n", name, dlerror());
        // Exit code 2 separates a setup failure from failed checks, which give 1.
        return 2;
    }
    zipdir = reinterpret_cast<ZipdirFn>(dlsym(lib, "zipdir"));
    if (!zipdir) {
        std::fprintf(stderr, "no zipdir in %s\n", name);
        return 2;
    }
    testFreshArchive();
    testNothingWritten();
    testNamesThatCannotBeStored();
    testPermissions();
    testTargetInsideFolder();
    dlclose(lib);
    if (failures)
        std::fprintf(stderr, "%d check(s) failed\n", failures);
    else
        std::puts("all checks passed");
    return failures ? 1 : 0;
}
