/*
 * Turns an area grid scan into at most one error entry, and tests a row for the exact end-marker
 * text.
 */
#include "submission/AreaGridRules.h"

#include "area/AreaGrid.h"
#include "area/AreaGridRules.h"

QString CheckAreaGrid(const AreaGrid& grid)
{
    const AreaGridScan scan = ScanAreaGrid(grid);
    switch (scan.fault) {
    case AreaFault::None:
        return QString();
    case AreaFault::NoRows:
        return QStringLiteral("【区域坐标】数据中无有效区域");
    case AreaFault::NoEndMarker:
        return QStringLiteral("【区域坐标】最后一个区域没有结束标记");
    default:
        // A row fault names the scanned row: row 3 gives "【区域坐标】第3" followed by that fault's own
        // text.
        return QStringLiteral("【区域坐标】第") + QString::number(scan.row) + AreaRowFaultText(scan.fault);
    }
}

bool IsExactMarkerRow(const AreaGrid& grid, int row)
{
    const QString x = grid.cell(row, 1);
    return (x == QLatin1String("0") || x == QLatin1String("-1")) && grid.cell(row, 2) == QLatin1String("0");
}
