#pragma once
// Every file Velmora writes goes through here: the bytes go to a temporary file in the target's
// folder, which then replaces the target. A failed write leaves the previous file untouched.
#include <QByteArray>
#include <QString>

namespace core {
// Returns true on success; on failure `error` (when given) holds a readable reason.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
}
