#include "area/CalaBlock.h"

#include "area/AreaGrid.h"
#include "core/LeadingNumber.h"
#include "core/NumericTest.h"
#include "core/Rounding.h"
#include "core/Trim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

bool isMarkerText(const QString& trimmedLon)
{
    return trimmedLon == QLatin1String("0") || trimmedLon == QLatin1String("-1");
}

qint32 clampToInt32(double v)
{
    if (!(v == v))
        return 0;
    v = std::clamp(v, -2.0e9, 2.0e9);
    return qint32(core::roundHalfEven(v));
}

qint32 floorMod(qint32 a, qint32 m)
{
    const qint32 r = a % m;
    return r < 0 ? r + m : r;
}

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

using Run = std::pair<int, int>;  // inclusive column range
using Runs = std::vector<Run>;

// Sorts and merges overlapping or adjacent runs.
void normaliseRuns(Runs& runs)
{
    if (runs.size() < 2)
        return;
    std::sort(runs.begin(), runs.end());
    size_t out = 0;
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].first <= runs[out].second + 1)
            runs[out].second = std::max(runs[out].second, runs[i].second);
        else
            runs[++out] = runs[i];
    }
    runs.resize(out + 1);
}

Runs intersectRuns(const Runs& a, const Runs& b)
{
    Runs out;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const int lo = std::max(a[i].first, b[j].first);
        const int hi = std::min(a[i].second, b[j].second);
        if (lo <= hi)
            out.emplace_back(lo, hi);
        if (a[i].second < b[j].second)
            ++i;
        else
            ++j;
    }
    return out;
}

// a minus b; both sorted and disjoint.
Runs subtractRuns(const Runs& a, const Runs& b)
{
    Runs out;
    size_t j = 0;
    for (Run r : a) {
        while (j < b.size() && b[j].second < r.first)
            ++j;
        size_t k = j;
        int lo = r.first;
        while (k < b.size() && b[k].first <= r.second) {
            if (b[k].first > lo)
                out.emplace_back(lo, b[k].first - 1);
            lo = std::max(lo, b[k].second + 1);
            ++k;
        }
        if (lo <= r.second)
            out.emplace_back(lo, r.second);
    }
    return out;
}

struct Edge {
    qint32 x0, y0, x1, y1, ymin, ymax;
};

// One polygon swept row by row: only the edges whose latitude range meets the row are looked at.
class PolygonSweep {
public:
    explicit PolygonSweep(const BlockPolygon& polygon)
    {
        m_lines = blockdetail::ChooseSampleLines(polygon);
        const int n = blockdetail::EffectivePointCount(polygon);
        for (int i = 0; i < n; ++i) {
            const BlockPoint& p = polygon.Points[i];
            const BlockPoint& q = polygon.Points[(i + 1) % n];
            if (p.Y == q.Y)
                continue;  // a sample line never lies on a whole second
            m_edges.push_back({p.X, p.Y, q.X, q.Y, std::min(p.Y, q.Y), std::max(p.Y, q.Y)});
        }
        std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.ymin < b.ymin; });
    }

    bool empty() const { return m_lines.count == 0; }

    // Spans of one cell row, one list per sample line; a list is marked skipped (odd crossings).
    // Returns false when the row has no edges at all.
    template <typename Fn>
    void row(qint32 y, int mode, int cols, Fn&& perLine)
    {
        while (m_next < m_edges.size() && m_edges[m_next].ymin < y + 15)
            m_active.push_back(int(m_next++));
        size_t keep = 0;
        for (int e : m_active)
            if (m_edges[e].ymax > y)
                m_active[keep++] = e;
        m_active.resize(keep);

        for (int s = 0; s < m_lines.count; ++s) {
            const float sy = float(y) + m_lines.offsets[s];
            m_cross.clear();
            for (int e : m_active) {
                const Edge& g = m_edges[e];
                if (float(g.ymin) <= sy && sy <= float(g.ymax))
                    m_cross.push_back(blockdetail::CrossingColumn(g.x0, g.y0, g.x1, g.y1, sy));
            }
            m_spans.clear();
            if (m_cross.size() % 2 != 0) {
                perLine(m_spans, true);
                continue;
            }
            std::sort(m_cross.begin(), m_cross.end());
            for (size_t k = 0; k + 1 < m_cross.size(); k += 2) {
                int first = RoundCrossing(m_cross[k], false, mode);
                int last = RoundCrossing(m_cross[k + 1], true, mode);
                first = std::max(first, 0);
                last = std::min(last, cols - 1);
                if (first <= last)
                    m_spans.emplace_back(first, last);
            }
            perLine(m_spans, false);
        }
    }

    int lineCount() const { return m_lines.count; }

