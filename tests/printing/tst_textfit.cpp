// The page-to-paper transform, the box fitter and the print codes, on a canvas with fixed metrics
// (a character one em wide, half for ASCII; a line 1.25 em high; 20 twips per point).
#include "printing/PageTransform.h"
#include "printing/PrintCodes.h"
#include "printing/RecordingCanvas.h"
#include "printing/TextFit.h"
#include "shell/AppState.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestTextFit : public QObject {
    Q_OBJECT
private slots:
    void mapsPagePointsToPaper_data()
    {
        QTest::addColumn<float>("sx");
        QTest::addColumn<float>("sy");
        QTest::addColumn<QPoint>("page");
        QTest::addColumn<QPoint>("paper");
        QTest::newRow("origin") << 1.2f << 1.5f << QPoint(0, 0) << QPoint(800, 1200);
        QTest::newRow("far corner") << 1.2f << 1.5f << QPoint(8250, 9000) << QPoint(10700, 14700);
        // Halves go to the even neighbour: 1.5 and 4.5 twips past 1200.
        QTest::newRow("half up to even") << 1.2f << 1.5f << QPoint(0, 1) << QPoint(800, 1202);
        QTest::newRow("half down to even") << 1.2f << 1.5f << QPoint(0, 3) << QPoint(800, 1204);
        // Single precision: 10 x 1.45f is 14.5 exactly there, so it rounds down to 14.
        QTest::newRow("material list scale") << 1.2f << 1.45f << QPoint(10, 10) << QPoint(812, 1214);
    }
    void mapsPagePointsToPaper()
    {
        QFETCH(float, sx);
        QFETCH(float, sy);
        QFETCH(QPoint, page);
        QFETCH(QPoint, paper);
        AppState state;
        state.PrintScaleX = sx;
        state.PrintScaleY = sy;
        QCOMPARE(QPoint(PageToPrinterX(state, page.x()), PageToPrinterY(state, page.y())), paper);
    }

    void turnsCentimetresIntoTwips_data()
    {
        QTest::addColumn<float>("cm");
        QTest::addColumn<int>("twips");
        const QList<QPair<float, int>> table = {{2.0f, 1134}, {4.1f, 2324}, {18.2f, 10318}, {26.5f, 15024},
                                                {2.2f, 1247}, {3.3f, 1871}, {0.5f, 283},    {0.2f, 113},
                                                {0.25f, 142}, {0.75f, 425}, {0.54f, 306},   {1.2f, 680}};
        for (const auto& [cm, twips] : table)
            QTest::newRow(qPrintable(QString::number(cm))) << cm << twips;
    }
    void turnsCentimetresIntoTwips()
    {
        QFETCH(float, cm);
        QFETCH(int, twips);
        QCOMPARE(CmToTwips(cm), twips);
    }

    void removesSpacesAndTabsOnly()
    {
        QCOMPARE(RemoveBlanks(u"批  准\t时 间"_s), u"批准时间"_s);
        QCOMPARE(RemoveBlanks(u"   \t "_s), QString());
        QCOMPARE(RemoveBlanks(u"a\u3000b\r\n"_s), u"a\u3000b\r\n"_s);
    }

    void wrapsAndShrinksIntoTheBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<int>("boxHeight");
        QTest::addColumn<QString>("fitted");
        QTest::addColumn<double>("size");
        // 10 pt: 200 twips a character, 250 a line.
        QTest::newRow("fits as it is") << u"一二"_s << 1000 << 300 << u"一二"_s << 10.0;
        QTest::newRow("wraps between any two characters") << u"一二三四五"_s << 450 << 1000 << u"一二\r三四\r五"_s << 10.0;
        QTest::newRow("an exact fit stays on the line") << u"一二"_s << 400 << 300 << u"一二"_s << 10.0;
        // Three lines of 250 are too tall for 500: at 7.5 pt three characters fit a line.
        QTest::newRow("shrinks in half points") << u"一二三四五"_s << 450 << 500 << u"一二三\r四五"_s << 7.5;
        QTest::newRow("keeps its own line break") << u"一\r\n二"_s << 1000 << 1000 << u"一\r\n二"_s << 10.0;
        QTest::newRow("drops a lone carriage return") << u"一\r二"_s << 1000 << 1000 << u"一二"_s << 10.0;
        // Wider than the box on its own at every size: shrinks to 1 point and stands alone.
        QTest::newRow("character wider than the box") << u"字字"_s << 10 << 100000 << u"字\r字"_s << 1.0;
        // At 1 point a blank is 10 twips wide: no line can hold it, so it is dropped.
        QTest::newRow("blank wider than the box") << u"a b"_s << 5 << 100000 << u"a\rb"_s << 1.0;
        QTest::newRow("too tall at any size") << u"一"_s << 1000 << 1 << u"一"_s << 1.0;
        // A line of 12.5 twips at half a point would fit 15, but no text prints below one point.
        QTest::newRow("fits only below one point") << u"一"_s << 1000 << 15 << u"一"_s << 1.0;
        // Wrapped at one point (20 twips a character), not at some smaller size and then printed larger.
        QTest::newRow("too tall: wrapped at one point") << u"一二三"_s << 45 << 1 << u"一二\r三"_s << 1.0;
        QTest::newRow("empty text") << QString() << 100 << 300 << QString() << 10.0;
    }
    void wrapsAndShrinksIntoTheBox()
    {
        QFETCH(QString, text);
        QFETCH(int, boxWidth);
        QFETCH(int, boxHeight);
        QFETCH(QString, fitted);
        QFETCH(double, size);
        RecordingCanvas canvas;
        canvas.setFontSize(10);
        const FittedText fit = FitTextInBox(canvas, boxWidth, boxHeight, text, HAlign::Left, VAlign::Top);
        QCOMPARE(fit.text, fitted);
        QCOMPARE(fit.size, size);
        QCOMPARE(canvas.fontSize(), size);
        QCOMPARE(fit.lines, int(FittedLines(fit.text).size()));
        for (const double s : canvas.fontSizesSet)
            QVERIFY2(s <= 10.0, "the fitting never enlarges");
    }

    void placesTheFirstLineByItsAlignment_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        // Box 1000 x 1000, "一二" 400 wide, two lines when wrapped? No: one line of 250.
        QTest::newRow("left top") << 0 << 0 << 20 << 20;
        QTest::newRow("right bottom") << 1 << 1 << 1000 - 400 - 20 << 1000 - 250 - 20;
        QTest::newRow("centre centre") << 2 << 2 << 300 << 375;
    }
    void placesTheFirstLineByItsAlignment()
    {
        QFETCH(int, h);
        QFETCH(int, v);
        QFETCH(int, dx);
        QFETCH(int, dy);
        RecordingCanvas canvas;
        canvas.setFontSize(10);
        const FittedText fit = FitTextInBox(canvas, 1000, 1000, u"一二"_s, HAlign(h), VAlign(v));
        QCOMPARE(fit.offsetX, dx);
        QCOMPARE(fit.offsetY, dy);
    }

    void centresFurtherLinesOnTheFirst()
    {
        RecordingCanvas canvas;
        canvas.setFontSize(10);
        const FittedText fit = FitTextInBox(canvas, 650, 1000, u"一二三四"_s, HAlign::Centre, VAlign::Centre);
        QCOMPARE(fit.text, u"一二三\r四"_s);
        QCOMPARE(fit.offsetX, 25);                      // (650 - 600) / 2
        QCOMPARE(fit.offsetY, 250);                     // (1000 - 2 x 250) / 2
        DrawFittedText(canvas, fit, 1000, 2000, HAlign::Centre, 1.3);
        QCOMPARE(canvas.texts.size(), 2);
        QCOMPARE(canvas.texts[0].topLeft, QPointF(1000, 2000));
        QCOMPARE(canvas.texts[1].topLeft, QPointF(1000 + 200, 2000 + 325));  // 1.3 x 250
    }

    void readsPrintCodes()
    {
        const PrintCodes a = ReadPrintCodes(u"F,ZN仿宋_GB2312,ZS16,zb,MT-330,mr25,x"_s);
        QVERIFY(a.spread);
        QCOMPARE(a.fontName, u"仿宋_GB2312"_s);
        QCOMPARE(a.fontSize, 16.0);
        QVERIFY(a.boldReversed);
        QCOMPARE(a.moveTop, -330);
        QCOMPARE(a.moveRight, 25);
        QVERIFY2(!a.underline, "only an upper-case X underlines");

        const PrintCodes b = ReadPrintCodes(u"X,D,PN"_s);
        QVERIFY(b.underline && b.date && b.noText && !b.underlineLong);
        const PrintCodes c = ReadPrintCodes(u"XL,y,ZSabc,MTx,Q"_s);
        QVERIFY(c.underlineLong && !c.underline && c.afterBlank);
        QCOMPARE(c.fontSize, 0.0);  // a value that is no number is ignored
        QCOMPARE(c.moveTop, 0);
        QVERIFY(!c.hasFontCode());

        QVERIFY(PrintsWhenHidden(u"ZS16,[V]"_s));
        QVERIFY(NeverPrinted(u"[S]"_s));
        QVERIFY(!NeverPrinted(u"[S],X"_s));

        const PageBox moved = MovedBox({100, 1000, 500, 300}, ReadPrintCodes(u"MT-330,MB10,ML20,MR30"_s));
        QCOMPARE(moved.top, 670);
        QCOMPARE(moved.height, 640);
        QCOMPARE(moved.left, 120);
        QCOMPARE(moved.width, 510);
    }
};

QTEST_GUILESS_MAIN(TestTextFit)
#include "tst_textfit.moc"
