/*
 * Reads the area grid's data rows (1 to rows() - 2) as longitude/latitude pairs, converts them to
 * degrees, checks their ranges and collects them into the current ring. A trimmed "0" or "-1" in
 * the longitude cell closes that ring with the marker as its separator. closeRing writes each ring
 * at the running offset start, so rings follow one another in xs and ys. The AppState overload and
 * TrackAreaOutline copy the result into the shared state.
 */
#include "area/AreaOutline.h"

#include "area/AreaGrid.h"
#include "area/AreaGridRules.h"
#include "area/CoordinateText.h"
#include "area/CoordinateValues.h"
#include "core/LeadingNumber.h"
#include "core/Rounding.h"
#include "core/Trim.h"
#include "shell/AppState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The value as a single-precision extreme; values beyond its range stay at its largest.
float toFloat(double v)
{
    return float(std::clamp(v, double(std::numeric_limits<float>::lowest()), double(std::numeric_limits<float>::max())));
}

}  // namespace

bool GridToPolygonArrays(const AreaGrid& grid, QVector<qint32>& xs, QVector<qint32>& ys, AreaExtremes& ext)
{
    ext = AreaExtremes{};
    if (grid.rows() <= 2)
        return false;
    QVector<std::pair<double, double>> ring;
    qsizetype start = 0;
    bool written = false;

    auto closeRing = [&](qint32 separator) {
        if (ring.size() < 3)
            return false;
        // A ring whose last point differs from its first by more than 0.00001 in either coordinate
        // gets the first point again, so every written ring is closed. For example, three corners
        // become four vertices, with the separator at index start + 4.
        if (std::fabs(ring.first().first - ring.last().first) > 0.00001
            || std::fabs(ring.first().second - ring.last().second) > 0.00001)
            ring.append(ring.first());
        const qsizetype end = start + ring.size();  // index of the separator
        xs.resize(end + 1);
        ys.resize(end + 1);
        for (qsizetype i = 0; i < ring.size(); ++i) {
            xs[start + i] = qint32(core::roundHalfEven(ring[i].first * 10000.0));
            ys[start + i] = qint32(core::roundHalfEven(ring[i].second * 10000.0));
        }
        xs[end] = separator;
        ys[end] = separator;
        start = end + 1;
        ring.clear();
        written = true;
        return true;
    };

    const int last = grid.rows() - 2;
    for (int r = 1; r <= last; ++r) {
        const QString lon = grid.cell(r, 1);
        const QString lat = grid.cell(r, 2);
        if (lon.isEmpty() || lat.isEmpty())
            return false;
        const QString marker = core::trimBlanks(lon);
        // The empty-cell check comes first, so a marker row still needs a latitude cell. An empty
        // ring, from two markers in a row, fails closeRing.
        if (marker == QLatin1String("0") || marker == QLatin1String("-1")) {
            if (!closeRing(qint32(core::leadingNumber(lon))))
                return false;
            continue;
        }
        const std::optional<double> lonRead = ReadCoordinate(lon);
        const std::optional<double> latRead = ReadCoordinate(lat);
        if (!lonRead || !latRead)
            return false;
        const double x = DmsToDegrees(lon);
        const double y = DmsToDegrees(lat);
        const float lonValue = toFloat(*lonRead);
        const float latValue = toFloat(*latRead);
        // The extremes grow before the range checks, so a row that fails is still in them.
        if (lonValue < ext.MinLon)
            ext.MinLon = lonValue;
        if (lonValue > ext.MaxLon)
            ext.MaxLon = lonValue;
        if (latValue < ext.MinLat)
            ext.MinLat = latValue;
        if (latValue > ext.MaxLat)
            ext.MaxLat = latValue;
        // The ranges hold for the converted degrees and, as in the grid rules, for the numbers as
        // written: a text such as 1163.00 converts to 116 degrees but is no longitude.
        if (LongitudeOutOfRange(x) || LatitudeOutOfRange(y))
            return false;
        if (LongitudeOutOfRange(*lonRead) || LatitudeOutOfRange(*latRead))
            return false;
        ring.append({x, y});
    }
    const QString lastLon = core::trimBlanks(grid.cell(last, 1));
    // A last row that is a marker has closed its ring already; otherwise the open ring is closed
    // here with separator 0.
    if (lastLon != QLatin1String("0") && lastLon != QLatin1String("-1")) {
        if (!closeRing(0))
            return false;
    }
    return written;
}

bool GridToPolygonArrays(const AreaGrid& grid, AppState& state)
{
    AreaExtremes ext;
    const bool ok = GridToPolygonArrays(grid, state.PolyX, state.PolyY, ext);
    state.MaxLon = ext.MaxLon;
    state.MinLon = ext.MinLon;
    state.MaxLat = ext.MaxLat;
    state.MinLat = ext.MinLat;
    return ok;
}

QMetaObject::Connection TrackAreaOutline(AreaGrid& grid, AppState& state)
{
    // The grid is the context object, so the connection ends with the grid; state is captured by
    // reference and must outlive it.
    return QObject::connect(&grid, &AreaGrid::changed, &grid, [&grid, &state] { GridToPolygonArrays(grid, state); });
}
