// The area sketch on a recording canvas: fitting, margins, centring, corner numbers, font restore.
#include "printing/AreaSketch.h"
#include "shell/AppState.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// What the renderer asked the canvas to do, in call order.
struct Recorded {
    QList<QPair<QPoint, QPoint>> lines;
    QList<QPair<QPoint, QString>> texts;
    int clears = 0;
};

// A canvas that records every call instead of drawing; with a scale of 1.0 the recorded points are
// in the sketch rectangle's own numbers.
class RecordingCanvas : public SketchCanvas {
public:
    Recorded r;
    // Starts at 9, so a test can see that the renderer set another size for the labels and then
    // set 9 back.
    double size = 9;
    QList<double> sizesSet;
    void clear() override { ++r.clears; }
    void line(const QPoint& a, const QPoint& b) override { r.lines.append({a, b}); }
    void text(const QPoint& p, const QString& t) override { r.texts.append({p, t}); }
    double fontSize() const override { return size; }
    void setFontSize(double s) override { size = s; sizesSet.append(s); }
    double unitsPerTwip() const override { return 1.0; }
};

// Rings in degrees x 10000, each closed by its first point and followed by its separator.
void setRings(AppState& s, const QList<QList<QPoint>>& rings, const QList<int>& separators)
{
    s.PolyX.clear();
    s.PolyY.clear();
    for (int i = 0; i < rings.size(); ++i) {
        for (const QPoint& p : rings[i]) {
            s.PolyX.append(p.x());
            s.PolyY.append(p.y());
        }
        // Each ring is closed by repeating its first point, then the separator is stored in both X
        // and Y.
        s.PolyX.append(rings[i].first().x());
        s.PolyY.append(rings[i].first().y());
        s.PolyX.append(separators[i]);
        s.PolyY.append(separators[i]);
    }
}

void setRect(AppState& s, int x1, int y1, int x2, int y2)
{
    s.SketchX1 = x1, s.SketchY1 = y1, s.SketchX2 = x2, s.SketchY2 = y2;
}

}  // namespace

