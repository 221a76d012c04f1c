/*
 * Splits text into lines at CR or CR LF and writes lines back with CR LF. The writer gathers a
 * QString and converts it to GBK only when bytes are asked for.
 */
#include "core/TextLines.h"

#include "core/Codec.h"

namespace core {

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) == QLatin1Char('\r')) {
            lines.append(text.mid(start, i - start));
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // A text ending in a terminator leaves start at n, so "a\r\n" gives only "a" and empty text
    // gives no lines.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString joinLinesCrLf(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

void CrLfWriter::line(const QString& text)
{
    m_text += text;
    m_text += QLatin1String("\r\n");
}

void CrLfWriter::raw(const QString& text) { m_text += text; }

QByteArray CrLfWriter::gbk() const { return toGbk(m_text); }

}  // namespace core
