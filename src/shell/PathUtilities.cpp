/*
 * Splits a path into its folder, file name and extension, treating either "/" or "\" as a
 * separator, and tests whether a path names a readable file. The three splitters share
 * lastSeparator, so a mixed path such as "C:\a/b.txt" is split at whichever separator comes last.
 * FileExists checks with QFileInfo first and then confirms readability with a non-blocking open.
 */
#include "shell/PathUtilities.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

qsizetype lastSeparator(const QString& path)
{
    // Gives the later of the two separators, or -1 when the path has neither.
    return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

}  // namespace

QString ParentFolder(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    if (at < 0)
        return QStringLiteral("/");
    QString folder = path.left(at);
    // For example, "/a/b.txt" gives "/a", which has two characters, so the result is "/a/".
    if (folder.size() < 3)
        folder += path.at(at);
    return folder;
}

QString FileNameOf(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    return at < 0 ? path : path.mid(at + 1);
}

QString GetFileExt(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // For example, "dir.v2/file" has its last dot before the separator, so it gives "".
    if (dot < 0 || dot < lastSeparator(path))
        return QString();
    return path.mid(dot + 1);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    // (Opened without waiting: a FIFO would wait for a writer, a device for whatever it is.)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // An open that fails, for example for lack of read permission, gives false.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