class TestAreaSketch : public QObject {
    Q_OBJECT
private slots:
    void readsTheRectangleOfThePageTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("new grant") << "(600,3510)-(8000,7380)" << true << QList<int>{600, 3510, 8000, 7380};
        QTest::newRow("survey") << "(600,4600)-(8000,8340)" << true << QList<int>{600, 4600, 8000, 8340};
        // 10.5 rounds to 10 and 11.5 to 12 (halves to even), and "abc" reads as 0, yet the tag
        // still counts as read.
        QTest::newRow("halves to even") << "( 10.5,11.5)-(2.5,abc)" << true << QList<int>{10, 12, 2, 0};
        QTest::newRow("text between the groups") << "(1,2)x(3,4)" << true << QList<int>{1, 2, 3, 4};
        QTest::newRow("a comma before the first parenthesis") << "[V],(1,2)-(3,4)" << false << QList<int>{};
        QTest::newRow("one group only") << "(600,3510)" << false << QList<int>{};
        QTest::newRow("out of order") << ")600,3510(-(1,2)" << false << QList<int>{};
        QTest::newRow("empty") << "" << false << QList<int>{};
    }
    void readsTheRectangleOfThePageTag()
    {
        QFETCH(QString, tag);
        QFETCH(bool, ok);
        QFETCH(QList<int>, values);
        // -7 sentinels show that a tag that cannot be read leaves all four outputs untouched.
        int a = -7, b = -7, c = -7, d = -7;
        QCOMPARE(ReadSketchRectangle(tag, a, b, c, d), ok);
        if (ok)
            QCOMPARE((QList<int>{a, b, c, d}), values);
        else
            QCOMPARE((QList<int>{a, b, c, d}), (QList<int>{-7, -7, -7, -7}));
    }

    void marginsOfTheNewGrantRectangle()
    {
        // A square outline: scaled by the height (equal ratios use it) and centred horizontally.
        AppState s;
        // A 1000 by 1000 square in degrees x 10000.
        setRings(s, {{{1163000, 400000}, {1164000, 400000}, {1164000, 401000}, {1163000, 401000}}}, {0});
        setRect(s, 600, 3510, 8000, 7380);
        RecordingCanvas c;
        RenderAreaSketch(c, SketchScreen, s);
        // After the margins: x 1062..7538, y 3752..7138; the height (3386) sets the scale and the
        // width is centred around 4300.
        QCOMPARE(s.SketchY1, 3752);
        QCOMPARE(s.SketchY2, 7138);
        // The usable width 7538 - 1062 = 6476 exceeds the height 3386, so the height limits the
        // scale and the square is 3386 wide.
        QCOMPARE(s.SketchX2 - s.SketchX1, 3386);
        // (1062 + 7538) / 2 = 4300: the square is centred in the width left after the margins.
        QCOMPARE((s.SketchX1 + s.SketchX2) / 2, 4300);
        QCOMPARE(c.r.clears, 1);
    }

    void squareRingWithCornerNumbers()
    {
        AppState s;
        s.ShowPointLabels = true;
        // A 1000 by 1000 square fitted into 0..1600 leaves 100 on each side.
        setRings(s, {{{0 + 1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}}}, {0});
        setRect(s, 0, 0, 1600, 1600);
        RecordingCanvas c;
        RenderAreaSketch(c, SketchScreen, s);
        // Fitted square 100..1500 both ways; north up: the first corner (south west) is bottom left.
        QCOMPARE(c.r.lines.size(), 4);
        QCOMPARE(c.r.lines[0], qMakePair(QPoint(100, 1500), QPoint(1500, 1500)));
        QCOMPARE(c.r.lines[1], qMakePair(QPoint(1500, 1500), QPoint(1500, 100)));
        QCOMPARE(c.r.lines[2], qMakePair(QPoint(1500, 100), QPoint(100, 100)));
        QCOMPARE(c.r.lines[3], qMakePair(QPoint(100, 100), QPoint(100, 1500)));
        QCOMPARE(c.r.texts.size(), 4);
        // Each number is drawn 30 right and 10 below its corner: corner (100, 1500) gives (130,
        // 1510), and corner (100, 100) gives (130, 110).
        QCOMPARE(c.r.texts[0], qMakePair(QPoint(130, 1510), QStringLiteral("1")));
        QCOMPARE(c.r.texts[3], qMakePair(QPoint(130, 110), QStringLiteral("4")));
        // 7.5 is set for the numbers, and then 9 is set back.
        QCOMPARE(c.sizesSet, (QList<double>{7.5, 9}));
        QCOMPARE(c.size, 9.0);
    }

    void withoutNumbersTheFontIsLeftAlone()
    {
        AppState s;
        s.ShowPointLabels = false;
        setRings(s, {{{1000, 1000}, {2000, 1000}, {2000, 2000}}}, {0});
        setRect(s, 0, 0, 1600, 1600);
        RecordingCanvas c;
        RenderAreaSketch(c, SketchPaper, s);
        // Three points closed back to the first give three lines.
        QCOMPARE(c.r.lines.size(), 3);
        QVERIFY(c.r.texts.isEmpty());
        QVERIFY(c.sizesSet.isEmpty());
        QCOMPARE(c.r.clears, 0);  // paper is never cleared
    }

    void everyRingIsNumberedFromOne()
    {
        AppState s;
        s.ShowPointLabels = true;
        setRings(s,
                 {{{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}},
                  {{2000, 2000}, {3000, 2000}, {3000, 3000}}},
                 {0, -1});
        setRect(s, 0, 0, 1600, 1600);
        RecordingCanvas c;
        RenderAreaSketch(c, SketchScreen, s);
        // Four sides of the square and three of the triangle.
        QCOMPARE(c.r.lines.size(), 7);
        QStringList numbers;
        for (const auto& t : c.r.texts)
            numbers << t.second;
        QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "1", "2", "3"}));
    }

    void flatOutlinesDrawThroughTheMiddle()
    {
        AppState s;
        // All on one meridian: a vertical line through the middle.
        setRings(s, {{{1000, 1000}, {1000, 3000}, {1000, 2000}}}, {0});
        setRect(s, 0, 0, 1600, 1600);
        RecordingCanvas c;
        RenderAreaSketch(c, SketchScreen, s);
        QVERIFY(!c.r.lines.isEmpty());
        for (const auto& l : c.r.lines) {
            QCOMPARE(l.first.x(), 800);
            QCOMPARE(l.second.x(), 800);
        }
    }

    void noExtentDrawsNothing()
    {
        AppState s;
        // A single repeated point has no extent: the screen is cleared, but nothing is drawn.
        setRings(s, {{{1000, 1000}, {1000, 1000}, {1000, 1000}}}, {0});
        setRect(s, 0, 0, 1600, 1600);
        RecordingCanvas c;
        RenderAreaSketch(c, SketchScreen, s);
        QVERIFY(c.r.lines.isEmpty());
        QCOMPARE(c.r.clears, 1);

        // No rings at all: nothing is drawn either.
        AppState empty;
        setRect(empty, 0, 0, 1600, 1600);
        RenderAreaSketch(c, SketchScreen, empty);
        QVERIFY(c.r.lines.isEmpty());
    }

    void drawsOnARealPainter()
    {
        // The painter canvas draws the numbers below their anchor and restores the font.
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QFont f = p.font();
        f.setPointSizeF(12);
        p.setFont(f);
        AppState s;
        s.ShowPointLabels = true;
        setRings(s, {{{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}}}, {0});
        setRect(s, 0, 0, 400, 400);
        // 400 pixels over 1600 units: 0.25 pixel per unit.
        PainterSketchCanvas canvas(p, 400.0 / 1600, image.rect());
        RenderAreaSketch(canvas, SketchScreen, s);
        QCOMPARE(p.font().pointSizeF(), 12.0);
        p.end();
        // The bottom edge of the square runs at y = 375 (margins of 25 px).
        QCOMPARE(image.pixelColor(200, 375), QColor(Qt::black));
        // The middle of the square is not drawn on, so it stays white.
        QCOMPARE(image.pixelColor(200, 200), QColor(Qt::white));
    }
};

QTEST_MAIN(TestAreaSketch)
#include "tst_areasketch.moc"
