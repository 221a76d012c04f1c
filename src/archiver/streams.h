// Byte movement of the archive build: the buffered archive output and the
// store and deflate paths that carry a file's data into it.
#pragma once

#include "platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bundlor {

// The temporary archive being written. Output is gathered in a buffer; a
// header written earlier can be patched in place once its values are known.
// Every failure throws BuildError with the matching code.
class ArchiveOutput {
public:
    explicit ArchiveOutput(platform::File& file);

    std::uint64_t position() const { return flushed_ + buffer_.size(); }
    void write(const void* data, std::size_t n);
    void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written at offset.
    void patch(std::uint64_t offset, const void* data, std::size_t n);
    // Drops everything written from offset on.
    void cutBack(std::uint64_t offset);
    void flush();

private:
    [[noreturn]] void fail() const;
    platform::File& file_;
    std::vector<unsigned char> buffer_;
    std::uint64_t flushed_ = 0;
};

struct DataResult {
    bool complete = false;       // all of the file's bytes were read
    std::uint32_t crc = 0;       // CRC-32 of the bytes read
    std::uint64_t written = 0;   // bytes put into the archive
};

// Copies size bytes of source unchanged.
DataResult storeData(platform::File& source, std::uint64_t size, ArchiveOutput& out);

// Deflates size bytes of source (raw deflate, level 6, 32 KiB window, memory level 8).
DataResult deflateData(platform::File& source, std::uint64_t size, ArchiveOutput& out);

// Deflates a block held in memory into deflated.
void deflateBlock(const std::string& data, std::string& deflated);

std::uint32_t crc32Of(const void* data, std::size_t n, std::uint32_t crc = 0);

// Copies n bytes from source at offset into the archive; false when the
// source ends early.
bool copyRange(platform::File& source, std::uint64_t offset, std::uint64_t n, ArchiveOutput& out);

} // namespace bundlor
