// Times the block calculation on a typical area, on the largest area the calculation takes and on
// comb-shaped areas (8,601 corners per region, one region and three), each with the fast sweep
// (CalculateBlocks) and the plain cell-by-cell form (CalculateBlocksReference), prints the plain/fast
// ratio and checks that both give the same counts. Meant to run in a Release build
// (scripts/bench.sh); the goals: the largest area at least 10 times faster than plain, the
// three-region comb under 100 ms.
#include "CombArea.h"
#include "area/CalaBlock.h"
#include "area/CalaBlockReference.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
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

struct Measured {
    double fast = 0, plain = 0;
    bool same = false;
};

Measured measure(const char* name, const QString& text, int repeats, int plainRepeats)
{
    BlockResult fast, plain;
    Measured m;
    m.fast = millis([&] { return CalculateBlocksChecked(text); }, fast, repeats);
    m.plain = millis([&] { return CalculateBlocksReference(text); }, plain, plainRepeats);
    m.same = fast.status == BlockStatus::Ok && fast.status == plain.status && fast.counts.Basic == plain.counts.Basic
             && fast.counts.Quarter == plain.counts.Quarter && fast.counts.Small == plain.counts.Small;
    std::printf("%s\n", name);
    std::printf("  counts: basic %d, quarter %d, small %d (status %d)\n", fast.counts.Basic, fast.counts.Quarter,
                fast.counts.Small, int(fast.status));
    std::printf("  fast  %10.3f ms\n  plain %10.3f ms\n  ratio %10.1fx   counts %s\n", m.fast, m.plain,
                m.plain / std::max(m.fast, 1e-6), m.same ? "identical" : "DIFFER");
    std::fflush(stdout);
    return m;
}

// A comb of 2,150 teeth (8,601 corners), 30" teeth and gaps, its bar and tooth tops off the 15"
// lines so that every row needs all 15 sample lines; the k-th comb of several is moved 20" east and
// 5,000" north, so that the combs overlap.
QString combRegion(int k)
{
    areatest::CombShape c;
    c.x0 = 75 * 3600 + 7 + 20 * k;
    c.y0 = 30 * 3600 + 5000 * k;
    c.teeth = 2150;
    c.toothWidth = 30;
    c.gap = 30;
    c.barHeight = 301;
    c.toothHeight = 15007;
    std::vector<Point> points;
    for (const auto& p : areatest::CombCorners(c))
        points.push_back({p.first, p.second});
    return region(points, "0");
}

}  // namespace

int main()
{
#ifdef VELMORA_BUILD_TYPE
    std::printf("build type: %s\n", VELMORA_BUILD_TYPE);
    if (std::string(VELMORA_BUILD_TYPE) != "Release")
        std::printf("  (the goals are for a Release build: scripts/bench.sh)\n");
#endif
    const long long cx = 116 * 3600 + 1800, cy = 40 * 3600 + 1800;

    // About 40 corners and 1,500 basic blocks, with two excluded regions.
    const QString typical = QStringLiteral("3,") + region(outline(cx, cy, 40, 1250, 1600, 7), "0")
                            + region(outline(cx - 500, cy + 200, 9, 150, 260, 11), "-1")
                            + region(outline(cx + 450, cy - 400, 7, 120, 220, 13), "-1");

    // Close to the largest area the calculation takes: about 9 by 9 degrees with one excluded region.
    const long long bx = 100 * 3600, by = 30 * 3600, half = 16170;
    const QString largest = QStringLiteral("2,") + region(outline(bx + half, by + half, 40, 15500, 16170, 3), "0")
                            + region(outline(bx + half, by + half, 12, 2000, 4000, 5), "-1");

    const QString comb1 = QStringLiteral("1,") + combRegion(0);
    const QString comb3 = QStringLiteral("3,") + combRegion(0) + combRegion(1) + combRegion(2);

    const Measured a = measure("typical area", typical, 21, 21);
    const Measured b = measure("largest area", largest, 11, 5);
    const Measured c = measure("comb, one region of 8,601 corners", comb1, 5, 1);
    const Measured d = measure("comb, three regions of 8,601 corners", comb3, 5, 1);

    const bool largestGoal = b.plain >= 10 * b.fast;
    const bool combGoal = d.fast < 100;
    const bool neverSlower = a.fast <= a.plain && b.fast <= b.plain && c.fast <= c.plain && d.fast <= d.plain;
    std::printf("\ngoals\n  largest area plain/fast >= 10: %s (%.1fx)\n  three-region comb under 100 ms: %s (%.1f ms)\n"
                "  fast never slower than plain: %s\n",
                largestGoal ? "yes" : "NO", b.plain / std::max(b.fast, 1e-6), combGoal ? "yes" : "NO", d.fast,
                neverSlower ? "yes" : "NO");
    return a.same && b.same && c.same && d.same ? 0 : 1;
}
