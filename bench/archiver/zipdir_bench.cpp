// Speed of zipdir against Info-ZIP's "zip -r -6" and a bare zlib level-6
// deflate loop over the same files. Generates a mixed folder of about 200 MB
// (text, structured binary, random data, already compressed files and many
// small files), runs each contender a few times and prints the best times.
//
// Usage: archiver_bench [work folder] [size in MB]
#include <dlfcn.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Makes any missing parent folders first, so callers can pass nested relative paths such as
// small/d3/f12.txt; the stream is a temporary, so the file is closed when the statement ends.
void writeFile(const fs::path& p, const std::string& data)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string textLike(std::mt19937& gen, std::size_t n)
{
    static const char* words[] = {"exploration", "right", "block", "coordinate", "mineral", "application",
                                  "区块", "探矿权", "申请人", "坐标", "the", "of", "and", "=", "\r\n", "0.25",
                                  "113.4512", "34.2207", "<FIELD>", "</FIELD>"};
    std::string s;
    s.reserve(n + 32);
    // Appends whole words and a space until at least n bytes, then cuts back to exactly n; the
    // reserve of n + 32 covers the overshoot of the last word.
    while (s.size() < n) {
        // The modulus matches the 20 entries of words.
        s += words[gen() % 20];
        s += ' ';
    }
    s.resize(n);
    return s;
}

std::string structured(std::mt19937& gen, std::size_t n)
{
    std::string s(n, '\0');
    // Writes whole 16-byte records of four 32-bit words: a running index, two small random values
    // and a constant. A tail shorter than 16 bytes stays zero, e.g. n = 100 gives 6 records and 4
    // zero bytes.
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
        std::uint32_t rec[4] = {static_cast<std::uint32_t>(i / 16), static_cast<std::uint32_t>(gen() % 1000), 0x4D494E45,
                                static_cast<std::uint32_t>(gen() % 65536)};
        std::memcpy(&s[i], rec, 16);
    }
    return s;
}

std::string randomBytes(std::mt19937& gen, std::size_t n)
{
    std::string s(n, '\0');
    // As in structured, a tail of fewer than 4 bytes stays zero.
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        std::uint32_t v = gen();
        std::memcpy(&s[i], &v, 4);
    }
    return s;
}

std::uint64_t generate(const fs::path& root, std::size_t megabytes)
{
    // A fixed seed makes every run generate the same tree, so timings of different runs compare.
    std::mt19937 gen(2024);
    // 200 megabytes gives a target of 209,715,200 bytes.
    const std::uint64_t target = static_cast<std::uint64_t>(megabytes) << 20;
    std::uint64_t total = 0;
    int n = 0;
    auto add = [&](const std::string& rel, const std::string& data) {
        writeFile(root / rel, data);
        total += data.size();
        ++n;
    };
    // 2000 small files first, then large files in a fixed rotation of kinds.
    for (int i = 0; i < 2000; ++i) {
        // Sizes run from 100 to 4,099 bytes; i % 40 spreads the files over 40 folders of 50 each,
        // every fifth file is random, and files with i % 3 == 0 are named .dat.
        std::size_t size = 100 + gen() % 4000;
        add("small/d" + std::to_string(i % 40) + "/f" + std::to_string(i) + (i % 3 ? ".txt" : ".dat"),
            i % 5 == 0 ? randomBytes(gen, size) : textLike(gen, size));
    }
    // Small files count toward the total, and the loop stops only after the file that reaches the
    // target, so the total can pass it by up to one large file.
    for (int i = 0; total < target; ++i) {
        // From 100 KiB up to just under 5 MiB plus 100 KiB.
        std::size_t size = (100 << 10) + gen() % (5 << 20);
        // Of every ten files, four are text, three structured and three random; the .gz and .zip
        // files are random bytes too.
        switch (i % 10) {
        case 0: case 1: case 2: case 3: add("text/doc" + std::to_string(i) + ".txt", textLike(gen, size)); break;
        case 4: case 5: case 6: add("data/rec" + std::to_string(i) + ".bin", structured(gen, size)); break;
        case 7: add("noise/r" + std::to_string(i) + ".raw", randomBytes(gen, size)); break;
        case 8: add("packed/p" + std::to_string(i) + ".gz", randomBytes(gen, size)); break;
        default: add("packed/p" + std::to_string(i) + ".zip", randomBytes(gen, size)); break;
        }
    }
    std::printf("generated %d files, %.1f MB\n", n, static_cast<double>(total) / (1 << 20));
    return total;
}

