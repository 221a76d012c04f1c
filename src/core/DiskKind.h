#pragma once
// What the disk of an open file or folder keeps of its files, told by its kind of file system: the
// kernel's own disks keep a mode per file and a file's number for as long as the file lives; FAT and
// exFAT give every file the mount's mode, and they, FUSE, NTFS and network disks may give a file
// another number.
namespace core {

// The disk keeps a mode per file.
bool keepsModesPerFile(int fd);
// The disk keeps a file's number for as long as the file lives.
bool keepsFileNumbers(int fd);

}  // namespace core
