/*
 * Turns a region text into integer polygons measured in seconds from a 15-aligned origin, sweeps
 * each 15" cell row of every polygon, and counts the blocks that the inside cells form.
 * PrepareBlockWork reads the text and refuses extents, region counts or areas beyond the limits.
 * calculate then advances one BlockSweep per polygon row by row, unites the outline runs,
 * subtracts the excluded runs and hands the row to a BlockRowStore, which repeats the previous row
 * when no sweep reports a change. Blocks are counted last, with offsets that align them to whole
 * minutes and half-minutes of the absolute coordinates.
 */
#include "area/CalaBlock.h"

#include "area/AreaGrid.h"
#include "area/BlockSweep.h"
#include "area/CoordinateText.h"
#include "core/LeadingNumber.h"
#include "core/NumericTest.h"
#include "core/Rounding.h"
#include "core/Trim.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

namespace {

bool isMarkerText(const QString& trimmedLon)
{
    return trimmedLon == QLatin1String("0") || trimmedLon == QLatin1String("-1");
}

// Remainder in [0, m) for positive m, unlike %, which keeps the sign of a: floorMod(-7, 15) is 8,
// so -7 - 8 = -15 aligns downward.
qint64 floorMod(qint64 a, qint64 m)
{
    const qint64 r = a % m;
    return r < 0 ? r + m : r;
}

// Seconds beyond any coordinate; a text that reads further is held at this bound, so that
// differences of coordinates stay far inside 64 bits.
constexpr double MaxAbsSeconds = 1e15;

// A cursor over the comma-separated items of the region text.
class ItemReader {
public:
    explicit ItemReader(const QString& text) : m_text(text) {}
    bool hasComma() const { return m_text.indexOf(QLatin1Char(','), m_pos) >= 0; }
    // The text before the next comma; false when no comma is left.
    bool next(QString& item)
    {
        const qsizetype comma = m_text.indexOf(QLatin1Char(','), m_pos);
        if (comma < 0)
            return false;
        item = m_text.mid(m_pos, comma - m_pos);
        m_pos = comma + 1;
        return true;
    }
    QString rest() const { return m_text.mid(m_pos); }

private:
    QString m_text;
    qsizetype m_pos = 0;
};

}  // namespace

// Only rows 1 to rows() - 2 are read, with longitude in column 1 and latitude in column 2. Points
// gather until a row whose longitude is "0" or "-1"; that row closes a region by writing its point
// count, its points, then the marker, its latitude and "0". Points after the last marker row are
// not written. For example, three points then a "0" row give "1,3,x1,y1,x2,y2,x3,y3,0,lat,0,".
QString BuildRegionText(const AreaGrid& grid)
{
    if (grid.rows() <= 2)
        return QString();
    QString body;
    QString points;
    int n = 0;
    int markers = 0;
    for (int r = 1; r <= grid.rows() - 2; ++r) {
        const QString lon = core::trimBlanks(grid.cell(r, 1));
        const QString lat = core::trimBlanks(grid.cell(r, 2));
        if (isMarkerText(lon)) {
            body += QString::number(n) + QLatin1Char(',') + points + lon + QLatin1Char(',') + lat
                    + QLatin1String(",0,");
            points.clear();
            n = 0;
            ++markers;
        } else {
            points += lon + QLatin1Char(',') + lat + QLatin1Char(',');
            ++n;
        }
    }
    return QString::number(markers) + QLatin1Char(',') + body;
}

