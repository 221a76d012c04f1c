#pragma once
// Small builders shared by the area tests.
#include "area/AreaGrid.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace areatest {

using Rows = QVector<std::array<QString, 2>>;

// Seconds of arc as a DDD.MMSS text with four decimals.
inline QString dms(qint64 seconds)
{
    const qint64 d = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    return QString::number(d) + QLatin1Char('.') + QString::number(m).rightJustified(2, QLatin1Char('0'))
           + QString::number(s).rightJustified(2, QLatin1Char('0'));
}

// The four corner rows of a rectangle given by two opposite corners, then its marker row.
inline Rows rect(const QString& x1, const QString& y1, const QString& x2, const QString& y2,
                 const QString& marker = QStringLiteral("0"))
{
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {marker, QStringLiteral("0")}};
}

// Grid rows from "x/y" items separated by blanks ("0/0" is a marker row).
inline Rows rows(const QString& spec)
{
    Rows out;
    for (const QString& item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('/'));
        out.append({parts.value(0), parts.value(1)});
    }
    return out;
}

inline void fill(AreaGrid& grid, const Rows& data) { grid.setDataRows(data); }

}  // namespace areatest
