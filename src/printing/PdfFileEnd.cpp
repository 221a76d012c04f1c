/*
 * Checks a PDF's last 1024 bytes for a closing "%%EOF" after "startxref", then follows that offset
 * and requires "xref" there.
 */
#include "printing/PdfFileEnd.h"

#include <QByteArray>
#include <QFile>

bool PdfFileWrittenToItsEnd(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // A file shorter than 1024 bytes is read from its start.
    const qint64 tailStart = qMax<qint64>(0, size - 1024);
    if (!file.seek(tailStart))
        return false;
    QByteArray tail = file.readAll();
    if (tail.size() != size - tailStart)
        return false;
    // Line ends after "%%EOF" are stripped before the test.
    while (tail.endsWith('\n') || tail.endsWith('\r'))
        tail.chop(1);
    if (!tail.endsWith("%%EOF"))
        return false;
    const qsizetype keyword = tail.lastIndexOf("startxref");
    if (keyword < 0)
        return false;
    bool number = false;
    // The number lies between the 9 letters of "startxref" and the 5 of "%%EOF".
    const qint64 offset =
        tail.mid(keyword + 9, tail.size() - 5 - keyword - 9).trimmed().toLongLong(&number);
    if (!number || offset < 0 || offset >= size || !file.seek(offset))
        return false;
    return file.read(4) == "xref";
}
