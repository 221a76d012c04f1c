/*
 * Turns file contents into archive data and sends it to the archive file through a buffered
 * writer. storeData and deflateData read a source in fixed blocks, keep its CRC-32, and pass each
 * block, as is or through a raw deflate stream, to ArchiveOutput, which buffers up to 1 MiB and
 * can later patch or cut back bytes already written. Write failures throw BuildError with a code
 * chosen from the file's last problem; a source that ends early is reported through
 * DataResult.complete instead.
 */
#include "streams.h"

#include "errors.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace bundlor {

namespace {

constexpr std::size_t kOutputBuffer = 1 << 20;
constexpr std::size_t kReadBlock = 131072;
constexpr int kLevel = 6;
// Negative window bits make zlib write a raw deflate stream, without its own header and checksum,
// which is the form zip entries hold.
constexpr int kWindowBits = -15;
constexpr int kMemLevel = 8;

int codeFor(platform::Problem problem)
{
    switch (problem) {
    case platform::Problem::DiskFull: return ZIPDIR_DISK_FULL;
    case platform::Problem::ReadOnlyFs: return ZIPDIR_WRITE_PROTECTED;
    default: return ZIPDIR_WRITE_ERROR;
    }
}

// Owns one raw deflate stream and ends it on every path.
class Deflater {
public:
    // The zeroed z_stream leaves zalloc, zfree and opaque null, so zlib uses its default
    // allocator.
    Deflater()
    {
        std::memset(&z_, 0, sizeof z_);
        if (deflateInit2(&z_, kLevel, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw BuildError(ZIPDIR_INTERNAL_ERROR);
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Feeds input (finish on the last call) and hands every produced block to sink.
    template <typename Sink>
    void run(const unsigned char* data, std::size_t n, bool finish, Sink&& sink)
    {
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(n);
        const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
        // Each pass offers the whole output buffer, and any bytes produced reach sink before the
        // next pass reuses it.
        for (;;) {
            z_.next_out = out_;
            z_.avail_out = sizeof out_;
            int rc = deflate(&z_, flush);
            if (rc == Z_STREAM_ERROR)
                throw BuildError(ZIPDIR_INTERNAL_ERROR);
            std::size_t produced = sizeof out_ - z_.avail_out;
            if (produced)
                sink(out_, produced);
            if (finish) {
                if (rc == Z_STREAM_END)
                    return;
                if (rc != Z_OK && rc != Z_BUF_ERROR)
                    throw BuildError(ZIPDIR_INTERNAL_ERROR);
                // Z_BUF_ERROR with no output means deflate made no progress; throwing here stops
                // an endless loop.
                if (rc == Z_BUF_ERROR && produced == 0)
                    throw BuildError(ZIPDIR_INTERNAL_ERROR);
            } else if (z_.avail_in == 0 && z_.avail_out != 0) {
                // Without finish, this returns once input is used up and the buffer was not
                // filled; a completely filled buffer may mean more output is pending, so another
                // pass runs.
                return;
            }
        }
    }

private:
    z_stream z_;
    unsigned char out_[kReadBlock];
};

} // namespace

std::uint32_t crc32Of(const void* data, std::size_t n, std::uint32_t crc)
{
    auto* p = static_cast<const Bytef*>(data);
    while (n > 0) {
        // zlib's crc32 takes a uInt length, so longer input goes in 1 GiB pieces; the result
        // chains through crc, starting from 0 for new data.
        uInt chunk = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
        crc = static_cast<std::uint32_t>(::crc32(crc, p, chunk));
        p += chunk;
        n -= chunk;
    }
    return crc;
}

ArchiveOutput::ArchiveOutput(platform::File& file) : file_(file)
{
    buffer_.reserve(kOutputBuffer);
}

void ArchiveOutput::fail() const
{
    throw BuildError(codeFor(file_.lastProblem()));
}

void ArchiveOutput::write(const void* data, std::size_t n)
{
    auto* p = static_cast<const unsigned char*>(data);
    // With 900 KiB buffered, a 200 KiB write first flushes the 900 KiB and then buffers the 200
    // KiB; a write of 1 MiB or more goes straight to the file after the flush, keeping byte order.
    if (buffer_.size() + n > kOutputBuffer) {
        flush();
        if (n >= kOutputBuffer) {
            if (!file_.writeAll(p, n))
                fail();
            flushed_ += n;
            return;
        }
    }
    buffer_.insert(buffer_.end(), p, p + n);
}

void ArchiveOutput::patch(std::uint64_t offset, const void* data, std::size_t n)
{
    auto* p = static_cast<const unsigned char*>(data);
    if (offset + n > position())
        throw BuildError(ZIPDIR_INTERNAL_ERROR);
    // Bytes already in the file are rewritten by positioned writes, which leave the file position
    // alone; the rest lands in the buffer. With 1000 bytes flushed, patching 20 bytes at 990
    // writes 10 to the file and copies 10 to buffer_[0].
    while (n > 0 && offset < flushed_) {
        std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(n, flushed_ - offset));
        if (!file_.writeAt(p, part, offset))
            fail();
        p += part;
        offset += part;
        n -= part;
    }
    if (n > 0)
        std::memcpy(buffer_.data() + (offset - flushed_), p, n);
}

void ArchiveOutput::cutBack(std::uint64_t offset)
{
    if (offset >= flushed_) {
        buffer_.resize(static_cast<std::size_t>(offset - flushed_));
        return;
    }
    buffer_.clear();
    // File::truncate also moves the file position to offset, so the next flush appends from the
    // cut.
    if (!file_.truncate(offset))
        fail();
    flushed_ = offset;
}

void ArchiveOutput::flush()
{
    if (buffer_.empty())
        return;
    if (!file_.writeAll(buffer_.data(), buffer_.size()))
        fail();
    flushed_ += buffer_.size();
    buffer_.clear();
}

namespace {

// Reads size bytes of source block by block, keeping their CRC-32 in crc, and hands each block to
// take(block, n, last), last being true for the block that ends the file's bytes. False when the
// source ends early or fails to read.
template <typename Take>
bool readBlocks(platform::File& source, std::uint64_t size, std::uint32_t& crc, Take take)
{
    std::unique_ptr<unsigned char[]> block(new unsigned char[kReadBlock]);
    std::uint64_t left = size;
    while (left > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kReadBlock));
        long long got = source.read(block.get(), want);
        // A read of 0 means the source is shorter than size; only size bytes are read even when
        // the file has grown.
        if (got <= 0)
            return false;
        crc = crc32Of(block.get(), static_cast<std::size_t>(got), crc);
        left -= static_cast<std::uint64_t>(got);
        take(block.get(), static_cast<std::size_t>(got), left == 0);
    }
    return true;
}

} // namespace