// Raw deflate, level 6, window bits -15, memory level 8, of every file in 128 KiB blocks.
std::uint64_t deflateLoop(const fs::path& root)
{
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files.push_back(e.path());
    // Sorting fixes the order of compression between runs.
    std::sort(files.begin(), files.end());
    std::vector<unsigned char> in(131072), out(131072);
    std::uint64_t produced = 0;
    for (const fs::path& p : files) {
        FILE* f = std::fopen(p.c_str(), "rb");
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        for (;;) {
            std::size_t got = std::fread(in.data(), 1, in.size(), f);
            // A short read marks the last block; a file whose size is an exact multiple of 128 KiB
            // ends with a read of 0 bytes that finishes on empty input.
            const int flush = got < in.size() ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(got);
            // Drains output in 128 KiB chunks; a chunk left partly empty shows that deflate had no
            // more output for this input.
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
                // With window bits of -15 there is no zlib header or trailer, so this counts
                // deflate data only.
                produced += out.size() - z.avail_out;
            } while (z.avail_out == 0);
            if (flush == Z_FINISH)
                break;
        }
        deflateEnd(&z);
        std::fclose(f);
    }
    return produced;
}

double best(int runs, const std::function<void()>& prepare, const std::function<void()>& body)
{
    // prepare runs outside the timed part; the fastest of the runs is kept.
    double bestSeconds = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        auto t0 = Clock::now();
        body();
        bestSeconds = std::min(bestSeconds, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return bestSeconds;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "bundlor-bench";
    const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200;
    // RTLD_NOW resolves all symbols at load; the benchmark exits with 2 if the library cannot be
    // loaded.
    void* lib = dlopen("libBundlor.so", RTLD_NOW);
    if (!lib) {
        std::fprintf(stderr, "cannot load libBundlor.so: %s\n", dlerror());
        return 2;
    }
    auto zipdir = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(lib, "zipdir"));

    // Clears what a previous run left behind.
    fs::remove_all(work);
    const fs::path src = work / "src";
    const std::uint64_t bytes = generate(src, megabytes);
    const fs::path ours = work / "zipdir.zip";
    const fs::path theirs = work / "infozip.zip";
    const int runs = 3;

    int rc = 0;
    // rc keeps only the last run's result.
    const double tZipdir = best(runs, [&] { fs::remove(ours); }, [&] { rc = zipdir(src.c_str(), ours.c_str()); });
    if (rc != 0)
        std::fprintf(stderr, "zipdir returned %d\n", rc);
    // zip runs inside src on ".", so its entries are relative paths; both paths are single-quoted
    // for the shell.
    const std::string command = "cd '" + src.string() + "' && zip -q -r -6 '" + theirs.string() + "' .";
    // The old archive is removed before each run, otherwise zip would add to the archive of the
    // run before.
    const double tZip = best(runs, [&] { fs::remove(theirs); }, [&] {
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "zip failed\n");
    });
    std::uint64_t deflated = 0;
    // Nothing to prepare; deflated holds the output size of the last run.
    const double tLoop = best(runs, [] {}, [&] { deflated = deflateLoop(src); });

    // Throughput is based on the generated input size, e.g. 200 MB in 4 s gives 50.0 MB/s.
    const double mb = static_cast<double>(bytes) / (1 << 20);
    std::printf("%-24s %8s %10s %10s\n", "", "seconds", "MB/s", "size MB");
    std::printf("%-24s %8.3f %10.1f %10.1f\n", "zipdir", tZipdir, mb / tZipdir,
                static_cast<double>(fs::file_size(ours)) / (1 << 20));
    std::printf("%-24s %8.3f %10.1f %10.1f\n", "zip -r -6", tZip, mb / tZip,
                static_cast<double>(fs::file_size(theirs)) / (1 << 20));
    std::printf("%-24s %8.3f %10.1f %10.1f\n", "zlib deflate loop", tLoop, mb / tLoop,
                static_cast<double>(deflated) / (1 << 20));
    // Ratios under the targets mean zipdir keeps pace; they are only printed, and main returns 0
    // whatever they are.
    std::printf("zipdir / zip -r -6        = %.3f (target <= 1.0)\n", tZipdir / tZip);
    std::printf("zipdir / zlib deflate loop = %.3f (target <= 1.1)\n", tZipdir / tLoop);
    // Deletes the generated tree and all archives.
    fs::remove_all(work);
    return 0;
}
