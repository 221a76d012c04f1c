#pragma once
// Every file Velmora writes goes through here: the bytes go unbuffered to a new temporary file in the
// target's folder, which is flushed to disk and checked for its full size before it replaces the
// target in one rename; then the folder is synced so that the new name survives a power cut (see
// FileReplacement). A failed write (a full disk included) leaves the previous file byte for byte, no
// temporary file behind, and a readable reason.
#include "core/FileReplacement.h"

#include <QByteArray>
#include <QString>

namespace core {
// Returns true when the file is replaced; on failure `error` (when given) holds a readable reason that
// does not name the file. When the new file is in place but its folder could not be synced, the
// result is true and `notDurable` (when given) holds the reason; otherwise it is emptied.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         QString* notDurable = nullptr);
// Copies `source` to `target` the same way, streamed in pieces so that a large file is never held
// in memory whole. A source that cannot be opened leaves nothing written.
bool copyFileAtomically(const QString& source, const QString& target, QString* error = nullptr,
                        QString* notDurable = nullptr);
}