// Without a point the whole text is degrees, so "116" gives 417600. With a point, up to four
// digits after it are padded with zeros to MMSS: "116.3045" gives 116 * 3600 + 30 * 60 + 45 =
// 419445, and "116.3" reads as 116.3000, giving 419400.
std::optional<qint64> DmsToSeconds(const QString& text)
{
    if (!IsCoordinateText(text))
        return std::nullopt;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    double seconds;
    if (point < 0) {
        seconds = core::roundHalfEven(core::leadingNumber(text) * 3600.0);
    } else {
        const double degrees = core::roundHalfEven(core::leadingNumber(text.left(point)));
        QString after = text.mid(point + 1, 4);
        while (after.size() < 4)
            after += QLatin1Char('0');
        const double minutes = core::roundHalfEven(core::leadingNumber(after.left(2)));
        const double secs = core::roundHalfEven(core::leadingNumber(after.mid(2, 2)));
        seconds = degrees * 3600.0 + minutes * 60.0 + secs;
    }
    // Far beyond any area the calculation takes, yet small enough that differences cannot overflow.
    return qint64(std::clamp(seconds, -MaxAbsSeconds, MaxAbsSeconds));
}

// Shoelace sum over the corners in order, the last joined to the first; each product is taken in
// 64 bits, so no single term of two 32-bit corners overflows. The sign of the winding is dropped,
// and no corners give 0.
qint64 PolygonDoubleArea(const BlockPolygon& polygon)
{
    const int n = int(polygon.Points.size());
    qint64 sum = 0;
    for (int i = 0; i < n; ++i) {
        const BlockPoint& p = polygon.Points[i];
        const BlockPoint& q = polygon.Points[(i + 1) % n];
        sum += qint64(p.X) * q.Y - qint64(q.X) * p.Y;
    }
    return sum < 0 ? -sum : sum;
}

// Halves and rounds half to even, so a doubled area of 5 gives 2 and 7 gives 4.
qint64 PolygonArea(const BlockPolygon& polygon)
{
    return qint64(core::roundHalfEven(double(PolygonDoubleArea(polygon)) / 2.0));
}

