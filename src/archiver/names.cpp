/*
 * Converts between names found on disk and the bytes stored in archive headers, and supplies the
 * name tests the build applies. toStoredName chooses ASCII, GBK or flagged UTF-8 bytes, while
 * fromStoredName and isStorableName both read stored bytes back through decodeStoredName, so the
 * name that is checked is the name a reader will see. nameKey gives a case-blind comparison key,
 * and extensionOf with isStoreOnlyExtension decides from the last suffix whether data is stored
 * rather than deflated.
 */
#include "names.h"

#include "platform.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace bundlor {

namespace {

// Files of these types are already compressed; deflating them again costs
// time and gains nothing.
constexpr std::array<std::string_view, 24> kStoreOnly = {
    ".ACE", ".ARC", ".ARJ", ".BH", ".CAB", ".ENC", ".GZ", ".HA", ".JAR", ".LHA", ".LZH", ".PAK",
    ".PK3", ".PK_", ".RAR", ".TAR", ".TGZ", ".UUE", ".UU", ".WAR", ".XXE", ".Z", ".ZIP", ".ZOO",
};

// Casting to unsigned char keeps bytes 0x80 and above from reading as negative and passing; an
// empty string counts as ASCII.
bool isAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Indexed by sequence length, this rejects overlong forms: C0 80 decodes to 0, below the
        // 0x80 a two-byte form needs, while E2 82 AC decodes to 0x20AC, at or above 0x800, and
        // passes. Surrogates and values past 0x10FFFF are refused too.
        static const std::uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

StoredName toStoredName(const std::string& relativeName)
{
    StoredName out;
    if (isAscii(relativeName)) {
        out.bytes = relativeName;
        return out;
    }
    if (isValidUtf8(relativeName)) {
        std::string gbk;
        // GBK wins whenever every character converts; only a name GBK cannot hold falls back to
        // UTF-8 with flag bit 11.
        if (platform::utf8ToGbk(relativeName, gbk)) {
            out.bytes = std::move(gbk);
            return out;
        }
        out.bytes = relativeName;
        out.flags = kFlagUtf8;
        return out;
    }
    out.bytes = relativeName;
    return out;
}

namespace {

// The stored bytes as text: UTF-8 when flag bit 11 is set, otherwise GBK;
// bytes that decode as neither stay as they are.
std::string decodeStoredName(const std::string& bytes, std::uint16_t flags)
{
    std::string text;
    if ((flags & kFlagUtf8) || isAscii(bytes) || !platform::gbkToUtf8(bytes, text))
        text = bytes;
    return text;
}

} // namespace

std::string fromStoredName(const std::string& bytes, std::uint16_t flags)
{
    std::string text = decodeStoredName(bytes, flags);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

bool isStorableName(const StoredName& name)
{
    // Decoding first makes the check see characters, not bytes: in GBK the second byte of a
    // double-byte character may be 0x5C, which as a raw byte would look like a backslash.
    const std::string text = decodeStoredName(name.bytes, name.flags);
    return text.find('\\') == std::string::npos && !isUnsafeName(text);
}

bool isUnsafeName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return true;
    // Catches C:evil.txt as well as C:/x; any ASCII letter before a colon counts as a drive.
    if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return true;
    std::size_t start = 0;
    // Walks every '/'-separated element, including an empty last one after a trailing slash; only
    // an element that is exactly ".." is refused, so "a..b" or "..." pass.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string nameKey(const std::string& name)
{
    std::string key;
    key.reserve(name.size());
    // The decoding loop below depends on this check: only a validated name has well-formed lead
    // and continuation bytes.
    if (!isValidUtf8(name)) {
        // Bytes of another code page: only the ASCII letters are known as letters.
        for (char c : name)
            key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return key;
    }
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload: 0x7F >> 2 is 0x1F, >> 3 is 0x0F, >> 4 is 0x07,
        // matching the two-, three- and four-byte forms.
        std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        i += length;
        // Each folded code point is encoded back into UTF-8, so U+00C9 (C3 89) becomes U+00E9 (C3
        // A9) and names differing only in case share one key.
        cp = platform::foldCase(cp);
        if (cp < 0x80) {
            key += static_cast<char>(cp);
        } else if (cp < 0x800) {
            key += static_cast<char>(0xC0 | (cp >> 6));
            key += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            key += static_cast<char>(0xE0 | (cp >> 12));
            key += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            key += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            key += static_cast<char>(0xF0 | (cp >> 18));
            key += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            key += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            key += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return key;
}

std::string extensionOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "dir.d/file" has no extension, "a/b.tar.gz"
    // gives ".gz", and ".profile" gives the whole name.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

bool isStoreOnlyExtension(const std::string& extension)
{
    if (extension.empty())
        return false;
    // Only ASCII letters are raised before the exact lookup, so ".Zip" matches ".ZIP"; a double
    // suffix never matches whole because extensionOf returns only the last one.
    std::string up = extension;
    std::transform(up.begin(), up.end(), up.begin(), asciiUpper);
    return std::find(kStoreOnly.begin(), kStoreOnly.end(), up) != kStoreOnly.end();
}

} // namespace bundlor
