// Names as the archive stores them, and the small rules that look at names.
#pragma once

#include <cstdint>
#include <string>

namespace bundlor {

// General-purpose flag bit 11: the stored name is UTF-8.
constexpr std::uint16_t kFlagUtf8 = 0x0800;

struct StoredName {
    std::string bytes;        // as written into the headers
    std::uint16_t flags = 0;  // kFlagUtf8 or 0
};

// The stored form of a relative name given in UTF-8 with '/' separators:
// GBK when every character has a GBK code, otherwise UTF-8 with flag bit 11.
// A name that is not valid UTF-8 is stored as its bytes, without the flag.
StoredName toStoredName(const std::string& relativeName);

// The readable (UTF-8) form of a name read from an archive: UTF-8 when flag
// bit 11 is set, otherwise GBK; bytes that decode as neither stay as they are.
// Backslashes written by DOS and Windows tools become '/'.
std::string fromStoredName(const std::string& bytes, std::uint16_t flags);

// True when a name read from an archive could leave the folder it is
// extracted into: an absolute path, a drive letter, or a ".." element.
bool isUnsafeName(const std::string& readableName);

// True when a found file's stored name may go into the archive: it holds no
// backslash (readers take one for a separator, which would split the name)
// and isUnsafeName passes it. A Linux file may be named x\..\..\evil.txt or
// C:evil.txt; stored, such a name leads out of the folder it is extracted
// into, and this library would refuse to update the archive afterwards.
bool isStorableName(const StoredName& name);

// An ASCII letter in upper case; every other byte as it is.
char asciiUpper(char c);

// Key under which names are compared without regard to case: the letters of
// a UTF-8 name folded to one case, the ASCII letters of any other name.
std::string nameKey(const std::string& name);

// The extension of the last element of a path, with its dot; empty when none.
std::string extensionOf(const std::string& path);

// True for the extensions of already compressed formats, which are stored.
bool isStoreOnlyExtension(const std::string& extension);

bool isValidUtf8(const std::string& text);

} // namespace bundlor