DataResult storeData(platform::File& source, std::uint64_t size, ArchiveOutput& out)
{
    DataResult result;
    std::uint32_t crc = 0;
    result.complete = readBlocks(source, size, crc, [&](const unsigned char* data, std::size_t n, bool) {
        out.write(data, n);
        result.written += n;
    });
    if (result.complete)
        result.crc = crc;
    return result;
}

DataResult deflateData(platform::File& source, std::uint64_t size, ArchiveOutput& out)
{
    DataResult result;
    auto deflater = std::make_unique<Deflater>();
    std::uint32_t crc = 0;
    auto sink = [&](const unsigned char* data, std::size_t n) {
        out.write(data, n);
        result.written += n;
    };
    result.complete = readBlocks(source, size, crc, [&](const unsigned char* data, std::size_t n, bool last) {
        deflater->run(data, n, last, sink);
    });
    if (!result.complete)
        return result;
    // An empty file gives readBlocks no block, so the stream is finished here to write the end of
    // an empty deflate stream.
    if (size == 0)
        deflater->run(nullptr, 0, true, sink);
    result.crc = crc;
    return result;
}

void deflateBlock(const std::string& data, std::string& deflated)
{
    deflated.clear();
    auto deflater = std::make_unique<Deflater>();
    deflater->run(reinterpret_cast<const unsigned char*>(data.data()), data.size(), true,
                  [&](const unsigned char* p, std::size_t n) { deflated.append(reinterpret_cast<const char*>(p), n); });
}

bool copyRange(platform::File& source, std::uint64_t offset, std::uint64_t n, ArchiveOutput& out)
{
    std::unique_ptr<unsigned char[]> block(new unsigned char[kReadBlock]);
    while (n > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, kReadBlock));
        long long got = source.readAt(block.get(), want, offset);
        // readAt returns less than asked only at the end of the file, so any shortfall means the
        // range runs past the source.
        if (got != static_cast<long long>(want))
            return false;
        out.write(block.get(), want);
        offset += want;
        n -= want;
    }
    return true;
}

} // namespace bundlor
