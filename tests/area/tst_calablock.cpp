// Block counting: the worked examples, invariance under moves and rewritings, the cell identity,
// the limits, and the fast sweep against the plain cell-by-cell calculation.
#include "AreaTestSupport.h"
#include "CombArea.h"

#include "area/AreaGrid.h"
#include "area/CalaBlock.h"
#include "area/CalaBlockReference.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace areatest;

namespace {

// Builds a grid from the rows, writes its region text and runs the checked block calculation on
// it, so a shape given as grid rows is counted the way the grid itself would be counted.
BlockResult countGrid(const Rows& data)
{
    AreaGrid grid;
    grid.setDataRows(data);
    return CalculateBlocksChecked(BuildRegionText(grid));
}

// A region text from polygons in seconds; marker "0" or "-1" per polygon.
struct TestPolygon {
    // Corners in seconds of arc; polygonsText writes each one as DDD.MMSS text through dms().
    QVector<QPair<qint64, qint64>> points;
    // Written after the corners; the tests use "-1" for a region cut out of the area.
    QString marker = QStringLiteral("0");
};

// Writes the same layout BuildRegionText produces: the number of polygons, then for each one its
// corner count, its corners as x,y pairs and the marker followed by "0,0". Every item ends with a
// comma, so one triangle becomes "1,3,x,y,x,y,x,y,0,0,0,".
QString polygonsText(const QVector<TestPolygon>& polygons)
{
    QString text = QString::number(polygons.size()) + QLatin1Char(',');
    for (const TestPolygon& p : polygons) {
        text += QString::number(p.points.size()) + QLatin1Char(',');
        for (const auto& pt : p.points)
            text += dms(pt.first) + QLatin1Char(',') + dms(pt.second) + QLatin1Char(',');
        text += p.marker + QLatin1String(",0,0,");
    }
    return text;
}

// A star-shaped (hence simple) polygon around a centre.
TestPolygon randomStar(QRandomGenerator& rng, qint64 cx, qint64 cy, int maxRadius, bool onGrid)
{
    TestPolygon p;
    // bounded(12) yields 0 to 11, so a star has 3 to 14 corners.
    const int n = 3 + int(rng.bounded(12));
    QVector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.append(rng.generateDouble() * 2 * M_PI);
    // Visiting the corners in order of angle around the centre keeps the edges from crossing one
    // another.
    std::sort(angles.begin(), angles.end());
    for (double a : angles) {
        // The radius is at least 20 seconds, so no corner falls on the centre.
        const double r = 20 + rng.generateDouble() * maxRadius;
        qint64 x = cx + qint64(std::llround(r * std::cos(a)));
        qint64 y = cy + qint64(std::llround(r * std::sin(a)));
        // Cutting off the remainder moves a positive coordinate down to the 15" line below it. The
        // centres used here lie far east and north, so the values are positive.
        if (onGrid) {
            x -= x % 15;
            y -= y % 15;
        }
        p.points.append({x, y});
    }
    return p;
}

// A staircase outline with every corner on the 15" lines (a rectilinear polygon).
TestPolygon randomStaircase(QRandomGenerator& rng, qint64 x0, qint64 y0)
{
    TestPolygon p;
    // One to five steps. Each step goes 15" to 120" east and then 15" to 120" north.
    const int steps = 1 + int(rng.bounded(5));
    qint64 x = x0, y = y0;
    p.points.append({x, y});
    for (int i = 0; i < steps; ++i) {
        x += 15 * (1 + rng.bounded(8));
        p.points.append({x, y});
        y += 15 * (1 + rng.bounded(8));
        p.points.append({x, y});
    }
    // The last corner lies back above the start; the closing edge runs south from it to the first
    // corner.
    p.points.append({x0, y});
    return p;
}

}  // namespace

// Each *_data slot fills the table for the slot of the same name, which QTest then runs once per
// row.
class TestCalaBlock : public QObject {
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void invariance_data();
    void invariance();
    void regionText();
    void dmsToSeconds_data();
    void dmsToSeconds();
    void unreadableText_data();
    void unreadableText();
    void limits_data();
    void limits();
    void regionTextBeyondLimits_data();
    void regionTextBeyondLimits();
    void combOnWholeMinutes();
    void fastMatchesPlain_data();
    void fastMatchesPlain();
};

