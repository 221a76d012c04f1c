#include "core/FileReplacement.h"

#include "core/DiskSync.h"
#include "core/SystemReason.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <filesystem>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif
#include <system_error>

namespace core {

namespace {

thread_local QStringList linksReplacedFolders;

bool failed(const QString& reason, QString* error)
{
    if (error)
        *error = reason;
    return false;
}

bool linkReplacedAt(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString& folder : linksReplacedFolders)
        if (absolute.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

// The file a write to `path` replaces: the path itself, or the end of its chain of links when links
// are written through (a chain that does not end leaves the path).
QString fileReplacedBy(const QString& path)
{
    QFileInfo file(path);
    if (!file.isSymLink() || linkReplacedAt(path))
        return file.filePath();
    int depth = 128;
    while (--depth && file.isSymLink())
        file.setFile(file.symLinkTarget());
    return depth > 0 ? file.filePath() : path;
}

enum class Renamed { Yes, No, Stopped };

// The rename and the folder sync. Stopped: the test hook stopped it and the disk is left as it is.
// A folder sync that fails after the rename leaves the new file in place: Yes, with the reason in
// `notDurable` (when given).
Renamed renameAndSync(const QString& from, const QString& to, QString* error, QString* notDurable)
{
    if (hooks::interruptedHere(error))
        return Renamed::Stopped;
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            ec);
    if (ec)
        return failed(systemReason(ec), error), Renamed::No;
    if (hooks::interruptedHere(error))
        return Renamed::Stopped;
    QString reason;
    if (!syncFolderToDisk(QFileInfo(to).absolutePath(), &reason) && notDurable)
        *notDurable = reason;
    return Renamed::Yes;
}

// Why this process may not write the existing file at `path`, judged as opening it would judge it
// (by the effective user and its privileges, and by the file system it is on): an error number, or
// 0 when it may.
int writeRefusal(const QFileInfo& file)
{
#ifdef Q_OS_WIN
    return file.isWritable() ? 0 : EACCES;
#else
    return ::faccessat(AT_FDCWD, QFile::encodeName(file.filePath()).constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
#endif
}

}  // namespace

FileReplacement::FileReplacement(const QString& target) : m_target(fileReplacedBy(target)) {}

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::open(QString* error)
{
    const QFileInfo target(m_target);
    if (!target.isSymLink()) {
        if (target.isDir())
            return failed(systemReason(EISDIR), error);
        if (const int refusal = target.exists() ? writeRefusal(target) : 0)
            return failed(systemReason(refusal), error);
    }
    if (hooks::interruptedHere(error))
        return false;
    // The permissions of the file it will replace (a new file gets the usual ones).
    const bool replacing = target.exists() && !target.isSymLink();
    const QFileDevice::Permissions permissions = replacing
        ? target.permissions()
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    int number = 0;  // why the last attempt failed
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary.setFileName(temporaryPathFor(m_target, TemporaryPurpose::Write));
        errno = 0;
        if (m_temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, permissions)) {
            m_pending = true;
            if (replacing)
                m_temporary.setPermissions(permissions);  // as the old file had them, not narrowed by the umask
            return true;
        }
        number = errno;
        if (QFileInfo::exists(m_temporary.fileName()) || QFileInfo(m_temporary.fileName()).isSymLink())
            continue;  // taken since the name was drawn: draw another
        break;
    }
    return failed(systemReason(m_temporary, number), error);
}

bool FileReplacement::commit(QString* error, qint64 expectedSize, QString* notDurable)
{
    if (notDurable)
        notDurable->clear();
    if (!m_pending)
        return failed(QStringLiteral("nothing was written"), error);
    auto drop = [&](const QString& reason) {
        if (!reason.isEmpty())
            failed(reason, error);
        discard();
        return false;
    };
    errno = 0;
    if (!m_temporary.flush())
        return drop(systemReason(m_temporary, errno));
    if (hooks::interruptedHere(error))
        return abandon(), false;
    if (!syncToDisk(m_temporary, error))
        return drop(QString());
    const qint64 size = m_temporary.size();
    if (expectedSize >= 0 && size != expectedSize)
        return drop(QStringLiteral("写入磁盘的只有%1字节,应为%2字节").arg(size).arg(expectedSize));
    errno = 0;
    m_temporary.close();
    if (m_temporary.error() != QFileDevice::NoError)
        return drop(systemReason(m_temporary, errno));
    switch (renameAndSync(m_temporary.fileName(), m_target, error, notDurable)) {
    case Renamed::Yes:
        m_pending = false;
        return true;
    case Renamed::No:
        return drop(QString());
    case Renamed::Stopped:
        abandon();
        return false;
    }
    return false;
}

void FileReplacement::discard()
{
    m_temporary.close();
    if (m_pending)
        m_temporary.remove();
    m_pending = false;
}

void FileReplacement::abandon()
{
    m_temporary.close();
    m_pending = false;
}

bool renameFileDurably(const QString& from, const QString& to, QString* error, QString* notDurable)
{
    if (notDurable)
        notDurable->clear();
    return renameAndSync(from, to, error, notDurable) == Renamed::Yes;
}

LinksReplacedInside::LinksReplacedInside(const QString& folder)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
    linksReplacedFolders.append(m_folder);
}

LinksReplacedInside::~LinksReplacedInside() { linksReplacedFolders.removeOne(m_folder); }

}  // namespace core
