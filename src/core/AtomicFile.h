#pragma once
// Every file Velmora writes goes through here: the bytes go to a temporary file in the target's
// folder, which is flushed to disk and then replaces the target. A failed write leaves the previous
// file untouched and no temporary file behind.
#include <QByteArray>
#include <QString>

namespace core {
// Returns true on success; on failure `error` (when given) holds a readable reason.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Copies `source` to `target` the same way, streamed in pieces so that a large file is never held
// in memory whole. A source that cannot be opened leaves nothing written.
bool copyFileAtomically(const QString& source, const QString& target, QString* error = nullptr);
}