// After the leading count, each region is its corner count, that many longitude and latitude
// pairs, then the marker, its latitude and one more item. Any missing or malformed item makes the
// whole text Unreadable. work is reset first, so nothing from an earlier call remains.
BlockStatus ParseRegionText(const QString& input, BlockWork& work)
{
    work = BlockWork{};
    QString text = input;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    ItemReader items(text);
    QString item;
    if (!items.next(item))
        return BlockStatus::Unreadable;  // the region count is not used

    struct Point {
        qint64 x, y;
    };
    struct Region {
        QVector<Point> points;
        bool excluded = false;
    };
    QVector<Region> regions;
    qint64 minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool anyPoint = false;
    while (items.hasComma()) {
        // Checked before another region is read, so exactly 256 regions are read while a 257th is
        // refused.
        if (regions.size() == MaxBlockRegions)
            return BlockStatus::TooManyRegions;
        items.next(item);
        const QString count = core::trimBlanks(item);
        if (!core::isNumeric(count))
            return BlockStatus::Unreadable;
        // A count such as "3.5" rounds half to even, to 4.
        const double nd = core::roundHalfEven(core::numericValue(count));
        // Each corner takes two items with their commas: a larger count cannot be read, and the
        // corners are reserved only for what the text can hold.
        if (nd < 3 || nd > double(text.size()) / 2)
            return BlockStatus::Unreadable;
        Region region;
        const qsizetype n = qsizetype(nd);
        region.points.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            QString xs, ys;
            if (!items.next(xs) || !items.next(ys))
                return BlockStatus::Unreadable;
            const std::optional<qint64> x = DmsToSeconds(core::trimBlanks(xs));
            const std::optional<qint64> y = DmsToSeconds(core::trimBlanks(ys));
            if (!x || !y)
                return BlockStatus::Unreadable;
            // The first corner seeds the extent, so the extent covers only the corners read and
            // does not include zero.
            if (!anyPoint) {
                minX = maxX = *x;
                minY = maxY = *y;
                anyPoint = true;
            }
            minX = std::min(minX, *x);
            maxX = std::max(maxX, *x);
            minY = std::min(minY, *y);
            maxY = std::max(maxY, *y);
            region.points.append({*x, *y});
        }
        QString marker, second;
        if (!items.next(marker) || !items.next(second))
            return BlockStatus::Unreadable;
        // The third item after the corners is consumed. When no comma follows it, the reader is
        // emptied so the loop ends even if text remains after the last comma.
        if (!items.next(item))
            items = ItemReader(QString());  // the last item may stand without its comma
        region.excluded = core::trimBlanks(marker) == QLatin1String("-1");
        regions.append(region);
    }
    if (regions.isEmpty())
        return BlockStatus::Unreadable;

    // The extent is checked before any coordinate is narrowed to 32 bits.
    work.OriginX = minX - floorMod(minX, 15);
    work.OriginY = minY - floorMod(minY, 15);
    // OriginX is the multiple of 15 at or below minX, so the width counts from a cell edge: minX =
    // 22 gives an origin of 15 and, with maxX = 52, a width of 37.
    const qint64 width = maxX - work.OriginX;
    const qint64 height = maxY - work.OriginY;
    // A zero width or height skips these checks, and the other extent may then be huge. The clamps
    // below keep it in 32 bits, and PrepareBlockWork then reports Empty.
    if (width > 0 && height > 0) {
        if (height > MaxBlockHeight)
            return BlockStatus::TooHigh;
        if (width > MaxBlockWidth)
            return BlockStatus::TooWide;
    }
    work.AreaWidth = qint32(std::min<qint64>(width, MaxBlockWidth + 1));
    work.AreaHeight = qint32(std::min<qint64>(height, MaxBlockHeight + 1));

    // Corners become offsets from the origin, never negative since the origin lies at or below
    // every corner, and are clamped like the sizes to one past the limits.
    auto polygonOf = [&work](const Region& region) {
        BlockPolygon polygon;
        polygon.PointCount = qint32(region.points.size());
        polygon.Points.reserve(region.points.size());
        for (const Point& p : region.points)
            polygon.Points.append({qint32(std::min<qint64>(p.x - work.OriginX, MaxBlockWidth + 1)),
                                   qint32(std::min<qint64>(p.y - work.OriginY, MaxBlockHeight + 1))});
        return polygon;
    };
    bool anyCounted = false;
    for (const Region& region : regions)
        anyCounted = anyCounted || !region.excluded;
    if (anyCounted) {
        for (const Region& region : regions)
            (region.excluded ? work.HolePolygons : work.OutlinePolygons).append(polygonOf(region));
    } else {
        // Only excluded regions: the largest one (the first among equals) is the area.
        int best = 0;
        // Starting below zero makes the first region the choice even when every area is 0.
        qint64 bestArea = -1;
        for (int i = 0; i < regions.size(); ++i) {
            const qint64 a = PolygonArea(polygonOf(regions[i]));
            if (a > bestArea) {
                bestArea = a;
                best = i;
            }
        }
        for (int i = 0; i < regions.size(); ++i)
            (i == best ? work.OutlinePolygons : work.HolePolygons).append(polygonOf(regions[i]));
    }
    return BlockStatus::Ok;
}

// In mode 1 a start of 3.7 gives column 3, and the end rounds x + 0.49, so 3.02 gives 3 while
// 3.005 gives 2. In mode 0 the start rounds x + 0.499, so 2.0 gives 2 and 2.002 gives 3; the end,
// trunc(x) - 1, gives 4 for any x from 5 up to below 6.
int RoundCrossing(float x, bool end, int mode)
{
    const double xd = double(x);
    if (mode == 1)
        return end ? int(core::roundHalfEven(xd + 0.49)) - 1 : int(std::trunc(xd));
    return end ? int(std::trunc(xd)) - 1 : int(core::roundHalfEven(xd + 0.499));
}

