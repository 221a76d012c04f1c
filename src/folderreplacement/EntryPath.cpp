/*
 * Implements EntryPath's path operations on raw bytes, splitting and joining only at '/' and never
 * decoding a name. text() and nameText() turn the bytes into display text by walking them one
 * UTF-8 sequence at a time with utf8Length, and escaping each byte that starts no valid sequence.
 */
#include "folderreplacement/EntryPath.h"

#include <QFile>

namespace core {

namespace {

// The length of the valid UTF-8 sequence at `at` (no overlong form, no surrogate, nothing past
// U+10FFFF); 0 when there is none.
qsizetype utf8Length(const QByteArray& bytes, qsizetype at)
{
    // Reading past the end yields 0, which no continuation check accepts, so a sequence cut off by
    // the end of the bytes gives 0 and nothing is read out of range.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : uchar(0); };
    const uchar first = byte(at);
    if (first < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xbf;
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        // Only these lead bytes narrow the range of the second byte: E0 80 80 fails because 0x80
        // is below 0xa0.
        low = first == 0xe0 ? 0xa0 : 0x80;
        high = first == 0xed ? 0x9f : 0xbf;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        low = first == 0xf0 ? 0x90 : 0x80;
        high = first == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        const uchar c = byte(at + i);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xbf))
            return 0;
    }
    return length;
}

}  // namespace

EntryPath EntryPath::fromText(const QString& text) { return EntryPath(QFile::encodeName(text)); }

EntryPath EntryPath::joined(const QByteArray& name) const
{
    // An empty path is the folder itself, so joining onto it gives `name` alone, and an empty name
    // leaves the path as it is; neither adds a '/'. For example, "a" joined with "b/c" gives
    // "a/b/c".
    if (m_bytes.isEmpty())
        return EntryPath(name);
    if (name.isEmpty())
        return *this;
    return EntryPath(m_bytes + '/' + name);
}

QList<QByteArray> EntryPath::levels() const
{
    if (m_bytes.isEmpty())
        return {};
    // split keeps empty levels, so "a//b" gives "a", "", "b"; makeFolder skips the empty ones.
    return m_bytes.split('/');
}

EntryPath EntryPath::parent() const
{
    const qsizetype slash = m_bytes.lastIndexOf('/');
    // A path with no '/' lies at the top, and its parent is the folder itself ("").
    return slash < 0 ? EntryPath() : EntryPath(m_bytes.left(slash));
}

// Without a '/', lastIndexOf gives -1, so mid(0) returns the whole path.
QByteArray EntryPath::name() const { return m_bytes.mid(m_bytes.lastIndexOf('/') + 1); }

QString EntryPath::text() const { return nameText(m_bytes); }

QString nameText(const QByteArray& bytes)
{
    QString text;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = utf8Length(bytes, at);
        if (length > 0) {
            text += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
            continue;
        }
        // A byte that starts no valid sequence is escaped on its own, and the walk resumes at the
        // next byte, so the valid bytes after it still show as text: "a" followed by 0xff gives
        // a\xff.
        text += QStringLiteral("\\x%1").arg(uint(uchar(bytes[at])), 2, 16, QLatin1Char('0'));
        ++at;
    }
    return text;
}

}  // namespace core
