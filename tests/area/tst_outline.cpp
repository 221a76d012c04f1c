// Coordinate texts to degrees and display, and the outline arrays with their extremes.
#include "AreaTestSupport.h"

#include "area/AreaGrid.h"
#include "area/AreaOutline.h"
#include "area/CoordinateValues.h"
#include "shell/AppState.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace areatest;
using Ints = QVector<qint32>;

class TestOutline : public QObject {
    Q_OBJECT
private slots:
    void dmsToDegrees_data();
    void dmsToDegrees();
    void formatDms_data();
    void formatDms();
    void arrays_data();
    void arrays();
    void formatDmsWithoutMeaning_data();
    void formatDmsWithoutMeaning();
    void refused_data();
    void refused();
    void emptyGridLeavesArrays();
    void sharedState();
    void extremesOfHugeValues_data();
    void extremesOfHugeValues();
    void trackedOnEveryChange();
};

// The text is read as degrees, then two minute digits and two second digits after the point,
// shorter parts padded with zeros on the right: "116.3015" is 116 + 30/60 + 15/3600 = 116.50416…,
// "116.3" is 116°30′ = 116.5, "40.15" is 40.25, and digits past the seconds are dropped.
void TestOutline::dmsToDegrees_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("degrees");
    QTest::newRow("full") << "116.3015" << 116.504166666667;
    QTest::newRow("minutes only") << "116.3" << 116.5;
    QTest::newRow("two-digit degrees") << "40.15" << 40.25;
    QTest::newRow("one-digit degrees") << "5.3" << 5.5;
    QTest::newRow("no point") << "116" << 116.0;
    QTest::newRow("digits past the seconds") << "116.301549" << 116.504166666667;
}

void TestOutline::dmsToDegrees()
{
    QFETCH(QString, text);
    QFETCH(double, degrees);
    QVERIFY2(std::abs(DmsToDegrees(text) - degrees) < 1e-11, qPrintable(QString::number(DmsToDegrees(text), 'g', 17)));
}

// Empty and zero show the blank template; "5.003" pads to minutes 00 and seconds 30, and an
// exponent form counts as no coordinate.
void TestOutline::formatDms_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << QStringLiteral("   °  ′  ″");
    QTest::newRow("zero") << "0" << QStringLiteral("   °  ′  ″");
    QTest::newRow("full") << "116.3015" << QStringLiteral("116°30′15″");
    QTest::newRow("minutes") << "40.15" << QStringLiteral("40°15′00″");
    QTest::newRow("seconds only") << "5.003" << QStringLiteral("5°00′30″");
    QTest::newRow("exponent: no coordinate") << "116.3e30" << QStringLiteral("   °  ′  ″");
}

void TestOutline::formatDms()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(FormatDms(value), shown);
    // The same value, after a round trip through float, must show the same digits through the
    // double overload; empty and exponent inputs skip this step.
    if (!value.isEmpty() && !value.contains(QLatin1Char('e')))
        QCOMPARE(FormatDms(double(float(value.toDouble()))), shown);  // the extremes are floats
}

// The arrays hold decimal degrees times 10000, rounded: 116.3000 is 116°30′ = 116.5°, giving
// 1165000, and 116.3100 is 116.51666…°, giving 1165167; each ring ends with its first point again,
// then the marker's longitude in both arrays.
void TestOutline::arrays_data()
{
    QTest::addColumn<Rows>("grid");
    QTest::addColumn<Ints>("xs");
    QTest::addColumn<Ints>("ys");
    const Rows square = rows("116.3000/40.1500 116.4500/40.1500 116.4500/40.3000 116.3000/40.3000");
    const Ints sx{1165000, 1167500, 1167500, 1165000, 1165000, 0};
    const Ints sy{402500, 402500, 405000, 405000, 402500, 0};
    QTest::newRow("closed by 0") << square + rows("0/0") << sx << sy;
    // A ring already closed by its first point yields the same arrays, with no second copy of that
    // point, and a ring without any marker is still closed and ended with 0.
    QTest::newRow("first point repeated") << square + rows("116.3000/40.1500 0/0") << sx << sy;
    QTest::newRow("last region without marker") << square << sx << sy;
    Ints hx = sx, hy = sy;
    // A -1 marker ends both arrays with -1, although its latitude is 0.
    hx.last() = hy.last() = -1;
    QTest::newRow("closed by -1") << square + rows("-1/0") << hx << hy;
    QTest::newRow("two rings")
        << square + rows("0/0 116.3000/40.1500 116.3100/40.1500 116.3100/40.1600 -1/0")
        << sx + Ints{1165000, 1165167, 1165167, 1165000, -1} << sy + Ints{402500, 402500, 402667, 402500, -1};
    // Longitudes 70 and 140 and latitude 55 are accepted by the outline; latitude 0.0001 is one
    // second, 1/3600° × 10000 = 2.78, stored as 3.
    QTest::newRow("bounds of the ranges")
        << rows("70/0.0001 140/55 140/0.0001 0/0") << Ints{700000, 1400000, 1400000, 700000, 0}
        << Ints{3, 550000, 3, 3, 0};
}