// Expected counts of small, quarter and basic blocks. The identity checked in invariance shows
// that a basic block stands for 16 cells of 15", a quarter for 4 cells and a small block for 1
// cell.
void TestCalaBlock::examples_data()
{
    QTest::addColumn<Rows>("grid");
    QTest::addColumn<int>("small");
    QTest::addColumn<int>("quarter");
    QTest::addColumn<int>("basic");

    QTest::newRow("one minute square") << rect("116.3000", "40.1500", "116.3100", "40.1600") << 0 << 0 << 1;
    QTest::newRow("two minutes wide") << rect("116.3000", "40.1500", "116.3200", "40.1600") << 0 << 0 << 2;
    // The square still covers 16 cells, but none of its basic blocks is whole. Between 30" and 60"
    // east of the minute line it holds two 30" quarters, 8 cells. The strips from 15" to 30" and
    // from 60" to 75" east give 4 cells each, which makes 8 small blocks.
    QTest::newRow("minute square moved 15s east") << rect("116.3015", "40.1500", "116.3115", "40.1600") << 8 << 2 << 0;
    QTest::newRow("half minute square") << rect("116.3030", "40.1530", "116.3100", "40.1600") << 0 << 1 << 0;
    QTest::newRow("one cell") << rect("116.3015", "40.1515", "116.3030", "40.1530") << 1 << 0 << 0;
    QTest::newRow("15s square off the lines") << rect("116.3007", "40.1507", "116.3022", "40.1522") << 0 << 1 << 0;
    QTest::newRow("triangle") << rows("116.3000/40.1500 116.3100/40.1500 116.3000/40.1600 0/0") << 6 << 1 << 0;

    Rows outline = rect("116.3000", "40.1500", "116.3200", "40.1700");
    // A 2' by 2' outline holds 4 basic blocks. Cutting out its north-east minute leaves 3 of them.
    QTest::newRow("excluded quarter of the outline")
        << outline + rect("116.3100", "40.1600", "116.3200", "40.1700", "-1") << 0 << 0 << 3;
    // 3 basic blocks plus 12 small ones make 3 * 16 + 12 = 60 cells, against 64 for the whole
    // outline.
    QTest::newRow("excluded region off the lines")
        << outline + rect("116.3107", "40.1607", "116.3152", "40.1652", "-1") << 12 << 0 << 3;
    // Two regions each closed by "0" both belong to the area: 4 + 1 basic blocks. (Counting only the
    // larger one and treating the other as a hole would give 4.)
    QTest::newRow("second region of the area far away")
        << outline + rect("117.0000", "41.0000", "117.0100", "41.0100") << 0 << 0 << 5;
    // Equal regions both count as well (taking the first one alone would give 1).
    QTest::newRow("two equal regions")
        << rect("116.3000", "40.1500", "116.3100", "40.1600") + rect("116.4000", "40.1500", "116.4100", "40.1600")
        << 0 << 0 << 2;
    // The short texts "116.3" and "40.15" read as 116.3000 and 40.1500, so the result equals the
    // one-minute square.
    QTest::newRow("short texts") << rect("116.3", "40.15", "116.31", "40.16") << 0 << 0 << 1;
    // The three corners lie on one meridian and enclose nothing, so every count is zero.
    QTest::newRow("no width") << rows("116.3000/40.1500 116.3000/40.1600 116.3000/40.1700 0/0") << 0 << 0 << 0;
    QTest::newRow("lone region closed by -1 still counts")
        << rect("116.3000", "40.1500", "116.3100", "40.1600", "-1") << 0 << 0 << 1;
    // Neither region is marked "0". The 2' square is taken as the area and the 1' square as its
    // hole: 4 - 1 = 3.
    QTest::newRow("outline and hole both -1: the larger is the area")
        << rect("116.3000", "40.1500", "116.3200", "40.1700", "-1") + rect("116.3100", "40.1600", "116.3200", "40.1700", "-1")
        << 0 << 0 << 3;
}

// The fast calculation and the plain reference must both match the same expected numbers for every
// row.
void TestCalaBlock::examples()
{
    QFETCH(Rows, grid);
    QFETCH(int, small);
    QFETCH(int, quarter);
    QFETCH(int, basic);
    AreaGrid g;
    g.setDataRows(grid);
    const QString text = BuildRegionText(g);
    const BlockCounts c = CalculateBlocks(text);
    QCOMPARE(c.Small, small);
    QCOMPARE(c.Quarter, quarter);
    QCOMPARE(c.Basic, basic);
    const BlockResult plain = CalculateBlocksReference(text);
    QCOMPARE(plain.counts.Small, small);
    QCOMPARE(plain.counts.Quarter, quarter);
    QCOMPARE(plain.counts.Basic, basic);
}

