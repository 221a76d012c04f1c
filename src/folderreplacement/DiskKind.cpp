/*
 * Tells what a disk keeps of its files from the file-system kind that fstatfs reports for an open
 * descriptor. Each query reads the kind anew, and a kind that cannot be read is 0, which matches
 * no listed kind.
 */
#include "folderreplacement/DiskKind.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace core {

namespace {

// Kinds as statfs reports them in f_type.
constexpr unsigned long kExt = 0xef53;
constexpr unsigned long kXfs = 0x58465342;
constexpr unsigned long kBtrfs = 0x9123683e;
constexpr unsigned long kTmpfs = 0x01021994;
constexpr unsigned long kF2fs = 0xf2f52010;
constexpr unsigned long kFat = 0x4d44;
constexpr unsigned long kExFat = 0x2011bab0;
constexpr unsigned long kFuse = 0x65735546;
constexpr unsigned long kNtfs = 0x5346544e;

// The kind of the disk of `fd`; 0 when it cannot be told.
unsigned long kindOf(int fd)
{
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 ? static_cast<unsigned long>(fs.f_type) : 0;
}

}  // namespace

bool keepsModesPerFile(int fd)
{
    const unsigned long type = kindOf(fd);
    // An unknown kind (0) counts as keeping modes and owners, while keepsFileNumbers counts it as
    // keeping no numbers.
    return type != kFat && type != kExFat && type != kFuse && type != kNtfs;
}

bool keepsOwnersPerFile(int fd) { return keepsModesPerFile(fd); }

bool keepsFileNumbers(int fd)
{
    const unsigned long type = kindOf(fd);
    return type == kExt || type == kXfs || type == kBtrfs || type == kTmpfs || type == kF2fs;
}

bool refusedForMountsOwner(int fd)
{
    // errno is read before keepsOwnersPerFile runs fstatfs, which may overwrite it, so this must
    // be called straight after the refused call.
    return errno == EPERM && !keepsOwnersPerFile(fd);
}

qint64 timeTickOf(int fd)
{
    switch (kindOf(fd)) {
    case kExt:
    case kXfs:
    case kBtrfs:
    case kTmpfs:
    case kF2fs:
        return 1;
    case kNtfs:
        return 100;
    case kExFat:
        return 10000000;
    case kFuse:
        // (exfat-fuse, the usual one, keeps whole seconds; NTFS through FUSE keeps finer times.)
        return 1000000000;
    default:
        break;
    }
    // FAT, and any kind not listed (0 included), gets 2 s.
    return 2000000000;
}

qint64 birthTimeOf(int fd)
{
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return -1;
    return qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
}

}  // namespace core
