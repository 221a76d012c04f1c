// The values the new-grant form computes while the user types.
#include "FormFixture.h"
#include "forms/DerivedValues.h"
#include "forms/KeyRules.h"
#include "shell/PaintGradient.h"

#include <QtTest>

// Checks the values the new-grant form derives while the user types, together with several helpers
// that need no form. Each `_data` slot fills a table of rows, and the slot with the same name
// without `_data` fetches one row per run. Pure helpers (`MonthsBetween`, `formatGeneralNumber`,
// `GradientBands`, `fieldKeyAction`) are called directly. The other tests build a `NewTabFixture`,
// call `Load` first, then type into boxes and read back labels, enabled and checked flags, and the
// changed mark.
class TestDerivedValues : public QObject {
    Q_OBJECT
private slots:
    // The months count rounds leftover days: 2009-1-1 to 2009-7-16 is six months and fifteen days
    // and stays "6", while 2009-7-17 has sixteen days over and gives "7". A backward range gives
    // "0", and an empty or unreadable date gives an empty string rather than a number.
    void monthsBetween_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("months");
        QTest::newRow("15 days stay") << "2009-1-1" << "2009-7-16" << "6";
        QTest::newRow("16 days round up") << "2009-1-1" << "2009-7-17" << "7";
        QTest::newRow("short month end") << "2009-1-31" << "2009-2-1" << "0";
        QTest::newRow("three years") << "2010-1-1" << "2012-12-31" << "36";
        QTest::newRow("backwards") << "2012-1-1" << "2010-1-1" << "0";
        QTest::newRow("16 days back") << "2009-3-20" << "2009-5-4" << "1";
        QTest::newRow("chinese form") << "2009年1月1日" << "2010/1/1" << "12";
        QTest::newRow("empty from") << "" << "2010-1-1" << "";
        QTest::newRow("empty to") << "2010-1-1" << "" << "";
        QTest::newRow("not a date") << "abc" << "2010-1-1" << "";
    }
    void monthsBetween()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, months);
        QCOMPARE(forms::MonthsBetween(from, to), months);
    }

    void generalNumber_data()
    {
        // Up to seven significant digits are written plainly. 12345678 needs eight, so it turns
        // into mantissa and exponent, "1.234568E+07". Very small values such as 0.00001 also
        // switch to exponent form. The float sum 0.1f + 0.2f prints as "0.3" once rounded to seven
        // digits.
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0f << "0";
        QTest::newRow("fraction") << 15.5f << "15.5";
        QTest::newRow("negative") << -2.25f << "-2.25";
        QTest::newRow("seven digits") << 1234567.0f << "1234567";
        QTest::newRow("eight digits") << 12345678.0f << "1.234568E+07";
        QTest::newRow("small") << 0.0001f << "0.0001";
        QTest::newRow("smaller") << 0.00001f << "1E-05";
        QTest::newRow("single precision sum") << (0.1f + 0.2f) << "0.3";
    }
    void generalNumber()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(forms::formatGeneralNumber(value), text);
    }

    // Totals on the form: leading numbers, single precision.
    void totals_data()
    {
        // Each box counts only its leading number. In the "no number" row, "abc" adds 0, "1e2"
        // adds 100 and " 3" adds 3, giving 103. In the last row, 16777216 + 1 cannot be held in
        // single precision, so the sum stays 16777216 and shows as 1.677722E+07.
        QTest::addColumn<QStringList>("years");
        QTest::addColumn<QString>("total");
        QTest::newRow("fraction") << QStringList{"1.5", "2", ""} << "3.5";
        QTest::newRow("unit after number") << QStringList{"12万", "", ""} << "12";
        QTest::newRow("all emptied") << QStringList{"", "", ""} << "0";
        QTest::newRow("no number") << QStringList{"abc", "1e2", " 3"} << "103";
        QTest::newRow("single precision") << QStringList{"16777216", "1", ""} << "1.677722E+07";
    }
    void totals()
    {
        QFETCH(QStringList, years);
        QFETCH(QString, total);
        NewTabFixture f;
        f.ctl.Load();
        QCOMPARE(f.text("Kn1LAB", 40), QString());  // empty on a new form
        f.type("Kn1TxT", 3, "9");                   // so that emptying everything is a change
        // Boxes 3 to 5 are typed in turn, and label 40 holds their sum. When all three are emptied
        // the label shows "0", not an empty string.
        for (int i = 0; i < 3; ++i)
            f.type("Kn1TxT", 3 + i, years[i]);
        QCOMPARE(f.text("Kn1LAB", 40), total);
        QVERIFY(f.changed());
    }

    void sourcesTotal()
    {
        NewTabFixture f;
        f.ctl.Load();
        // Boxes 6 to 11 feed label 41: 1 + 2.5 + 3 + 0 + 0.25 + 10 = 16.75. Label 40 is left empty
        // because no year box was typed into.
        const QStringList amounts = {"1", "2.5", "3", "", "0.25", "10"};
        for (int i = 0; i < 6; ++i)
            f.type("Kn1TxT", 6 + i, amounts[i]);
        QCOMPARE(f.text("Kn1LAB", 41), QStringLiteral("16.75"));
        QCOMPARE(f.text("Kn1LAB", 40), QString());
    }

    void monthCountOnTheForm()
    {
        NewTabFixture f;
        f.ctl.Load();
        // Label 39 follows the date boxes 1 and 2. It reads "12" after `Load` and is empty while
        // the pair gives no count. 2010-1-1 to 2012-12-31 gives 36, and clearing the start date
        // empties it again.
        QCOMPARE(f.text("Kn1LAB", 39), QStringLiteral("12"));
        f.type("Kn1TxT", 1, "2010-1-1");
        QCOMPARE(f.text("Kn1LAB", 39), QString());
        f.type("Kn1TxT", 2, "2012-12-31");
        QCOMPARE(f.text("Kn1LAB", 39), QStringLiteral("36"));
        f.type("Kn1TxT", 1, "");
        QCOMPARE(f.text("Kn1LAB", 39), QString());
    }

    // Only a fill date strictly after 2009/7/1 checks `Coor_Type` 0 and disables `Frame1`. The day
    // itself and an impossible month leave the Beijing choice and an open frame.
    void fillDateRule_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("startWithBeijing");
        QTest::addColumn<bool>("xian");
        QTest::addColumn<bool>("frameEnabled");
        QTest::newRow("on the day") << "2009/7/1" << true << false << true;
        QTest::newRow("day after") << "2009/7/2" << true << true << false;
        QTest::newRow("later, already xian") << "2010-5-5" << false << true << false;
        QTest::newRow("not a date") << "2009/13/1" << true << false << true;
        QTest::newRow("chinese form") << "2009年8月1日" << true << true << false;
    }
    void fillDateRule()
    {
        QFETCH(QString, date);
        QFETCH(bool, startWithBeijing);
        QFETCH(bool, xian);
        QFETCH(bool, frameEnabled);
        NewTabFixture f;
        f.ctl.Load();
        const int frame = f.slot("Frame1");
        QVERIFY(!f.model.enabled(frame));  // the page design's state until the date is edited
        QVERIFY(f.model.checked(f.slot("Coor_Type", 0)));
        // Typing any text first opens the frame, so each row starts from an open frame rather than
        // the design's disabled one.
        f.type("KnData", 4, "x");
        QVERIFY(f.model.enabled(frame));
        if (startWithBeijing)
            f.model.setChecked(f.slot("Coor_Type", 1), true);
        // The flag is reset so that the final `changed()` check proves the date edit alone marked
        // the form.
        f.state.DocChanged[1] = false;
        f.type("KnData", 4, date);
        QCOMPARE(f.model.checked(f.slot("Coor_Type", 0)), xian);
        QCOMPARE(f.model.checked(f.slot("Coor_Type", 1)), !xian);
        QCOMPARE(f.model.enabled(frame), frameEnabled);
        QVERIFY(f.changed());
    }

    void emptiedFillDateFreesTheChoice()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.type("KnData", 4, "2009/7/2");
        QVERIFY(!f.model.enabled(f.slot("Frame1")));
        // Emptying the date reopens the frame but does not undo the system choice made by the
        // earlier date.
        f.type("KnData", 4, "");
        QVERIFY(f.model.enabled(f.slot("Frame1")));
        QVERIFY(f.model.checked(f.slot("Coor_Type", 0)));
    }

    void unitNatureRule_data()
    {
        QTest::addColumn<int>("nature");
        QTest::addColumn<bool>("economicEnabled");
        QTest::addColumn<int>("economicIndex");
        // Choosing the nature list's first entry disables the economic list and clears its choice
        // to -1. Any other entry, or no choice at all, leaves it enabled with the earlier choice.
        QTest::newRow("first entry") << 0 << false << -1;
        QTest::newRow("other entry") << 1 << true << 1;
        QTest::newRow("nothing") << -1 << true << 1;
    }
    void unitNatureRule()
    {
        QFETCH(int, nature);
        QFETCH(bool, economicEnabled);
        QFETCH(int, economicIndex);
        NewTabFixture f;
        f.ctl.Load();
        const int n = f.slot("Kn1COM", 5), e = f.slot("Kn1COM", 3);
        QCOMPARE(f.model.state(n).items, QStringList({"1. 国有单位", "2. 其他单位"}));
        QCOMPARE(f.model.state(e).items, QStringList({"10. 国有", "20. 集体"}));
        // The item data is the number in front of the entry's text, here 20 for "20. 集体".
        QCOMPARE(f.model.itemData(e, 1), 20);
        f.model.setListIndex(n, 0);  // disabled first, then the case
        f.model.setListIndex(n, 1);
        f.model.setListIndex(e, 1);
        // The row's nature is set last, after the economic choice, so the result shows whether the
        // rule cleared that choice.
        f.model.setListIndex(n, nature);
        QCOMPARE(f.model.enabled(e), economicEnabled);
        QCOMPARE(f.model.listIndex(e), economicIndex);
    }

    void namesMirroredToTheCheckPage()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.type("KnData", 0, "某某铁矿普查");
        f.type("KnData", 1, "某某公司");
        // The indices cross: cover box 0 goes to check-page label 1, and cover box 1 goes to label
        // 0.
        QCOMPARE(f.text("Kn5LAB", 1), QStringLiteral("某某铁矿普查"));
        QCOMPARE(f.text("Kn5LAB", 0), QStringLiteral("某某公司"));
    }

    // The sketch repaint rewrites the disabled extreme boxes without marking the form changed; an
    // enabled box of the same page marks it.
    void extremeBoxesDoNotMark()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.ctl.showExtremes("110°00'00\"", "111°00'00\"", "30°00'00\"", "31°00'00\"");
        // The second argument lands in box 3 of the second page.
        QCOMPARE(f.text("Kn2TxT", 3), QStringLiteral("111°00'00\""));
        QVERIFY(!f.changed());
        f.type("Kn2TxT", 6, "备注");
        QVERIFY(f.changed());
    }

    void changesMark_data()
    {
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        // Each row is a control on a different page. Any text set there must mark the form changed
        // and turn on the `SAVE` button and the `SAVETXT` and `SAVEXML` commands.
        QTest::newRow("cover") << "KnData" << 2;
        QTest::newRow("first page") << "Kn1TxT" << 13;
        QTest::newRow("block count") << "Kn1TxT" << 24;
        QTest::newRow("check page") << "Kn5TxT" << 0;
        QTest::newRow("mineral") << "Kn1COM" << 0;
        QTest::newRow("region") << "Kn1TxT" << 27;
    }
    void changesMark()
    {
        QFETCH(QString, array);
        QFETCH(int, index);
        NewTabFixture f;
        f.ctl.Load();
        f.rec.calls.clear();
        f.model.setText(f.model.slot(array, index), "123");
        QVERIFY(f.changed());
        QCOMPARE(f.rec.buttons.value("SAVE"), true);
        QCOMPARE(f.rec.commands.value("SAVETXT"), true);
        QCOMPARE(f.rec.commands.value("SAVEXML"), true);
    }

    void coordinateSystemClickMarks()
    {
        NewTabFixture f;
        f.ctl.Load();
        // The two coordinate options act as a group: checking option 1 unchecks option 0 and marks
        // the form.
        f.model.setChecked(f.slot("Coor_Type", 1), true);
        QVERIFY(f.changed());
        QVERIFY(!f.model.checked(f.slot("Coor_Type", 0)));
    }

    void gridChangeMarks()
    {
        NewTabFixture f;
        f.ctl.Load();
        QVERIFY(f.model.grid());
        // Replacing the grid's data rows marks the form like a typed edit.
        f.model.grid()->setDataRows({{QStringLiteral("110.0000"), QStringLiteral("30.0000")}});
        QVERIFY(f.changed());
    }

    void gradientBands_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<int>("thickness");
        // The expected thicknesses match one eightieth of the extent plus one, rounded. Stacked
        // bands use the height: 8000 gives 101, and 9000 gives 113.5, which rounds to 114.
        // Side-by-side bands use the width: 8250 gives 104.125, so 104.
        QTest::newRow("stacked 8000") << 8250 << 8000 << true << 101;
        QTest::newRow("cover page") << 8250 << 9000 << true << 114;  // 113.5 rounds to even
        QTest::newRow("side by side") << 8250 << 9000 << false << 104;
    }
    void gradientBands()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, stacked);
        QFETCH(int, thickness);
        // Each band steps every channel by (end − start) / 79. Red falls by 55/79 ≈ 0.696 per
        // band: band 0 is 254.3 → 254, band 78 reaches 200, and band 79 overshoots to 199.3 → 199.
        const auto bands = GradientBands(QSizeF(width, height), 255, 255, 255, 200, 240, 255, stacked);
        QCOMPARE(bands.size(), 80);
        const QRectF last = bands[79].rect;
        if (stacked) {
            QCOMPARE(bands[0].rect.top(), 0);
            QCOMPARE(bands[0].rect.bottom(), thickness);
            QCOMPARE(last.bottom(), 80 * thickness);
            QCOMPARE(last.right(), width);
        } else {
            QCOMPARE(last.right(), 80 * thickness);
            QCOMPARE(last.bottom(), height);
        }
        // One step past the start in band 1, the end colour in band 79, one step beyond in band 80.
        QCOMPARE(bands[0].color, QColor(254, 255, 255));
        QCOMPARE(bands[78].color, QColor(200, 240, 255));
        QCOMPARE(bands[79].color, QColor(199, 240, 255));
    }

    void fieldKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<int>("move");
        QTest::addColumn<bool>("swallow");
        // In a single-line box, Up moves -1 and Down +1. Both Enter keys move +1 and are
        // swallowed, and Esc is swallowed without moving. A multi-line box keeps arrows and Enter
        // for its own editing, and only Esc is swallowed.
        QTest::newRow("up single") << int(Qt::Key_Up) << false << -1 << false;
        QTest::newRow("down single") << int(Qt::Key_Down) << false << 1 << false;
        QTest::newRow("enter single") << int(Qt::Key_Return) << false << 1 << true;
        QTest::newRow("keypad enter single") << int(Qt::Key_Enter) << false << 1 << true;
        QTest::newRow("esc single") << int(Qt::Key_Escape) << false << 0 << true;
        QTest::newRow("up multi") << int(Qt::Key_Up) << true << 0 << false;
        QTest::newRow("enter multi") << int(Qt::Key_Return) << true << 0 << false;
        QTest::newRow("esc multi") << int(Qt::Key_Escape) << true << 0 << true;
        QTest::newRow("letter") << int(Qt::Key_A) << false << 0 << false;
    }
    void fieldKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, multiLine);
        QFETCH(int, move);
        QFETCH(bool, swallow);
        const forms::FieldKeyAction a = forms::fieldKeyAction(key, multiLine);
        QCOMPARE(a.move, move);
        QCOMPARE(a.swallow, swallow);
    }
};

// Runs every private slot without creating an application object. Command-line arguments select
// the slots and data rows as usual in Qt Test.
QTEST_APPLESS_MAIN(TestDerivedValues)
#include "tst_derived_values.moc"
