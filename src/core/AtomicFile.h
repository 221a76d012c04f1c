#pragma once
// Every file Velmora writes goes through here: the bytes go unbuffered to a new temporary file in the
// target's folder, which is flushed to disk and checked for its full size before it replaces the
// target in one rename. A failed write (a full disk included) leaves the previous file byte for byte,
// no temporary file behind, and a readable reason.
//
// A symbolic link at the target is written through, as a save to a linked file expects: the file it
// points to is replaced. Inside a folder of a LinksReplacedInside scope the link itself is replaced by
// a regular file instead, and nothing outside that folder is written.
#include <QByteArray>
#include <QString>

namespace core {
// Returns true on success; on failure `error` (when given) holds a readable reason.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Copies `source` to `target` the same way, streamed in pieces so that a large file is never held
// in memory whole. A source that cannot be opened leaves nothing written.
bool copyFileAtomically(const QString& source, const QString& target, QString* error = nullptr);

// While an instance lives, the atomic writes of this thread to a path below `folder` replace a
// symbolic link found at the path by a regular file instead of writing to what the link points to.
class LinksReplacedInside {
public:
    explicit LinksReplacedInside(const QString& folder);
    ~LinksReplacedInside();
    LinksReplacedInside(const LinksReplacedInside&) = delete;
    LinksReplacedInside& operator=(const LinksReplacedInside&) = delete;

private:
    QString m_folder;
};
}
