#pragma once
// What the disk of an open file or folder keeps of its files, told by its kind of file system: the
// kernel's own disks keep a mode per file and a file's number for as long as the file lives; FAT and
// exFAT give every file the mount's mode, and they, FUSE, NTFS and network disks may give a file
// another number.
#include <QtGlobal>

namespace core {

// The disk keeps a mode per file.
bool keepsModesPerFile(int fd);
// The disk keeps an owner per file: the disks that keep a mode per file. FAT, exFAT, NTFS and FUSE disks
// show every file with the mount's owner, whoever made it.
bool keepsOwnersPerFile(int fd);
// A mode or time of the open `fd` was refused (errno) as it is on a disk that keeps no owner per file
// (FAT, exFAT, NTFS, FUSE), to anyone but the mount's owner: there every file has the mount's mode
// anyway, and whoever may write there may change it; nothing is lost by going on.
bool refusedForMountsOwner(int fd);
// The disk keeps a file's number for as long as the file lives.
bool keepsFileNumbers(int fd);
// The tick of the last-change times the disk keeps, in ns: a time read once the disk is mounted anew is
// the time it gave before, cut down to it (FAT 2 s, exFAT 10 ms, exFAT through FUSE 1 s, the kernel's
// own disks 1 ns); 2 s where the kind cannot be told.
qint64 timeTickOf(int fd);
// The birth time of the open file `fd` (ns since the epoch), where the disk keeps one; -1 otherwise.
qint64 birthTimeOf(int fd);

}  // namespace core
