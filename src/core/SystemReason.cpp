#include "core/SystemReason.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace core {

namespace {

// Any failure without words of its own: its number, for whoever looks it up.
QString otherReason(int number)
{
    return QStringLiteral("系统错误（错误号%1）").arg(number);
}

// A failure Qt found itself, with no error number: a folder where a file was to be opened, or else
// the number 0, as Qt's own (English) text is never shown.
QString reasonWithoutNumber(const QFileDevice& file)
{
    if (!file.fileName().isEmpty() && QFileInfo(file.fileName()).isDir())
        return systemReason(EISDIR);
    return otherReason(0);
}

}  // namespace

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
    case EEXIST:
        return QStringLiteral("文件或文件夹已存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case EISDIR:
        return QStringLiteral("是文件夹,不是文件");
    case ENOTEMPTY:
        return QStringLiteral("文件夹不是空的");
    case EXDEV:
        return QStringLiteral("不在同一个磁盘上");
    case EBUSY:
        return QStringLiteral("文件或文件夹正在使用");
    case ELOOP:
        return QStringLiteral("是符号链接或链接层数过多");
    case EMLINK:
        return QStringLiteral("链接数超出限制");
    case EINVAL:
        return QStringLiteral("参数无效");
    case EOPNOTSUPP:
        return QStringLiteral("文件系统不支持此操作");
    case EMFILE:
        return QStringLiteral("打开的文件过多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    default:
        return otherReason(number);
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
    return otherReason(code.value());
}

QString systemReason(const QFileDevice& file, int number)
{
#ifdef Q_OS_WIN
    // Qt's file calls there leave no errno; its text is the system's, in the system's language.
    Q_UNUSED(number);
    return file.errorString();
#else
    return number != 0 ? systemReason(number) : reasonWithoutNumber(file);
#endif
}

}  // namespace core
