#include "core/AtomicFile.h"

#include "core/DiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <system_error>

namespace core {

namespace {

thread_local QStringList linksReplacedFolders;

// The largest piece given to one write: the pieces of a large file are separate steps.
constexpr qint64 pieceSize = 1 << 20;

// How a step ended. After a Failed step the temporary file is removed; a Stopped one leaves the disk
// as it is: the test hook's stop, or a failure once the rename is made.
enum class Outcome { Done, Failed, Stopped };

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

// Writes all of `bytes` in pieces; a write that stops short is tried again so that the failure brings
// its reason.
Outcome writeAll(QFile& file, const char* data, qint64 size, QString* error)
{
    while (size > 0) {
        if (hooks::interruptedHere(error))
            return Outcome::Stopped;
        const qint64 written = file.write(data, qMin(size, pieceSize));
        if (written <= 0)
            return failed(file, error), Outcome::Failed;
        data += written;
        size -= written;
    }
    return Outcome::Done;
}

// A new, empty temporary file beside `target`, open for unbuffered writing, with the permissions of
// the file it will replace (a new file gets the usual ones).
Outcome openTemporary(QFile& temporary, const QFileInfo& target, QString* error)
{
    if (hooks::interruptedHere(error))
        return Outcome::Stopped;
    const bool replacing = target.exists() && !target.isSymLink();
    const QFileDevice::Permissions permissions = replacing
        ? target.permissions()
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.setFileName(temporaryPathFor(target.filePath(), TemporaryPurpose::Write));
        if (temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, permissions)) {
            if (replacing)
                temporary.setPermissions(permissions);  // as the old file had them, not narrowed by the umask
            return Outcome::Done;
        }
        if (QFileInfo::exists(temporary.fileName()) || QFileInfo(temporary.fileName()).isSymLink())
            continue;  // taken since the name was drawn: draw another
        break;
    }
    return failed(temporary, error), Outcome::Failed;
}

Outcome renameDurably(const QString& from, const QString& to, QString* error)
{
    if (hooks::interruptedHere(error))
        return Outcome::Stopped;
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            ec);
    if (ec)
        return failed(QString::fromStdString(ec.message()), error), Outcome::Failed;
    if (hooks::interruptedHere(error))
        return Outcome::Stopped;
    QString reason;
    if (!syncFolderToDisk(QFileInfo(to).absolutePath(), &reason)) {
        failed(QStringLiteral("%1 was renamed, but its folder could not be synced to the disk: %2")
                   .arg(QDir::toNativeSeparators(to), reason),
               error);
        return Outcome::Stopped;
    }
    return Outcome::Done;
}

// Opens a temporary file beside the file `path` replaces, lets `fill` write it and, when all of it is
// on the disk, renames it over that file. `fill` returns the number of bytes it wrote, or -1 after
// setting `error`, or -2 when the test hook stopped it. Any failure before the rename removes the
// temporary file; a stop by the test hook leaves everything as it is.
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
    if (openTemporary(temporary, target, error) != Outcome::Done)
        return false;
    auto drop = [&](const QString& reason) {
        if (!reason.isEmpty())
            failed(reason, error);
        temporary.close();
        temporary.remove();
        return false;
    };
    const qint64 written = fill(temporary);
    if (written == -2)
        return false;
    if (written < 0)
        return drop(QString());
    if (!temporary.flush())
        return drop(temporary.errorString());
    if (hooks::interruptedHere(error))
        return false;
    if (!syncToDisk(temporary, error))
        return drop(QString());
    if (temporary.size() != written)
        return drop(QStringLiteral("only %1 of %2 bytes reached the disk").arg(temporary.size()).arg(written));
    temporary.close();
    if (temporary.error() != QFileDevice::NoError)
        return drop(temporary.errorString());

    switch (renameDurably(temporary.fileName(), target.filePath(), error)) {
    case Outcome::Done:
        return true;
    case Outcome::Failed:
        return drop(QString());
    case Outcome::Stopped:
        return false;
    }
    return false;
}

qint64 writtenOrFailure(Outcome outcome, qint64 size)
{
    return outcome == Outcome::Done ? size : outcome == Outcome::Failed ? -1 : -2;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return replaceAtomically(
        path,
        [&](QFile& file) { return writtenOrFailure(writeAll(file, bytes.constData(), bytes.size(), error), bytes.size()); },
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
            while (!(chunk = in.read(pieceSize)).isEmpty()) {
                const Outcome outcome = writeAll(out, chunk.constData(), chunk.size(), error);
                if (outcome != Outcome::Done)
                    return writtenOrFailure(outcome, 0);
                total += chunk.size();
            }
            return in.error() == QFileDevice::NoError ? total : (failed(in, error), -1);
        },
        error);
}

bool renameFileDurably(const QString& from, const QString& to, QString* error)
{
    return renameDurably(from, to, error) == Outcome::Done;
}

LinksReplacedInside::LinksReplacedInside(const QString& folder)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
    linksReplacedFolders.append(m_folder);
}

LinksReplacedInside::~LinksReplacedInside() { linksReplacedFolders.removeOne(m_folder); }

}  // namespace core