void TestCalaBlock::invariance_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("triangle") << "116.3000/40.1500 116.3100/40.1500 116.3000/40.1600 0/0";
    QTest::newRow("odd seconds") << "116.3007/40.1503 116.3151/40.1511 116.3243/40.1659 116.3019/40.1744 0/0";
    QTest::newRow("with hole")
        << "116.3000/40.1500 116.3300/40.1500 116.3300/40.1800 116.3000/40.1800 0/0 "
           "116.3107/40.1607 116.3152/40.1604 116.3149/40.1652 116.3111/40.1655 -1/0";
    QTest::newRow("two regions")
        << "116.3000/40.1500 116.3100/40.1500 116.3000/40.1600 0/0 116.3322/40.1541 116.3412/40.1555 116.3400/40.1648 0/0";
}

// Counts a shape once and then checks that moving it, reversing its corners or rewriting its texts
// leaves all three counts unchanged.
void TestCalaBlock::invariance()
{
    QFETCH(QString, shape);
    const Rows base = rows(shape);
    const BlockResult expected = countGrid(base);
    QCOMPARE(expected.status, BlockStatus::Ok);
    // Each basic block is 16 cells and each quarter 4, so the weighted sum must give back every
    // inside cell.
    QCOMPARE(16LL * expected.counts.Basic + 4LL * expected.counts.Quarter + expected.counts.Small, expected.insideCells);
    QVERIFY(expected.insideCells > 0);

    // -1 stands for an unreadable text. Every corner text in these shapes is readable.
    auto toSeconds = [](const QString& t) { return DmsToSeconds(t).value_or(-1); };
    auto same = [&](const Rows& data, const char* what) {
        const BlockResult r = countGrid(data);
        QVERIFY2(r.counts.Small == expected.counts.Small && r.counts.Quarter == expected.counts.Quarter
                     && r.counts.Basic == expected.counts.Basic,
                 what);
    };

    // Moved by whole minutes east and north.
    for (const auto& shift : {QPair<int, int>{60, 0}, QPair<int, int>{0, 120}, QPair<int, int>{3540, 1860}}) {
        // Whole-minute moves keep the corners in the same place relative to the 1' lines. 3540" is
        // 59' and 1860" is 31'.
        Rows moved;
        for (const auto& row : base) {
            // Marker rows are copied unchanged. Corner rows are shifted in seconds and written
            // back as DDD.MMSS.
            if (row[0] == QLatin1String("0") || row[0] == QLatin1String("-1"))
                moved.append(row);
            else
                moved.append({dms(toSeconds(row[0]) + shift.first), dms(toSeconds(row[1]) + shift.second)});
        }
        same(moved, "moved by whole minutes");
    }

    // Every region's corners in reverse order.
    Rows reversed, region;
    // Corners are gathered until their region's marker row, then put out in reverse ahead of that
    // marker. Corners after a last marker would be dropped; every shape here ends with a marker.
    for (const auto& row : base) {
        if (row[0] == QLatin1String("0") || row[0] == QLatin1String("-1")) {
            std::reverse(region.begin(), region.end());
            reversed += region;
            reversed.append(row);
            region.clear();
        } else {
            region.append(row);
        }
    }
    same(reversed, "reversed corner order");

    // Trailing zeros dropped (116.3000 as 116.3) and blanks around the texts.
    Rows shortened;
    // The row is a copy, so base stays unchanged. Only texts with a point are shortened, which
    // leaves the markers "0" and "-1" as they are. "117.0000" becomes "117." and then "117".
    for (auto row : base) {
        for (QString& t : row) {
            if (t.contains(QLatin1Char('.'))) {
                while (t.endsWith(QLatin1Char('0')))
                    t.chop(1);
                if (t.endsWith(QLatin1Char('.')))
                    t.chop(1);
                t = QLatin1Char(' ') + t + QLatin1Char(' ');
            }
        }
        shortened.append(row);
    }
    same(shortened, "short texts");
}

