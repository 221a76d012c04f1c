#pragma once
// The reasons the program gives when the system refuses a file operation. The failures users meet
// (a full disk, a used-up quota, a read-only disk, missing permission, a missing file or folder, a
// name too long, a file too large, a failing disk) are told in the program's own words; any other
// failure in the system's own text. Reasons never name the file: the caller does.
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
// A failure Qt found itself, with no error number (0), keeps Qt's text.
QString systemReason(const QFileDevice& file, int number);

}  // namespace core