void TestOutline::arrays()
{
    QFETCH(Rows, grid);
    QFETCH(Ints, xs);
    QFETCH(Ints, ys);
    AreaGrid g;
    g.setDataRows(grid);
    // Comparing whole vectors shows the 13 old values are replaced and the arrays end at the
    // outline's own length.
    Ints x{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, y = x;  // leftovers of an earlier outline
    AreaExtremes ext;
    QVERIFY(GridToPolygonArrays(g, x, y, ext));
    QCOMPARE(x, xs);
    QCOMPARE(y, ys);
}

void TestOutline::formatDmsWithoutMeaning_data()
{
    // Every value here lies beyond the long long range or is not finite.
    QTest::addColumn<double>("value");
    QTest::newRow("beyond long long") << 1.163e32;
    QTest::newRow("largest float") << double(std::numeric_limits<float>::max());
    QTest::newRow("negative beyond long long") << -1e19;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
}

void TestOutline::formatDmsWithoutMeaning()
{
    // Values no coordinate can have show as no value, never as a cast beyond the integer range.
    QFETCH(double, value);
    QCOMPARE(FormatDms(value), QStringLiteral("   °  ′  ″"));
}

void TestOutline::refused_data()
{
    // Each grid is refused: fewer than three corners, an empty latitude even in a marker row, text
    // that is no number, a longitude outside 70 to 140 (69.5959 is 69°59′59″), a latitude of 0 or
    // above 55, and an exponent form.
    QTest::addColumn<Rows>("grid");
    QTest::newRow("two corners") << rows("116.3/40.15 116.4/40.15 0/0");
    QTest::newRow("empty latitude of a marker") << rows("116.3/40.15 116.4/40.15 116.4/40.2 0/");
    QTest::newRow("not a number") << rows("116.3/40.15 116.4/4x 116.4/40.2 0/0");
    QTest::newRow("longitude below 70 degrees") << rows("69.5959/40.15 116.4/40.15 116.4/40.2 0/0");
    QTest::newRow("longitude above 140 degrees") << rows("140.0001/40.15 116.4/40.15 116.4/40.2 0/0");
    QTest::newRow("latitude 0") << rows("116.3/0 116.4/40.15 116.4/40.2 0/0");
    QTest::newRow("latitude above 55") << rows("116.3/55.0001 116.4/40.15 116.4/40.2 0/0");
    QTest::newRow("exponent") << rows("1163e-1/40.15 116.4/40.15 116.4/40.2 0/0");
}

void TestOutline::refused()
{
    QFETCH(Rows, grid);
    AreaGrid g;
    g.setDataRows(grid);
    Ints x, y;
    AreaExtremes ext;
    QVERIFY(!GridToPolygonArrays(g, x, y, ext));
}

void TestOutline::emptyGridLeavesArrays()
{
    AreaGrid g;
    Ints x{1, 2}, y{3, 4};
    AreaExtremes ext;
    ext.MaxLon = 5;
    // With no rows the call fails and leaves both arrays as they were, yet resets the extremes to
    // 999 for the minima and 0 for the maxima, overwriting the 5 set before.
    QVERIFY(!GridToPolygonArrays(g, x, y, ext));
    QCOMPARE(x, (Ints{1, 2}));
    QCOMPARE(y, (Ints{3, 4}));
    QCOMPARE(ext.MinLon, 999.0f);
    QCOMPARE(ext.MinLat, 999.0f);
    QCOMPARE(ext.MaxLon, 0.0f);
    QCOMPARE(ext.MaxLat, 0.0f);
}

void TestOutline::sharedState()
{
    AreaGrid g;
    g.setDataRows(rows("116.3000/40.1500 116.4500/40.1500 116.4500/40.3000 116.3000/40.3000 0/0"));
    AppState state;
    // The AppState overload writes the arrays and the extremes into the shared state; its 6
    // entries are four corners, the repeated first one and the marker.
    QVERIFY(GridToPolygonArrays(g, state));
    QCOMPARE(state.PolyX.size(), 6);
    // The extremes keep the values as written in degrees.minutes form, 116.45 for 116°45′, while
    // the arrays hold converted decimal degrees.
    QCOMPARE(state.MinLon, 116.3f);
    QCOMPARE(state.MaxLon, 116.45f);
    QCOMPARE(state.MinLat, 40.15f);
    QCOMPARE(state.MaxLat, 40.3f);
    QCOMPARE(FormatDms(double(state.MaxLon)), QStringLiteral("116°45′00″"));
    // A row out of range has already moved the extremes when the outline is refused.
    g.setDataRows(rows("116.3/40.15 116.4/40.15 150/40.2 0/0"));
    QVERIFY(!GridToPolygonArrays(g, state));
    QCOMPARE(state.MaxLon, 150.0f);
}

// A cell typed as 116.3e30 is stored by the editor as the plain number it stands for; a pasted or
// loaded one stays as written. Either way the extreme boxes show no value instead of a broken one.
void TestOutline::extremesOfHugeValues_data()
{
    // Both plain-digit longitudes push MaxLon above 1e30, yet it must stay finite even for 60
    // nines, beyond the float range; the exponent form leaves MaxLon showing 116°30′00″, the first
    // row's value, not the 116.4 of the row after it.
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<bool>("moved");  // the extremes took the value before the range test failed
    QTest::newRow("typed: plain digits") << "116300000000000004008714483961856.00" << true;
    QTest::newRow("beyond a float") << QString(QStringLiteral("9").repeated(60) + QStringLiteral(".0")) << true;
    QTest::newRow("pasted: exponent") << "116.3e30" << false;
}

void TestOutline::extremesOfHugeValues()
{
    QFETCH(QString, longitude);
    QFETCH(bool, moved);
    AreaGrid g;
    g.setDataRows(Rows{{"116.3", "40.15"}, {longitude, "40.15"}, {"116.4", "40.2"}, {"0", "0"}});
    AppState state;
    QVERIFY(!GridToPolygonArrays(g, state));
    QVERIFY(std::isfinite(state.MaxLon));
    QCOMPARE(state.MaxLon > 1e30f, moved);
    QCOMPARE(FormatDms(double(state.MaxLon)), moved ? QStringLiteral("   °  ′  ″") : QStringLiteral("116°30′00″"));
}

void TestOutline::trackedOnEveryChange()
{
    AreaGrid g;
    AppState state;
    // TrackAreaOutline makes the state follow the grid, so both setDataRows and setCell recompute
    // it; three corners give 5 entries, and setting row 2's longitude to 116.5, i.e. 116°50′ =
    // 116.8333°, makes entry 1 equal 1168333.
    TrackAreaOutline(g, state);
    g.setDataRows(rows("116.3000/40.1500 116.4500/40.1500 116.4500/40.3000 0/0"));
    QCOMPARE(state.MaxLon, 116.45f);
    QCOMPARE(state.PolyX.size(), 5);
    g.setCell(2, 1, QStringLiteral("116.5"));
    QCOMPARE(state.MaxLon, 116.5f);
    QCOMPARE(state.PolyX[1], 1168333);
}

QTEST_GUILESS_MAIN(TestOutline)
#include "tst_outline.moc"