// BuildRegionText keeps each text as typed ("116.3" stays short) but drops the blanks around it,
// as setCell(1, 1, " 116.3 ") shows. An empty grid gives an empty text.
void TestCalaBlock::regionText()
{
    AreaGrid grid;
    grid.setDataRows(rows("116.3000/40.1500 116.4500/40.1500 116.4500/40.3000 116.3000/40.3000 0/0"));
    QCOMPARE(BuildRegionText(grid),
             QStringLiteral("1,4,116.3000,40.1500,116.4500,40.1500,116.4500,40.3000,116.3000,40.3000,0,0,0,"));
    grid.setDataRows(rows("116.3/40.15 116.31/40.15 116.31/40.16 -1/0 117/41 117.01/41 117.01/41.01 0/0"));
    grid.setCell(1, 1, QStringLiteral(" 116.3 "));
    QCOMPARE(BuildRegionText(grid), QStringLiteral("2,3,116.3,40.15,116.31,40.15,116.31,40.16,-1,0,0,"
                                                   "3,117,41,117.01,41,117.01,41.01,0,0,0,"));
    grid.reset();
    QCOMPARE(BuildRegionText(grid), QString());
}

// Worked value: 116.3015 is 116 * 3600 + 30 * 60 + 15 = 419415. "116.3" reads its single digit as
// 30 minutes, which gives 419400.
void TestCalaBlock::dmsToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("full") << "116.3015" << 419415;
    QTest::newRow("minutes only") << "116.3" << 419400;
    QTest::newRow("four decimals") << "116.3000" << 419400;
    QTest::newRow("no point") << "116" << 417600;
    QTest::newRow("digits past the seconds ignored") << "116.30159" << 419415;
    QTest::newRow("two-digit degrees") << "40.1507" << 144907;
    QTest::newRow("blanks around") << " 116.3015 " << 419415;
    // No coordinate (CoordinateText.h): the region text that holds one cannot be read.
    QTest::newRow("exponent standing for 116.30") << "1163e-1" << -1;
    QTest::newRow("exponent beyond the range") << "116.3e30" << -1;
    QTest::newRow("digit grouping") << "1,116.3" << -1;
}

void TestCalaBlock::dmsToSeconds()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(DmsToSeconds(text).value_or(-1), qint64(seconds));
}

// Each text is cut short, malformed or holds a corner that cannot be read; the checked calculation
// must report it as unreadable and count nothing.
void TestCalaBlock::unreadableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("no comma") << "1";
    QTest::newRow("no region") << "0,";
    QTest::newRow("two corners") << "1,2,116.3,40.1,116.4,40.1,0,0,0,";
    QTest::newRow("cut inside the points") << "1,3,116.3,40.1,116.4,40.1,116.4,";
    QTest::newRow("cut after the first marker item") << "1,3,116.3,40.1,116.4,40.1,116.4,40.2,0,";
    QTest::newRow("count not a number") << "1,x,116.3,40.1,116.4,40.1,116.4,40.2,0,0,0,";
    QTest::newRow("exponent in a corner") << "1,3,1163e-1,40.1,116.4,40.1,116.4,40.2,0,0,0,";
}

void TestCalaBlock::unreadableText()
{
    QFETCH(QString, text);
    const BlockResult r = CalculateBlocksChecked(text);
    QCOMPARE(r.status, BlockStatus::Unreadable);
    QCOMPARE(r.counts.Basic + r.counts.Quarter + r.counts.Small, 0);
    // The last marker item may stand without its comma.
    QCOMPARE(CalculateBlocks(QStringLiteral("1,4,116.3,40.15,116.31,40.15,116.31,40.16,116.3,40.16,0,0,0")).Basic, 1);
}

