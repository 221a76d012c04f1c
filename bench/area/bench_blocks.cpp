// Times the block calculation on a typical area and on the largest area the calculation takes,
// each with the fast sweep (CalculateBlocks) and the plain cell-by-cell form
// (CalculateBlocksReference), and checks that both give the same counts.
#include "area/CalaBlock.h"
#include "area/CalaBlockReference.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Point {
    long long x, y;
};

QString dms(long long seconds)
{
    const long long d = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    return QString::asprintf("%lld.%02lld%02lld", d, m, s);
}

QString region(const std::vector<Point>& points, const char* marker)
{
    QString text = QString::number(points.size()) + QLatin1Char(',');
    for (const Point& p : points)
        text += dms(p.x) + QLatin1Char(',') + dms(p.y) + QLatin1Char(',');
    return text + QLatin1String(marker) + QLatin1String(",0,0,");
}

// An irregular star-shaped outline: n corners around a centre, radii varying between lo and hi,
// corners on odd seconds so that every row needs many sample lines.
std::vector<Point> outline(long long cx, long long cy, int n, double lo, double hi, unsigned seed)
{
    std::vector<Point> points;
    unsigned state = seed;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return double((state >> 8) & 0xffff) / 65535.0;
    };
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + 0.3 * next()) / n;
        const double r = lo + (hi - lo) * next();
        long long x = cx + std::llround(r * std::cos(a));
        long long y = cy + std::llround(r * std::sin(a));
        if (x % 15 == 0)
            ++x;
        if (y % 15 == 0)
            ++y;
        points.push_back({x, y});
    }
    return points;
}

double millis(const std::function<BlockResult()>& run, BlockResult& result, int repeats)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        result = run();
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool measure(const char* name, const QString& text, int repeats)
{
    BlockResult fast, plain;
    const double tf = millis([&] { return CalculateBlocksChecked(text); }, fast, repeats);
    const double tp = millis([&] { return CalculateBlocksReference(text); }, plain, repeats);
    const bool same = fast.status == plain.status && fast.counts.Basic == plain.counts.Basic
                      && fast.counts.Quarter == plain.counts.Quarter && fast.counts.Small == plain.counts.Small;
    std::printf("%s\n", name);
    std::printf("  counts: basic %d, quarter %d, small %d (status %d)\n", fast.counts.Basic, fast.counts.Quarter,
                fast.counts.Small, int(fast.status));
    std::printf("  fast  %10.3f ms\n  plain %10.3f ms\n  ratio %10.1fx   counts %s\n", tf, tp, tp / std::max(tf, 1e-6),
                same ? "identical" : "DIFFER");
    return same && fast.status == BlockStatus::Ok;
}

}  // namespace

int main()
{
    const long long cx = 116 * 3600 + 1800, cy = 40 * 3600 + 1800;

    // About 40 corners and 1,500 basic blocks, with two excluded regions.
    const QString typical = QStringLiteral("3,") + region(outline(cx, cy, 40, 1250, 1600, 7), "0")
                            + region(outline(cx - 500, cy + 200, 9, 150, 260, 11), "-1")
                            + region(outline(cx + 450, cy - 400, 7, 120, 220, 13), "-1");

    // Close to the largest area the calculation takes: about 9 by 9 degrees with one excluded region.
    const long long bx = 100 * 3600, by = 30 * 3600, half = 16170;
    const QString largest = QStringLiteral("2,") + region(outline(bx + half, by + half, 40, 15500, 16170, 3), "0")
                            + region(outline(bx + half, by + half, 12, 2000, 4000, 5), "-1");

    const bool a = measure("typical area", typical, 21);
    const bool b = measure("largest area", largest, 5);
    return a && b ? 0 : 1;
}
