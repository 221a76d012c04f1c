#include "FontFile.h"

#include <QFont>
#include <QRawFont>
#include <QtEndian>

namespace fontfile {

namespace {

// A big-endian field of a font table; 0 when the table is too short.
template <typename T>
T field(const QByteArray& table, int offset)
{
    if (offset + int(sizeof(T)) > table.size())
        return 0;
    return qFromBigEndian<T>(table.constData() + offset);
}

}  // namespace

double lineHeight(const QString& family)
{
    QFont font(family);
    font.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName() != family)
        return 0;
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const quint16 unitsPerEm = field<quint16>(head, 18);
    const qint16 ascender = field<qint16>(hhea, 4);
    const qint16 descender = field<qint16>(hhea, 6);  // below the baseline, so negative
    if (unitsPerEm == 0)
        return 0;
    return double(ascender - descender) / unitsPerEm;
}

}  // namespace fontfile
