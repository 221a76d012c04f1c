#include "core/AtomicFile.h"

#include "core/DiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <filesystem>
#include <functional>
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

bool failed(const QFileDevice& device, QString* error)
{
    return failed(device.errorString(), error);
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

// Writes all of `bytes`; a write that stops short is tried again so that the failure brings its reason.
bool writeAll(QFile& file, const char* data, qint64 size, QString* error)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return failed(file, error);
        data += written;
        size -= written;
    }
    return true;
}

// A new, empty temporary file beside `target`, open for unbuffered writing, with the permissions of
// the file it will replace (a new file gets the usual ones).
bool openTemporary(QFile& temporary, const QFileInfo& target, QString* error)
{
    const bool replacing = target.exists() && !target.isSymLink();
    const QFileDevice::Permissions permissions = replacing
        ? target.permissions()
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The temporary file is named after the target (a dot, the name, a dot and up to seven random
    // characters) unless that would pass the file system's 255 bytes for one name: a target whose name
    // is that long gets a short temporary name instead.
    const bool nameFits = QFile::encodeName(target.fileName()).size() + 9 <= 255;
    const QString stem = target.absolutePath() + QStringLiteral("/.")
                         + (nameFits ? target.fileName() : QStringLiteral("velmora")) + QLatin1Char('.');
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.setFileName(stem + QString::number(QRandomGenerator::global()->generate(), 36));
        if (temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, permissions)) {
            if (replacing)
                temporary.setPermissions(permissions);  // as the old file had them, not narrowed by the umask
            return true;
        }
        if (QFileInfo::exists(temporary.fileName()) || QFileInfo(temporary.fileName()).isSymLink())
            continue;  // a name already taken: draw another
        return failed(temporary, error);
    }
    return failed(temporary, error);
}

// Opens a temporary file beside the file `path` replaces, lets `fill` write it and, when all of it is
// on the disk, renames it over that file. `fill` returns the number of bytes it wrote, or -1 after
// setting `error`. Any failure removes the temporary file.
bool replaceAtomically(const QString& path, const std::function<qint64(QFile&)>& fill, QString* error)
{
    const QFileInfo target(fileReplacedBy(path));
    if (!target.isSymLink()) {
        if (target.isDir())
            return failed(QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(target.filePath())), error);
        if (target.exists() && !target.isWritable())
            return failed(QStringLiteral("%1 is not writable").arg(QDir::toNativeSeparators(target.filePath())),
                          error);
    }

    QFile temporary;
    if (!openTemporary(temporary, target, error))
        return false;
    auto drop = [&](const QString& reason) {
        if (!reason.isEmpty())
            failed(reason, error);
        temporary.close();
        temporary.remove();
        return false;
    };
    const qint64 written = fill(temporary);
    if (written < 0)
        return drop(QString());
    if (!temporary.flush())
        return drop(temporary.errorString());
    if (!syncToDisk(temporary, error))
        return drop(QString());
    if (temporary.size() != written)
        return drop(QStringLiteral("only %1 of %2 bytes reached the disk").arg(temporary.size()).arg(written));
    temporary.close();
    if (temporary.error() != QFileDevice::NoError)
        return drop(temporary.errorString());

    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temporary.fileName().toStdU16String()),
                            std::filesystem::path(target.filePath().toStdU16String()), ec);
    if (ec)
        return drop(QString::fromStdString(ec.message()));
    return true;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return replaceAtomically(
        path, [&](QFile& file) { return writeAll(file, bytes.constData(), bytes.size(), error) ? bytes.size() : -1; },
        error);
}

bool copyFileAtomically(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(in, error);
    return replaceAtomically(
        target,
        [&](QFile& out) -> qint64 {
            qint64 total = 0;
            QByteArray chunk;
            while (!(chunk = in.read(1 << 20)).isEmpty()) {
                if (!writeAll(out, chunk.constData(), chunk.size(), error))
                    return -1;
                total += chunk.size();
            }
            return in.error() == QFileDevice::NoError ? total : (failed(in, error), -1);
        },
        error);
}

LinksReplacedInside::LinksReplacedInside(const QString& folder)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
    linksReplacedFolders.append(m_folder);
}

LinksReplacedInside::~LinksReplacedInside() { linksReplacedFolders.removeOne(m_folder); }

}  // namespace core