namespace blockdetail {

// Five corners whose last repeats the first count as four; a single corner is never dropped.
int EffectivePointCount(const BlockPolygon& polygon)
{
    int n = int(polygon.Points.size());
    if (n > 1 && polygon.Points[n - 1].X == polygon.Points[0].X && polygon.Points[n - 1].Y == polygon.Points[0].Y)
        --n;
    return n;
}

// offset becomes the smallest distance in seconds from a corner's latitude to the nearest cell row
// edge, over the corners not on an edge: Y = 23 lies 8 above one edge and 7 below the next, giving
// 7. It stays 15 when every corner lies on an edge. The farther the corners lie from the edges,
// the fewer and more widely spaced the lines. Every offset ends in .5 while corners are whole
// seconds, so no sample line passes through a corner.
SampleLines ChooseSampleLines(const BlockPolygon& polygon)
{
    SampleLines lines;
    const int n = EffectivePointCount(polygon);
    if (n <= 0)
        return lines;
    bool rectilinear = true;
    int offset = 15;
    for (int i = 0; i < n; ++i) {
        const BlockPoint& p = polygon.Points[i];
        const BlockPoint& q = polygon.Points[(i + 1) % n];
        if (p.X != q.X && p.Y != q.Y)
            rectilinear = false;
        int d = floorMod(p.Y, 15);
        if (d != 0) {
            if (d >= 8)
                d = 15 - d;
            offset = std::min(offset, d);
        }
    }
    auto set = [&lines](std::initializer_list<float> values) {
        lines.count = 0;
        for (float v : values)
            lines.offsets[lines.count++] = v;
    };
    switch (offset) {
    case 15:
        if (rectilinear)
            set({7.5f});
        else
            set({1.5f, 3.5f, 5.5f, 7.5f, 9.5f, 11.5f, 13.5f});
        break;
    case 1:
        lines.count = 15;
        for (int i = 0; i < 15; ++i)
            lines.offsets[i] = float(i) + 0.5f;
        break;
    case 2:
        set({1.5f, 3.5f, 5.5f, 7.5f, 9.5f, 11.5f, 13.5f});
        break;
    case 3:
        set({1.5f, 4.5f, 7.5f, 10.5f, 13.5f});
        break;
    case 4:
        set({3.5f, 6.5f, 9.5f, 12.5f});
        break;
    case 5:
    case 6:
        set({3.5f, 7.5f, 11.5f});
        break;
    default:  // 7
        set({4.5f, 9.5f});
        break;
    }
    return lines;
}

BlockStatus PrepareBlockWork(const QString& text, BlockWork& work, int& cols, int& rows)
{
    // Zeroed first, so cols and rows are 0 on every status but Ok.
    cols = rows = 0;
    const BlockStatus read = ParseRegionText(text, work);
    if (read != BlockStatus::Ok)
        return read;
    // Sizes round half to even to whole cells after 7 is added: a width of 22 gives 29 / 15 =
    // 1.93, so 2 columns; 7 gives 1, and 0 gives 0, which is Empty.
    const double c = core::roundHalfEven((double(work.AreaWidth) + 7.0) / 15.0);
    const double r = core::roundHalfEven((double(work.AreaHeight) + 7.0) / 15.0);
    if (c <= 0 || r <= 0)
        return BlockStatus::Empty;
    if (r > MaxBlockRows)
        return BlockStatus::TooHigh;
    if (c > MaxBlockCols)
        return BlockStatus::TooWide;
    for (const auto* list : {&work.OutlinePolygons, &work.HolePolygons})
        for (const BlockPolygon& p : *list)
            if (PolygonDoubleArea(p) > std::numeric_limits<qint32>::max())
                return BlockStatus::TooLarge;
    cols = int(c);
    rows = int(r);
    return BlockStatus::Ok;
}

}  // namespace blockdetail

