#include "core/SystemReason.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace core {

QString systemReason(int number)
{
    switch (number) {
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
#endif
    case EROFS:
        return QStringLiteral("只读文件系统");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问权限");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EFBIG:
        return QStringLiteral("文件太大");
    case EIO:
        return QStringLiteral("磁盘读写错误");
    default:
        return QString::fromLocal8Bit(std::strerror(number));
    }
}

QString systemReason(const std::error_code& code)
{
    if (code.category() == std::generic_category())
        return systemReason(code.value());
#ifndef Q_OS_WIN
    if (code.category() == std::system_category())  // an errno value on POSIX systems
        return systemReason(code.value());
#endif
    // Elsewhere the portable condition of the error, where it has one, is an errno value.
    const std::error_condition condition = code.default_error_condition();
    if (condition.category() == std::generic_category())
        return systemReason(condition.value());
    return QString::fromLocal8Bit(code.message());
}

QString systemReason(const QFileDevice& file, int number)
{
#ifdef Q_OS_WIN
    // Qt's file calls there leave no errno; its text is the system's, in the system's language.
    Q_UNUSED(number);
    return file.errorString();
#else
    return number != 0 ? systemReason(number) : file.errorString();
#endif
}

}  // namespace core
