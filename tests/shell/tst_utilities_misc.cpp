// Date tests, month counts, the gradient bands, child window counts and the printer page calls.
#include "shell/ChildWindows.h"
#include "shell/DateUtilities.h"
#include "shell/PaintGradient.h"
#include "shell/PrinterPages.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// These tests cover date checks, month counting, gradient bands, child form counts and the printer
// page wrappers.
class TestMiscUtilities : public QObject {
    Q_OBJECT

private slots:
    // The valid range is 1900/1/1 to 4000/1/1, both ends included. Slash, dash and Chinese
    // year-month-day forms are accepted, and February 29 is valid only in a leap year.
    void isValidDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("lower bound") << u"1900/1/1"_s << true;
        QTest::newRow("upper bound") << u"4000/1/1"_s << true;
        QTest::newRow("before lower") << u"1899/12/31"_s << false;
        QTest::newRow("after upper") << u"4000/1/2"_s << false;
        QTest::newRow("not a date") << u"abc"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("chinese form") << u"2009年7月1日"_s << true;
        QTest::newRow("no such day") << u"2009-2-29"_s << false;
        QTest::newRow("leap day") << u"2008-2-29"_s << true;
    }
    void isValidDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidDate(text), valid);
    }

    // The result is whole months as text, with 15 leftover days dropped and 16 rounded up to a
    // month. For example, 1-1 to 7-16 is 6 months 15 days, giving 6, while 7-17 gives 7. A
    // negative span gives "0", and an empty or unreadable date gives an empty string.
    void monthsBetween_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("months");
        QTest::newRow("15 days stay") << u"2009-1-1"_s << u"2009-7-16"_s << u"6"_s;
        QTest::newRow("16 days round up") << u"2009-1-1"_s << u"2009-7-17"_s << u"7"_s;
        QTest::newRow("short month end") << u"2009-1-31"_s << u"2009-2-1"_s << u"0"_s;
        QTest::newRow("16 days back") << u"2009-1-31"_s << u"2009-3-15"_s << u"1"_s;
        QTest::newRow("whole years") << u"2009/7/1"_s << u"2012/7/1"_s << u"36"_s;
        QTest::newRow("across year end") << u"2009.11.20"_s << u"2010.2.19"_s << u"3"_s;
        QTest::newRow("to before from") << u"2010-1-1"_s << u"2009-1-1"_s << u"0"_s;
        QTest::newRow("same day") << u"2010-1-1"_s << u"2010-1-1"_s << u"0"_s;
        QTest::newRow("empty from") << QString() << u"2009-1-1"_s << QString();
        QTest::newRow("empty to") << u"2009-1-1"_s << QString() << QString();
        QTest::newRow("not a date") << u"2009-1-1"_s << u"明年"_s << QString();
    }
    void monthsBetween()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, months);
        QCOMPARE(MonthsBetween(from, to), months);
    }

    // Band thickness is extent/80 + 1 rounded half to even, using the height when stacked and the
    // width side by side. For example, 8000/80+1 = 101 and 8250/80+1 = 104.125, which rounds to
    // 104.
    void gradientBands_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<double>("thickness");
        QTest::newRow("stacked 8000 high") << QSizeF(8250, 8000) << true << 101.0;
        QTest::newRow("side by side 8250 wide") << QSizeF(8250, 8000) << false << 104.0;
        QTest::newRow("half rounds to even") << QSizeF(100, 200) << true << 4.0;  // 2.5 + 1 = 3.5 -> 4
        QTest::newRow("half rounds down to even") << QSizeF(100, 120) << true << 2.0;  // 1.5 + 1 = 2.5 -> 2
    }
    void gradientBands()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, stacked);
        QFETCH(double, thickness);
        // Exactly 80 bands are made. The colour step per band is (end - start)/79, here 1, 2 and
        // 3.
        const auto bands = GradientBands(size, 0, 0, 0, 79, 158, 237, stacked);
        QCOMPARE(bands.size(), 80);
        for (int k = 0; k < 80; ++k) {
            const QRectF r = bands[k].rect;
            if (stacked) {
                QCOMPARE(r.top(), k * thickness);
                QCOMPARE(r.bottom(), (k + 1) * thickness);
                QCOMPARE(r.left(), 0.0);
                QCOMPARE(r.right(), size.width());
            } else {
                QCOMPARE(r.left(), k * thickness);
                QCOMPARE(r.right(), (k + 1) * thickness);
                // Side by side, each band runs down to the full height. Its top is not checked.
                QCOMPARE(r.bottom(), size.height());
            }
        }
        // band 1 one step from the start, band 79 the end colour, band 80 one step beyond (limited)
        QCOMPARE(bands[0].color, QColor(1, 2, 3));
        QCOMPARE(bands[78].color, QColor(79, 158, 237));
        // Band 79 gets start plus 80 steps, 80*(1,2,3) = (80,160,240), which is still below 255.
        QCOMPARE(bands[79].color, QColor(80, 160, 240));
    }

    void gradientColours()
    {
        // a component that falls below 0 stays 0; over 255 is limited
        auto bands = GradientBands(QSizeF(100, 800), 10.0f, 250.0f, 128.0f, -300, 400, 128, true);
        QCOMPARE(bands[0].color.red(), 6);  // 10 + (-310/79 = -3.924) = 6.076
        for (int k = 3; k < 80; ++k)
            QCOMPARE(bands[k].color.red(), 0);
        // Green starts at 250 and rises by 150/79 per band, so it passes 255 and is limited to
        // 255.
        QCOMPARE(bands[79].color.green(), 255);
        // Blue starts and ends at 128, so its step is 0 and it stays 128 in every band.
        QCOMPARE(bands[40].color.blue(), 128);
        // the running value itself is set to 0: a start of -100 rising by 200/79 gives 0 in band 1
        // (-97.5 set to 0) and 3 in band 2 (0 + 2.53), not a value still below 0
        bands = GradientBands(QSizeF(100, 800), -100.0f, 0, 0, 100, 0, 0, true);
        QCOMPARE(bands[0].color.red(), 0);
        QCOMPARE(bands[1].color.red(), 3);
    }

    // The bands are painted into an 80x160 image, and the pixel colours are sampled to check that
    // PaintGradient draws what GradientBands computes.
    void paintGradientDraws()
    {
        QImage image(80, 160, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            PaintGradient(p, QSizeF(80, 160), 0, 0, 0, 158, 158, 158, true);
        }
        // t = round(160/80 + 1) = 3; band 1 (rows 0..2) is (2,2,2); row 159 lies in band 54
        QCOMPARE(QColor(image.pixel(40, 1)), QColor(2, 2, 2));
        // The step is 158/79 = 2. Row 159 divided by the thickness 3 is 53, so it lies in band 54
        // and its colour is 54*2 = 108.
        QCOMPARE(QColor(image.pixel(40, 159)), QColor(108, 108, 108));
    }

    // The result is true only when more than two forms are loaded. The list and the count
    // overloads must agree.
    void moreThanTwoChildForms_data()
    {
        QTest::addColumn<QList<bool>>("loaded");
        QTest::addColumn<bool>("more");
        QTest::newRow("focus form and the closing form") << QList<bool>{true, true, false} << false;
        QTest::newRow("another form stays open") << QList<bool>{true, true, true} << true;
        QTest::newRow("none") << QList<bool>{} << false;
    }
    void moreThanTwoChildForms()
    {
        QFETCH(QList<bool>, loaded);
        QFETCH(bool, more);
        QCOMPARE(MoreThanTwoChildForms(loaded), more);
        QCOMPARE(MoreThanTwoChildForms(int(loaded.count(true))), more);
    }

    // The result is the number of loaded forms minus one, so no form gives -1, one gives 0 and
    // three give 2.
    void openFormsBeforeThis()
    {
        AppState state;
        QCOMPARE(OpenFormsBeforeThis(state), -1);
        state.FormLoaded[KindNew] = true;
        QCOMPARE(OpenFormsBeforeThis(state), 0);
        state.FormLoaded[KindCancel] = true;
        state.FormLoaded[KindTransfer] = true;
        QCOMPARE(OpenFormsBeforeThis(state), 2);
    }

    // Each wrapper calls its override once and returns the override's result, so a failing newPage
    // comes back as false. The recorded calls show the order and the count of calls.
    void printerCallsPassFailureOn()
    {
        struct Recorder : PrinterPages {
            QStringList calls;
            bool fail = false;
            bool newPage() override
            {
                calls << u"newPage"_s;
                return !fail;
            }
            bool endDoc() override
            {
                calls << u"endDoc"_s;
                return !fail;
            }
        } printer;
        QVERIFY(PrinterNewPage(printer));
        QVERIFY(PrinterEndDoc(printer));
        printer.fail = true;
        QVERIFY(!PrinterNewPage(printer));
        QCOMPARE(printer.calls, (QStringList{u"newPage"_s, u"endDoc"_s, u"newPage"_s}));
    }
};

QTEST_MAIN(TestMiscUtilities)
#include "tst_utilities_misc.moc"
