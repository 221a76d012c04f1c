#include "submission/AreaGridRules.h"

#include "area/AreaGrid.h"
#include "core/NumericTest.h"
#include "core/Trim.h"

namespace {

QString rowFault(int row, const char16_t* text)
{
    return QStringLiteral("【区域坐标】第") + QString::number(row) + QString::fromUtf16(text);
}

bool isMarker(const QString& longitude)
{
    const QString t = core::trimBlanks(longitude);
    return t == QLatin1String("0") || t == QLatin1String("-1");
}

}  // namespace

QString CheckAreaGrid(const AreaGrid& grid)
{
    const int rows = grid.rows();
    if (rows <= 2)
        return QStringLiteral("【区域坐标】数据中无有效区域");
    int corners = 0;
    for (int r = 1; r <= rows - 2; ++r) {
        const QString x = grid.cell(r, 1);
        const QString y = grid.cell(r, 2);
        if (x.isEmpty() || y.isEmpty())
            return rowFault(r, u"行<经纬度坐标>列中必须填写数值");
        if (isMarker(x)) {
            if (corners < 3)
                return rowFault(r, u"行以上区域拐点个数小于3");
            corners = 0;
            continue;
        }
        if (!core::isNumeric(x) || !core::isNumeric(y))
            return rowFault(r, u"行<坐标>列必须输入数据值");
        const double lon = core::numericValue(x);
        const double lat = core::numericValue(y);
        if (lon < 70 || lon > 140)
            return rowFault(r, u"行<经度坐标>列数据超范围");
        if (lat <= 0 || lat > 55)
            return rowFault(r, u"行<纬度坐标>列数据超范围");
        ++corners;
    }
    if (!isMarker(grid.cell(rows - 2, 1)))
        return QStringLiteral("【区域坐标】最后一个区域没有结束标记");
    return QString();
}

bool IsExactMarkerRow(const AreaGrid& grid, int row)
{
    const QString x = grid.cell(row, 1);
    return (x == QLatin1String("0") || x == QLatin1String("-1")) && grid.cell(row, 2) == QLatin1String("0");
}