private:
    blockdetail::SampleLines m_lines;
    std::vector<Edge> m_edges;
    size_t m_next = 0;
    std::vector<int> m_active;
    std::vector<float> m_cross;
    Runs m_spans;
};

// Counts and removes aligned square blocks of `size` cells from the rows.
int takeBlocks(std::vector<Runs>& rows, int cols, int size, int co, int ro)
{
    const int nRows = int(rows.size());
    if (ro + size > nRows || co + size > cols)
        return 0;
    int count = 0;
    for (int r = ro; r + size - 1 <= nRows - 1; r += size) {
        Runs common = rows[r];
        for (int k = 1; k < size && !common.empty(); ++k)
            common = intersectRuns(common, rows[r + k]);
        Runs taken;
        for (Run run : common) {
            const int a = std::max(run.first, co);
            const int c0 = co + ((a - co + size - 1) / size) * size;
            const int cmax = std::min(run.second, cols - 1) - (size - 1);
            if (c0 > cmax)
                continue;
            const int n = (cmax - c0) / size + 1;
            count += n;
            taken.emplace_back(c0, c0 + n * size - 1);
        }
        if (!taken.empty())
            for (int k = 0; k < size; ++k)
                rows[r + k] = subtractRuns(rows[r + k], taken);
    }
    return count;
}

}  // namespace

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

qint32 DmsToSeconds(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return clampToInt32(core::leadingNumber(text) * 3600.0);
    const double degrees = core::roundHalfEven(core::leadingNumber(text.left(point)));
    QString after = text.mid(point + 1);
    while (after.size() < 4)
        after += QLatin1Char('0');
    const double minutes = core::roundHalfEven(core::leadingNumber(after.left(2)));
    const double seconds = core::roundHalfEven(core::leadingNumber(after.mid(2, 2)));
    return clampToInt32(degrees * 3600.0 + minutes * 60.0 + seconds);
}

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

qint64 PolygonArea(const BlockPolygon& polygon)
{
    return qint64(core::roundHalfEven(double(PolygonDoubleArea(polygon)) / 2.0));
}

bool ParseRegionText(const QString& input, BlockWork& work)
{
    work = BlockWork{};
    QString text = input;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    ItemReader items(text);
    QString item;
    if (!items.next(item))
        return false;  // the region count is not used

    struct Region {
        BlockPolygon polygon;
        bool excluded = false;
    };
    QVector<Region> regions;
    qint32 minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool anyPoint = false;
    while (items.hasComma()) {
        items.next(item);
        const QString count = core::trimBlanks(item);
        if (!core::isNumeric(count))
            return false;
        const double nd = core::roundHalfEven(core::numericValue(count));
        if (nd < 3 || nd > 32767)
            return false;
        Region region;
        region.polygon.PointCount = qint16(nd);
        region.polygon.Points.reserve(region.polygon.PointCount);
        for (int i = 0; i < region.polygon.PointCount; ++i) {
            QString xs, ys;
            if (!items.next(xs) || !items.next(ys))
                return false;
            const BlockPoint p{DmsToSeconds(core::trimBlanks(xs)), DmsToSeconds(core::trimBlanks(ys))};
            if (!anyPoint) {
                minX = maxX = p.X;
                minY = maxY = p.Y;
                anyPoint = true;
            }
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
            region.polygon.Points.append(p);
        }
        QString marker, second;
        if (!items.next(marker) || !items.next(second))
            return false;
        if (!items.next(item))
            items = ItemReader(QString());  // the last item may stand without its comma
        region.excluded = core::trimBlanks(marker) == QLatin1String("-1");
        regions.append(region);
    }
    if (regions.isEmpty())
        return false;

    work.OriginX = minX - floorMod(minX, 15);
    work.OriginY = minY - floorMod(minY, 15);
    for (Region& region : regions)
        for (BlockPoint& p : region.polygon.Points) {
            p.X -= work.OriginX;
            p.Y -= work.OriginY;
        }

    bool anyCounted = false;
    for (const Region& region : regions)
        anyCounted = anyCounted || !region.excluded;
    if (anyCounted) {
        for (const Region& region : regions)
            (region.excluded ? work.HolePolygons : work.OutlinePolygons).append(region.polygon);
    } else {
        // Only excluded regions: the largest one (the first among equals) is the area.
        int best = 0;
        qint64 bestArea = -1;
        for (int i = 0; i < regions.size(); ++i) {
            const qint64 a = PolygonArea(regions[i].polygon);
            if (a > bestArea) {
                bestArea = a;
                best = i;
            }
        }
        for (int i = 0; i < regions.size(); ++i)
            (i == best ? work.OutlinePolygons : work.HolePolygons).append(regions[i].polygon);
    }
    work.AreaWidth = maxX - work.OriginX;
    work.AreaHeight = maxY - work.OriginY;
    return true;
}

