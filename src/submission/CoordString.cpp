#include "submission/CoordString.h"

#include "area/AreaGrid.h"
#include "core/LeadingNumber.h"
#include "core/Rounding.h"
#include "core/Trim.h"
#include "submission/AreaGridRules.h"

QString GridToCoordString(const AreaGrid& grid)
{
    // Placeholders for the region count and the open region's point count are filled in as soon as
    // the counts are known. A region that no end marker closes keeps its placeholder, which the
    // reader then refuses.
    const QString regionPlaceholder = QStringLiteral("replace1");
    const QString pointPlaceholder = QStringLiteral("replace2");
    QString out = regionPlaceholder + QLatin1Char(',') + pointPlaceholder + QLatin1Char(',');
    qsizetype pointAt = regionPlaceholder.size() + 1;
    int points = 0;
    int regions = 0;
    const int last = grid.rows() - 2;
    for (int r = 1; r <= last; ++r) {
        out += grid.cell(r, 1) + QLatin1Char(',') + grid.cell(r, 2) + QLatin1Char(',');
        if (!IsExactMarkerRow(grid, r)) {
            ++points;
            continue;
        }
        out += QLatin1String("0,");
        const QString count = QString::number(points);
        out.replace(pointAt, pointPlaceholder.size(), count);
        points = 0;
        ++regions;
        if (r < last) {
            pointAt = out.size();
            out += pointPlaceholder + QLatin1Char(',');
        }
    }
    out.replace(0, regionPlaceholder.size(), QString::number(regions));
    return out;
}

QString CoordStringToGridText(const QString& coordString)
{
    // One pass over the string: `pos` walks from field to field, nothing after it is copied.
    QString text = coordString;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    qsizetype pos = text.indexOf(QLatin1Char(','));
    if (pos < 0)
        return QString();
    ++pos;  // the region count is not used

    QString lines;
    int count = 0;
    // The next field with its comma, blanks removed at both ends; false when no comma follows.
    auto takeField = [&text, &pos](QString& field) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), pos);
        if (comma < 0)
            return false;
        field = core::trimBlanks(text.mid(pos, comma + 1 - pos));
        pos = comma + 1;
        return true;
    };

    for (qsizetype comma = text.indexOf(QLatin1Char(','), pos); comma >= 0;
         comma = text.indexOf(QLatin1Char(','), pos)) {
        const double p = core::roundHalfEven(core::leadingNumber(core::trimBlanks(text.mid(pos, comma - pos))));
        pos = comma + 1;
        if (p == 0)
            return QString();
        // Every point uses up two commas, so a count larger than the string ends at its last comma.
        for (double i = 0; i < p; ++i) {
            QString x, y;
            if (!takeField(x) || !takeField(y))
                return QString();
            lines += x + y + QLatin1String("\r\n");
            ++count;
        }
        QString x, y;
        if (!takeField(x) || !takeField(y))
            return QString();
        const qsizetype third = text.indexOf(QLatin1Char(','), pos);
        if (third < 0) {
            lines += x + y + core::trimBlanks(text.mid(pos)) + QLatin1String("\r\n");
            ++count;
            break;
        }
        pos = third + 1;
        lines += x + y + QLatin1String("\r\n");
        ++count;
    }
    return QString::number(count) + QLatin1String("\r\n") + lines;
}