void TestCalaBlock::limits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("basic");
    QTest::addColumn<int>("small");

    // Wraps one rectangle in a region text with the marker "0".
    auto rectText = [](qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
        TestPolygon p;
        p.points = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        return polygonsText({p});
    };
    // The rectangles start at 100 deg east, 40 deg north.
    const qint64 x = 100 * 3600, y = 40 * 3600;
    // 32775" is 9 * 3600 + 6 * 60 + 15. The lower 32760" hold 60 * 546 basic blocks. The 15" strip
    // on top is 3600 / 15 = 240 cells, counted as small blocks.
    QTest::newRow("highest allowed: 1 deg by 9d06m15s")
        << rectText(x, y, x + 3600, y + 32775) << int(BlockStatus::Ok) << 60 * 546 << 240;
    // Taller than 32775" is refused, and the counts stay zero.
    QTest::newRow("one second higher")
        << rectText(x, y, x + 3600, y + 32776) << int(BlockStatus::TooHigh) << 0 << 0;
    QTest::newRow("largest square: 9d06m")
        << rectText(x, y, x + 32760, y + 32760) << int(BlockStatus::Ok) << 546 * 546 << 0;
    // Width and height are each within the highest allowed, yet the whole area is refused.
    QTest::newRow("area beyond the 32-bit sum")
        << rectText(x, y, x + 32775, y + 32775) << int(BlockStatus::TooLarge) << 0 << 0;
    // The grid takes any number of rows: a region of more than 32,767 corners is counted, not
    // dropped as unreadable (here 40,021 of them one second apart along its southern edge).
    TestPolygon longEdge;
    // 40021 corners along the southern edge plus the two northern corners make 40023. The region
    // is 40020" by 60", which gives 40020 / 60 = 667 basic blocks.
    for (qint64 k = 0; k <= 40020; ++k)
        longEdge.points.append({x + k, y});
    longEdge.points.append({x + 40020, y + 60});
    longEdge.points.append({x, y + 60});
    QTest::newRow("region of 40,023 corners") << polygonsText({longEdge}) << int(BlockStatus::Ok) << 667 << 0;
    QVector<TestPolygon> many;
    // Triangles with 60" legs, 120" apart. Each gives 6 small blocks, as in the triangle example.
    for (int i = 0; i < 257; ++i) {
        TestPolygon p;
        p.points = {{x + 120 * i, y}, {x + 120 * i + 60, y}, {x + 120 * i, y + 60}};
        many.append(p);
    }
    // 257 regions are refused. Dropping one leaves 256, which are counted: 256 * 6 small blocks.
    QTest::newRow("257 regions") << polygonsText(many) << int(BlockStatus::TooManyRegions) << 0 << 0;
    many.removeLast();
    QTest::newRow("256 regions") << polygonsText(many) << int(BlockStatus::Ok) << 0 << 256 * 6;
}

// Every refusal has a message, and the unchecked CalculateBlocks gives all zeros for a refused
// text.
void TestCalaBlock::limits()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(int, basic);
    QFETCH(int, small);
    const BlockResult r = CalculateBlocksChecked(text);
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.counts.Basic, basic);
    QCOMPARE(r.counts.Small, small);
    if (r.refused()) {
        QVERIFY(!BlockRefusalMessage(r.status).isEmpty());
        const BlockCounts c = CalculateBlocks(text);
        QCOMPARE(c.Basic + c.Quarter + c.Small, 0);
    }
}

// Region texts whose extent lies beyond 32 bits of seconds: refused with the over-size message by
// both calculations, nothing allocated from the extent, no exception.
void TestCalaBlock::regionTextBeyondLimits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::newRow("width of 2^32 seconds") << "region_width_of_2_pow_32_seconds.txt" << int(BlockStatus::TooWide);
    QTest::newRow("from -400000 to 400000 degrees") << "region_across_both_signs.txt" << int(BlockStatus::TooWide);
    QTest::newRow("taller than 32 bits") << "region_taller_than_32_bits.txt" << int(BlockStatus::TooHigh);
    QTest::newRow("beyond a double of seconds") << "region_beyond_a_double_of_seconds.txt" << int(BlockStatus::TooWide);
}