int RoundCrossing(float x, bool end, int mode)
{
    const double xd = double(x);
    if (mode == 1)
        return end ? int(core::roundHalfEven(xd + 0.49)) - 1 : int(std::trunc(xd));
    return end ? int(std::trunc(xd)) - 1 : int(core::roundHalfEven(xd + 0.499));
}

namespace blockdetail {

int EffectivePointCount(const BlockPolygon& polygon)
{
    int n = int(polygon.Points.size());
    if (n > 1 && polygon.Points[n - 1].X == polygon.Points[0].X && polygon.Points[n - 1].Y == polygon.Points[0].Y)
        --n;
    return n;
}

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
    cols = rows = 0;
    if (!ParseRegionText(text, work))
        return BlockStatus::Unreadable;
    if (work.regionCount() > MaxBlockRegions)
        return BlockStatus::TooManyRegions;
    for (const auto* list : {&work.OutlinePolygons, &work.HolePolygons})
        for (const BlockPolygon& p : *list)
            if (PolygonDoubleArea(p) > std::numeric_limits<qint32>::max())
                return BlockStatus::TooLarge;
    const double c = core::roundHalfEven((double(work.AreaWidth) + 7.0) / 15.0);
    const double r = core::roundHalfEven((double(work.AreaHeight) + 7.0) / 15.0);
    if (c == 0 || r == 0)
        return BlockStatus::Empty;
    if (r > MaxBlockRows)
        return BlockStatus::TooHigh;
    if (c > MaxBlockCols)
        return BlockStatus::TooWide;
    cols = int(c);
    rows = int(r);
    return BlockStatus::Ok;
}

}  // namespace blockdetail

BlockResult CalculateBlocksChecked(const QString& text)
{
    BlockResult result;
    BlockWork work;
    int cols = 0, rows = 0;
    result.status = blockdetail::PrepareBlockWork(text, work, cols, rows);
    if (result.status != BlockStatus::Ok)
        return result;

    std::vector<PolygonSweep> outlines, holes;
    for (const BlockPolygon& p : work.OutlinePolygons)
        outlines.emplace_back(p);
    for (const BlockPolygon& p : work.HolePolygons)
        holes.emplace_back(p);

    std::vector<Runs> cells(rows);
    Runs common;
    for (int r = 0; r < rows; ++r) {
        const qint32 y = 15 * r;
        Runs& inside = cells[r];
        for (PolygonSweep& sweep : outlines) {
            if (sweep.empty())
                continue;
            sweep.row(y, 1, cols, [&inside](const Runs& spans, bool) {
                inside.insert(inside.end(), spans.begin(), spans.end());
            });
        }
        normaliseRuns(inside);
        for (PolygonSweep& sweep : holes) {
            if (sweep.empty())
                continue;
            bool skipped = false;
            bool firstLine = true;
            sweep.row(y, 0, cols, [&](const Runs& spans, bool lineSkipped) {
                if (lineSkipped)
                    skipped = true;
                if (skipped)
                    return;
                common = firstLine ? spans : intersectRuns(common, spans);
                firstLine = false;
            });
            if (!skipped && !firstLine && !common.empty() && !inside.empty())
                inside = subtractRuns(inside, common);
        }
    }

    for (const Runs& row : cells)
        for (Run run : row)
            result.insideCells += run.second - run.first + 1;
    const int co4 = (4 - floorMod(work.OriginX, 60) / 15) % 4;
    const int ro4 = (4 - floorMod(work.OriginY, 60) / 15) % 4;
    result.counts.Basic = takeBlocks(cells, cols, 4, co4, ro4);
    const int co2 = (2 - floorMod(work.OriginX, 30) / 15) % 2;
    const int ro2 = (2 - floorMod(work.OriginY, 30) / 15) % 2;
    result.counts.Quarter = takeBlocks(cells, cols, 2, co2, ro2);
    qint64 small = 0;
    for (const Runs& row : cells)
        for (Run run : row)
            small += run.second - run.first + 1;
    result.counts.Small = int(small);
    return result;
}

BlockCounts CalculateBlocks(const QString& text)
{
    const BlockResult r = CalculateBlocksChecked(text);
    return r.status == BlockStatus::Ok ? r.counts : BlockCounts{};
}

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
