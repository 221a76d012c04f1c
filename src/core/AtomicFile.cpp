#include "core/AtomicFile.h"

#include "core/SystemReason.h"

#include <QFile>

#include <cerrno>
#include <functional>

namespace core {

namespace {

// The largest piece given to one write: the pieces of a large file are separate steps.
constexpr qint64 pieceSize = 1 << 20;

// How writing the temporary file ended. Stopped is the test hook's stop, after which the disk is left
// as it is.
enum class Outcome { Done, Failed, Stopped };

bool failed(const QString& reason, QString* error)
{
    if (error)
        *error = reason;
    return false;
}

// Writes all of `bytes` in pieces; a write that stops short is tried again so that the failure brings
// its reason.
Outcome writeAll(QFile& file, const char* data, qint64 size, QString* error)
{
    while (size > 0) {
        if (hooks::interruptedHere(error))
            return Outcome::Stopped;
        errno = 0;
        const qint64 written = file.write(data, qMin(size, pieceSize));
        if (written <= 0)
            return failed(systemReason(file, errno), error), Outcome::Failed;
        data += written;
        size -= written;
    }
    return Outcome::Done;
}

// Lets `fill` write the temporary file of a replacement of `path` and commits it when all of it is
// written. `fill` adds the bytes it wrote to `written`.
bool replaceAtomically(const QString& path, const std::function<Outcome(QFile&, qint64&)>& fill, QString* error,
                       QString* notDurable)
{
    if (notDurable)
        notDurable->clear();
    FileReplacement replacement(path);
    if (!replacement.open(error))
        return false;
    qint64 written = 0;
    switch (fill(replacement.file(), written)) {
    case Outcome::Done:
        return replacement.commit(error, written, notDurable);
    case Outcome::Failed:
        return false;  // the replacement removes its temporary file
    case Outcome::Stopped:
        replacement.abandon();
        return false;
    }
    return false;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, QString* notDurable)
{
    return replaceAtomically(
        path,
        [&](QFile& file, qint64& written) {
            written = bytes.size();
            return writeAll(file, bytes.constData(), bytes.size(), error);
        },
        error, notDurable);
}

bool copyFileAtomically(const QString& source, const QString& target, QString* error, QString* notDurable)
{
    if (notDurable)
        notDurable->clear();
    QFile in(source);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return failed(systemReason(in, errno), error);
    return replaceAtomically(
        target,
        [&](QFile& out, qint64& written) {
            for (;;) {
                errno = 0;
                const QByteArray chunk = in.read(pieceSize);
                if (chunk.isEmpty()) {
                    if (in.error() == QFileDevice::NoError)
                        return Outcome::Done;
                    return failed(systemReason(in, errno), error), Outcome::Failed;
                }
                const Outcome outcome = writeAll(out, chunk.constData(), chunk.size(), error);
                if (outcome != Outcome::Done)
                    return outcome;
                written += chunk.size();
            }
        },
        error, notDurable);
}

}  // namespace core