namespace {

BlockResult calculate(const QString& text)
{
    BlockResult result;
    BlockWork work;
    int cols = 0, rows = 0;
    result.status = blockdetail::PrepareBlockWork(text, work, cols, rows);
    if (result.status != BlockStatus::Ok)
        return result;

    using blockdetail::BlockSweep;
    std::vector<BlockSweep> outlines, holes;
    // A sweep without sample lines is left out and takes no part in any row.
    for (const BlockPolygon& p : work.OutlinePolygons)
        if (BlockSweep sweep(p, 1, cols); !sweep.empty())
            outlines.push_back(std::move(sweep));
    for (const BlockPolygon& p : work.HolePolygons)
        if (BlockSweep sweep(p, 0, cols); !sweep.empty())
            holes.push_back(std::move(sweep));

    blockdetail::BlockRowStore cells(rows, cols);
    blockdetail::ColumnRuns inside, scratch;
    for (int r = 0; r < rows; ++r) {
        const qint32 y = 15 * r;
        // Row 0 always counts as changed, since there is no previous row to repeat.
        bool changed = r == 0;
        for (BlockSweep& sweep : outlines)
            changed = sweep.advance(y) || changed;
        for (BlockSweep& sweep : holes)
            changed = sweep.advance(y) || changed;
        if (!changed) {
            cells.repeatPreviousRow(r);
            continue;
        }
        inside.clear();
        for (const BlockSweep& sweep : outlines) {
            const blockdetail::ColumnRuns& runs = sweep.rowRuns();
            blockdetail::UniteRuns(inside.data(), inside.size(), runs.data(), runs.size(), scratch);
            inside.swap(scratch);
        }
        for (const BlockSweep& sweep : holes) {
            const blockdetail::ColumnRuns& runs = sweep.rowRuns();
            // Subtracting from an empty set, or subtracting an empty run list, changes nothing, so
            // the call is skipped.
            if (runs.empty() || inside.empty())
                continue;
            blockdetail::SubtractRuns(inside.data(), inside.size(), runs.data(), runs.size(), scratch);
            inside.swap(scratch);
        }
        cells.setRow(r, inside);
    }

    result.insideCells = cells.insideCells();
    // co4 is the first column whose west edge falls on a whole minute: OriginX mod 60 = 45 puts
    // the origin 3 cells into a minute, so column (4 - 3) % 4 = 1 starts the next one, and an
    // aligned origin gives 0. The other three offsets do the same for rows and for half-minutes.
    const int co4 = int((4 - floorMod(work.OriginX, 60) / 15) % 4);
    const int ro4 = int((4 - floorMod(work.OriginY, 60) / 15) % 4);
    const int co2 = int((2 - floorMod(work.OriginX, 30) / 15) % 2);
    const int ro2 = int((2 - floorMod(work.OriginY, 30) / 15) % 2);
    const blockdetail::BlockRowStore::Counts counts = cells.countBlocks(co4, ro4, co2, ro2);
    result.counts.Basic = counts.basic;
    result.counts.Quarter = counts.quarter;
    result.counts.Small = int(counts.small);
    return result;
}

}  // namespace

BlockResult blockdetail::RefuseOnException(BlockResult (*calculation)(const QString&), const QString& text)
{
    try {
        return calculation(text);
    } catch (const std::exception&) {
        // Only memory can run out here; the area is then beyond what the calculation holds.
        BlockResult refused;
        refused.status = BlockStatus::TooLarge;
        return refused;
    }
}

BlockResult CalculateBlocksChecked(const QString& text) { return blockdetail::RefuseOnException(calculate, text); }

BlockCounts CalculateBlocks(const QString& text)
{
    const BlockResult r = CalculateBlocksChecked(text);
    // Every status but Ok, including Unreadable and Empty, yields zero counts.
    return r.status == BlockStatus::Ok ? r.counts : BlockCounts{};
}

// Only the four statuses that exceed a limit have a message; Ok, Unreadable and Empty give an
// empty string.
QString BlockRefusalMessage(BlockStatus status)
{
    switch (status) {
    case BlockStatus::TooHigh:
        return QStringLiteral("区域南北跨度超过9°06′15″，超出区块计算的范围，无法计算区块数...");
    case BlockStatus::TooWide:
        return QStringLiteral("区域东西跨度超出区块计算的范围，无法计算区块数...");
    case BlockStatus::TooLarge:
        return QStringLiteral("区域面积超出区块计算的范围，无法计算区块数...");
    case BlockStatus::TooManyRegions:
        return QStringLiteral("区域个数超过256个，超出区块计算的范围，无法计算区块数...");
    default:
        return QString();
    }
}
