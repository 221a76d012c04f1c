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
// The disk keeps a file's number for as long as the file lives.
bool keepsFileNumbers(int fd);
// The birth time of the open file `fd` (ns since the epoch), where the disk keeps one; -1 otherwise.
qint64 birthTimeOf(int fd);

}  // namespace core
