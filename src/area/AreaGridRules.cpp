/*
 * Walks the data rows top to bottom, counting corner rows since the last marker row, and stops at
 * the first fault together with the grid row it was found on. AreaRowFaultText turns a row fault
 * into the tail of the message.
 */
#include "area/AreaGridRules.h"

#include "area/AreaGrid.h"
#include "area/CoordinateText.h"
#include "core/Trim.h"

bool IsAreaMarkerRow(const AreaGrid& grid, int row)
{
    // The cell is trimmed, so " -1 " also marks a row; the latitude cell is not looked at.
    const QString lon = core::trimBlanks(grid.cell(row, 1));
    return lon == QLatin1String("0") || lon == QLatin1String("-1");
}

AreaGridScan ScanAreaGrid(const AreaGrid& grid)
{
    AreaGridScan scan;
    if (grid.rows() <= 2) {
        scan.fault = AreaFault::NoRows;
        return scan;
    }
    auto fail = [&scan](AreaFault f, int r) {
        scan.fault = f;
        scan.row = r;
        return scan;
    };
    const int last = grid.rows() - 2;
    for (int r = 1; r <= last; ++r) {
        const QString lon = grid.cell(r, 1);
        const QString lat = grid.cell(r, 2);
        // Emptiness is tested on the untrimmed text, so a cell holding only blanks is not caught
        // here.
        if (lon.isEmpty() || lat.isEmpty())
            return fail(AreaFault::EmptyCell, r);
        if (IsAreaMarkerRow(grid, r)) {
            // Set before the corner check, so a scan that fails can still report it.
            if (core::trimBlanks(lon) == QLatin1String("0"))
                scan.zeroMarkerSeen = true;
            if (scan.cornerCount < 3)
                return fail(AreaFault::FewCorners, r);
            scan.cornerCount = 0;
            continue;
        }
        const std::optional<double> xv = ReadCoordinate(lon);
        const std::optional<double> yv = ReadCoordinate(lat);
        if (!xv || !yv)
            return fail(AreaFault::NotNumber, r);
        const double x = *xv, y = *yv;
        // Longitude is checked first, so a row out of both ranges reports LonRange.
        if (LongitudeOutOfRange(x))
            return fail(AreaFault::LonRange, r);
        if (LatitudeOutOfRange(y))
            return fail(AreaFault::LatRange, r);
        ++scan.cornerCount;
    }
    // When this fault is set, cornerCount holds the corners of the unclosed region; after a
    // closing marker it is 0.
    if (!IsAreaMarkerRow(grid, last))
        scan.fault = AreaFault::NoEndMarker;
    return scan;
}

QString AreaRowFaultText(AreaFault fault)
{
    switch (fault) {
    case AreaFault::EmptyCell:
        return QStringLiteral("行<经纬度坐标>列中必须填写数值");
    case AreaFault::FewCorners:
        return QStringLiteral("行以上区域拐点个数小于3");
    case AreaFault::NotNumber:
        return QStringLiteral("行<坐标>列必须输入数据值");
    case AreaFault::LonRange:
        return QStringLiteral("行<经度坐标>列数据超范围");
    case AreaFault::LatRange:
        return QStringLiteral("行<纬度坐标>列数据超范围");
    default:
        return QString();
    }
}
