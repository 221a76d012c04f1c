#pragma once
// The reasons the program gives when the system refuses a file operation, always in the program's own
// words: the failures users meet (a full disk, a used-up quota, a read-only disk, missing permission,
// a missing file or folder, a name too long, a file too large, a failing disk, a name already taken,
// a folder or a file where the other was expected, a folder not empty, another disk, a file in use, a
// link, too many links, a refused operation, too many open files, too little memory) each in a short
// text of their own; any other failure as "系统错误（错误号N）". The system's and Qt's (English) texts
// are never shown. Reasons never name the file: the caller does.
#include <QString>

#include <system_error>

class QFileDevice;

namespace core {

// The reason for an error number as the system reports it (errno).
QString systemReason(int number);

// The reason for a failure reported as a std::error_code (std::filesystem, std::system_error).
QString systemReason(const std::error_code& code);

// The reason for the last failed call on `file` (open, read, write, flush, close). Qt keeps no error
// number, so the caller sets errno to 0 before the call and passes errno as the failed call left it:
//     errno = 0;
//     if (!file.open(QIODevice::ReadOnly))
//         return systemReason(file, errno);
// A failure Qt found itself, with no error number (0): the reason for a folder where the file is a
// folder, "系统错误（错误号0）" otherwise.
QString systemReason(const QFileDevice& file, int number);

}  // namespace core
