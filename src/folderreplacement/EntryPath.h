#pragma once
// A path relative to a folder ("a/b/c.txt"), held as the bytes its names have on the disk. A name read
// from a folder need not be UTF-8 (an archive made on Windows unpacks GBK names): it goes through a
// store as the same bytes, never decoded and encoded again. Text becomes a path only for names the
// program makes itself; a path becomes text only for messages.
#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

namespace core {

class EntryPath {
public:
    EntryPath() = default;
    // The bytes as the disk gives them ("" is the folder itself).
    static EntryPath fromBytes(const QByteArray& bytes) { return EntryPath(bytes); }
    // A path the program names itself, as the file system encodes it.
    static EntryPath fromText(const QString& text);

    const QByteArray& bytes() const { return m_bytes; }
    const char* constData() const { return m_bytes.constData(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

    // The path with `name` (one level, or a relative path) below it.
    EntryPath joined(const QByteArray& name) const;
    EntryPath joined(const EntryPath& below) const { return joined(below.m_bytes); }
    // Its levels, the top one first.
    QList<QByteArray> levels() const;
    // The path of the folder that holds it ("" at the top), and its own name.
    EntryPath parent() const;
    QByteArray name() const;

    // For messages only: valid UTF-8 as text, every other byte as "\xNN" (lower-case hex).
    QString text() const;

    friend bool operator==(const EntryPath& a, const EntryPath& b) { return a.m_bytes == b.m_bytes; }
    friend bool operator!=(const EntryPath& a, const EntryPath& b) { return a.m_bytes != b.m_bytes; }
    friend bool operator<(const EntryPath& a, const EntryPath& b) { return a.m_bytes < b.m_bytes; }

private:
    explicit EntryPath(const QByteArray& bytes) : m_bytes(bytes) {}
    QByteArray m_bytes;
};

inline size_t qHash(const EntryPath& path, size_t seed = 0) { return qHash(path.bytes(), seed); }

// A name or path of bytes, shown as EntryPath::text() does.
QString nameText(const QByteArray& bytes);

}  // namespace core
