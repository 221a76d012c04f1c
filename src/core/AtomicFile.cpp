#include "core/AtomicFile.h"

#include <QFile>
#include <QSaveFile>

#include <functional>

namespace core {

namespace {

bool failed(const QFileDevice& device, QString* error)
{
    if (error)
        *error = device.errorString();
    return false;
}

// Opens the temporary file of `path`, lets `fill` write it and commits it over the target. A fill that
// fails drops the temporary file.
bool replaceAtomically(const QString& path, const std::function<bool(QSaveFile&)>& fill, QString* error)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file, error);
    if (!fill(file)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return failed(file, error);
    return true;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return replaceAtomically(
        path, [&](QSaveFile& file) { return file.write(bytes) == bytes.size() || failed(file, error); }, error);
}

bool copyFileAtomically(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(in, error);
    return replaceAtomically(
        target,
        [&](QSaveFile& out) {
            QByteArray chunk;
            while (!(chunk = in.read(1 << 20)).isEmpty())
                if (out.write(chunk) != chunk.size())
                    return failed(out, error);
            return in.error() == QFileDevice::NoError || failed(in, error);
        },
        error);
}

}  // namespace core