void TestCalaBlock::regionTextBeyondLimits()
{
    QFETCH(QString, file);
    QFETCH(int, status);
    // The directory comes from the VELMORA_TEST_DATA macro. The file is read as Latin-1 text.
    QFile f(QStringLiteral(VELMORA_TEST_DATA "/") + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    // The fast and the reference calculation must refuse with the same status and count nothing.
    for (const BlockResult& r : {CalculateBlocksChecked(text), CalculateBlocksReference(text)}) {
        QCOMPARE(int(r.status), status);
        QVERIFY(r.refused());
        QCOMPARE(r.counts.Basic + r.counts.Quarter + r.counts.Small, 0);
    }
    QVERIFY(!BlockRefusalMessage(BlockStatus(status)).isEmpty());
    // Parsing alone already returns the refusal status.
    BlockWork work;
    QCOMPARE(int(ParseRegionText(text, work)), status);
}

// Three teeth of 1' by 2' on a bar of 5' by 1', every corner on a whole minute: 5 + 3 * 2 blocks.
void TestCalaBlock::combOnWholeMinutes()
{
    // With width and gap of 60", the bar ends at x0 + 3 * 120 - 60 = x0 + 300, so it is 5' wide.
    // That gives 5 basic blocks in the bar and 2 in each 1' by 2' tooth.
    CombShape c;
    c.x0 = 116 * 3600;
    c.y0 = 40 * 3600;
    c.teeth = 3;
    c.toothWidth = c.gap = 60;
    c.barHeight = 60;
    c.toothHeight = 120;
    TestPolygon comb;
    comb.points = CombCorners(c);
    // 4 * teeth + 1 corners.
    QCOMPARE(comb.points.size(), 13);
    for (const BlockResult& r : {CalculateBlocksChecked(polygonsText({comb})), CalculateBlocksReference(polygonsText({comb}))}) {
        QCOMPARE(r.status, BlockStatus::Ok);
        QCOMPARE(r.counts.Basic, 11);
        QCOMPARE(r.counts.Quarter, 0);
        QCOMPARE(r.counts.Small, 0);
    }
}

void TestCalaBlock::fastMatchesPlain_data()
{
    QTest::addColumn<QString>("text");
    // A fixed seed makes the random rows the same on every run.
    QRandomGenerator rng(20261214);
    const qint64 cx = 116 * 3600 + 1800, cy = 40 * 3600 + 900;
    for (int i = 0; i < 300; ++i) {
        QVector<TestPolygon> polygons;
        // Kinds by i % 6: 0 is a star off the lines, 1 a star on the 15" lines, 2 a star with
        // holes off the lines, 3 a star with holes on the lines, 4 a star with a second region,
        // and 5 a staircase.
        const int kind = i % 6;
        const bool onGrid = kind == 1;
        // The star radius bound is 60" to 1559".
        const int size = 60 + int(rng.bounded(1500));
        if (kind == 5) {
            polygons.append(randomStaircase(rng, cx + rng.bounded(60), cy + 15 * rng.bounded(4)));
        } else {
            polygons.append(randomStar(rng, cx, cy, size, onGrid));
        }
        if (kind == 2 || kind == 3) {  // excluded regions inside or across the outline
            for (int h = 0; h < 1 + int(rng.bounded(3)); ++h) {
                // Hole centres lie within half the size of the outline's centre, with a third of
                // its radius.
                TestPolygon hole = randomStar(rng, cx + rng.bounded(size) - size / 2, cy + rng.bounded(size) - size / 2,
                                              size / 3, kind == 3);
                hole.marker = QStringLiteral("-1");
                polygons.append(hole);
            }
        }
        if (kind == 4) {  // a second region of the area, maybe overlapping
            polygons.append(randomStar(rng, cx + rng.bounded(2 * size), cy + rng.bounded(size), size / 2, false));
        }
        // The row name carries i, so a failing row can be found again.
        QTest::addRow("polygon %d", i) << polygonsText(polygons);
    }
    // Self-crossing outlines and excluded regions (corners in random order): the crossings of a
    // line change their order between corners.
    for (int i = 0; i < 40; ++i) {
        // Corners placed at random in a square of the given side, so the edges may cross.
        auto scribble = [&rng](qint64 x0, qint64 y0, int size, const char* marker) {
            TestPolygon p;
            const int n = 3 + int(rng.bounded(20));
            for (int k = 0; k < n; ++k)
                p.points.append({x0 + rng.bounded(size), y0 + rng.bounded(size)});
            p.marker = QString::fromLatin1(marker);
            return p;
        };
        QVector<TestPolygon> polygons{scribble(cx, cy, 60 + int(rng.bounded(1500)), "0")};
        // Odd rows add an excluded scribble.
        if (i % 2)
            polygons.append(scribble(cx + rng.bounded(300), cy + rng.bounded(300), 60 + int(rng.bounded(800)), "-1"));
        QTest::addRow("self-crossing %d", i) << polygonsText(polygons);
    }
    // Combs: many crossings per row, rows that repeat, north-south and slanted teeth, combs that
    // overlap one another or are cut out of an area.
    for (int i = 0; i < 60; ++i) {
        // A comb with 2 to 41 teeth, 5" to 64" wide and apart, a bar of 1" to 200" and teeth of 1"
        // to 900".
        auto comb = [&rng](qint64 x0, qint64 y0, int slant) {
            CombShape c;
            c.x0 = x0;
            c.y0 = y0;
            c.teeth = 2 + int(rng.bounded(40));
            c.toothWidth = 5 + int(rng.bounded(60));
            c.gap = 5 + int(rng.bounded(60));
            c.barHeight = 1 + int(rng.bounded(200));
            c.toothHeight = 1 + int(rng.bounded(900));
            c.slant = slant;
            TestPolygon p;
            p.points = CombCorners(c);
            return p;
        };
        const int kind = i % 4;
        // One row in three gets a slant of -20" to 19"; the others have north-south sides.
        const int slant = i % 3 == 0 ? int(rng.bounded(40)) - 20 : 0;
        // The start is moved up to 14" off the 15" lines.
        QVector<TestPolygon> polygons{comb(cx + rng.bounded(15), cy + rng.bounded(15), slant)};
        if (kind == 1 || kind == 2) {  // a second and a third comb over the first
            polygons.append(comb(cx + rng.bounded(50), cy + rng.bounded(400), 0));
            if (kind == 2)
                polygons.append(comb(cx + rng.bounded(50), cy + rng.bounded(800), slant));
        }
        if (kind == 3) {  // a comb cut out of a rectangle
            TestPolygon outline;
            outline.points = {{cx - 100, cy - 100}, {cx + 3000, cy - 100}, {cx + 3000, cy + 1500}, {cx - 100, cy + 1500}};
            TestPolygon hole = comb(cx + rng.bounded(15), cy + rng.bounded(15), slant);
            hole.marker = QStringLiteral("-1");
            // The list is replaced, so this row holds only the rectangle and the comb marked "-1".
            polygons = {outline, hole};
        }
        QTest::addRow("comb %d", i) << polygonsText(polygons);
    }
    // Slivers: thin, steeply slanting or nearly flat parallelograms whose spans move farther from
    // one sample line to the next than they are wide, alone, two over each other, or cut out of a
    // rectangle.
    for (int i = 0; i < 60; ++i) {
        auto sliver = [&rng](qint64 x0, qint64 y0) {
            // Width 1" to 60", height 1" to 900", and the top edge moved dx of -3000" to 2999"
            // east.
            const qint64 w = 1 + rng.bounded(60), h = 1 + rng.bounded(900), dx = qint64(rng.bounded(6000)) - 3000;
            TestPolygon p;
            p.points = {{x0, y0}, {x0 + w, y0}, {x0 + w + dx, y0 + h}, {x0 + dx, y0 + h}};
            return p;
        };
        const int kind = i % 3;
        QVector<TestPolygon> polygons{sliver(cx + rng.bounded(15), cy + rng.bounded(15))};
        if (kind == 1)
            polygons.append(sliver(cx + rng.bounded(60), cy + rng.bounded(60)));
        if (kind == 2) {
            TestPolygon outline;
            outline.points = {{cx - 3100, cy - 100}, {cx + 3100, cy - 100}, {cx + 3100, cy + 1100}, {cx - 3100, cy + 1100}};
            // The sliver becomes the excluded region, and the rectangle goes in front of it in the
            // list.
            polygons.first().marker = QStringLiteral("-1");
            polygons.prepend(outline);
        }
        QTest::addRow("sliver %d", i) << polygonsText(polygons);
    }
}

// The two calculations must agree on status, counts and inside cells, and the counts must add back
// up to the cells.
void TestCalaBlock::fastMatchesPlain()
{
    QFETCH(QString, text);
    const BlockResult fast = CalculateBlocksChecked(text);
    const BlockResult plain = CalculateBlocksReference(text);
    QCOMPARE(fast.status, plain.status);
    QCOMPARE(fast.counts.Basic, plain.counts.Basic);
    QCOMPARE(fast.counts.Quarter, plain.counts.Quarter);
    QCOMPARE(fast.counts.Small, plain.counts.Small);
    QCOMPARE(fast.insideCells, plain.insideCells);
    QCOMPARE(16LL * fast.counts.Basic + 4LL * fast.counts.Quarter + fast.counts.Small, fast.insideCells);
}

QTEST_GUILESS_MAIN(TestCalaBlock)
#include "tst_calablock.moc"
