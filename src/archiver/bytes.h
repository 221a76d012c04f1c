// Little-endian fields of the zip headers.
#pragma once

#include <cstdint>
#include <string>

namespace bundlor {

// Appends the low 16 bits of v, low byte first, and drops the higher bits: put16(out, 0x12345)
// appends 0x45 then 0x23.
inline void put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Two 16-bit halves, low half first, give the header's little-endian order: 0x11223344 appends 44
// 33 22 11.
inline void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline void put64(std::string& out, std::uint64_t v)
{
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

// The readers assemble values byte by byte, so neither the host byte order nor the alignment of p
// matters; the caller must have enough bytes at p.
inline std::uint16_t get16(const void* p)
{
    auto* b = static_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline std::uint32_t get32(const void* p)
{
    auto* b = static_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8)
        | (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

inline std::uint64_t get64(const void* p)
{
    auto* b = static_cast<const unsigned char*>(p);
    return get32(b) | (static_cast<std::uint64_t>(get32(b + 4)) << 32);
}

// The setters overwrite bytes already in a buffer, in the same order as the put functions, instead
// of appending them.
inline void set16(void* p, std::uint32_t v)
{
    auto* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v & 0xFF);
    b[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

inline void set32(void* p, std::uint32_t v)
{
    auto* b = static_cast<unsigned char*>(p);
    set16(b, v & 0xFFFF);
    set16(b + 2, v >> 16);
}

inline void set64(void* p, std::uint64_t v)
{
    auto* b = static_cast<unsigned char*>(p);
    set32(b, static_cast<std::uint32_t>(v));
    set32(b + 4, static_cast<std::uint32_t>(v >> 32));
}

} // namespace bundlor
