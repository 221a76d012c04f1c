// The grid check before the block calculation, the missing-marker offer, and the 区块计算 button.
#include "AreaTestSupport.h"
#include "ScriptedPrompter.h"

#include "area/AreaGrid.h"
#include "area/AreaGridRules.h"
#include "area/AreaValidation.h"
#include "area/CalaBlock.h"
#include "area/CalcM.h"

#include <QTest>

using namespace areatest;

// Each test builds an AreaGrid from "longitude/latitude" row pairs, answers the validator's
// questions through a ScriptedPrompter, and counts calls to the mark callback to see whether the
// grid was changed.
class TestValidation : public QObject {
    Q_OBJECT
private slots:
    void faults_data();
    void faults();
    void missingMarker_data();
    void missingMarker();
    void calcM();
    void calcMRefusesTallArea();
};

void TestValidation::faults_data()
{
    QTest::addColumn<Rows>("grid");
    // Each row holds the first question the validator should ask; rows counted from 1 include the
    // end-marker rows, whose longitude is 0 or -1.
    QTest::addColumn<QString>("message");  // "" = passes without a question

    QTest::newRow("no data row") << Rows{} << "数据中无有效区域...";
    QTest::newRow("three corners and marker") << rows("116.3/40.1 116.4/40.1 116.4/40.2 0/0") << "";
    QTest::newRow("two corners") << rows("116.3/40.1 116.4/40.1 0/0") << "第3行以上区域拐点个数小于3...";
    // The -1 on row 5 closes a region that has no corners after the 0 on row 4, so the corner
    // count fault is reported at the second marker.
    QTest::newRow("two markers in a row")
        << rows("116.3/40.1 116.4/40.1 116.4/40.2 0/0 -1/0") << "第5行以上区域拐点个数小于3...";
    QTest::newRow("marker with blanks") << Rows{{"116.3", "40.1"}, {"116.4", "40.1"}, {"116.4", "40.2"}, {" -1 ", "0"}} << "";
    // A marker is recognised by its longitude alone: a latitude of 5 still passes, but an empty
    // latitude on a marker row is refused.
    QTest::newRow("marker latitude not 0") << rows("116.3/40.1 116.4/40.1 116.4/40.2 0/5") << "";
    QTest::newRow("marker latitude empty")
        << rows("116.3/40.1 116.4/40.1 116.4/40.2 0/") << "第4行<经纬度坐标>列中必须填写数值...";
    QTest::newRow("blank longitude") << Rows{{" ", "40.1"}} << "第1行<坐标>列必须输入数据值...";
    QTest::newRow("not a number") << rows("116.3/40.1 116.4/4o.1") << "第2行<坐标>列必须输入数据值...";
    // Only 0 and -1 end a region, so -2 is checked as a longitude and falls below the range.
    QTest::newRow("-2 is no marker") << rows("116.3/40.1 116.4/40.1 116.4/40.2 -2/0") << "第4行<经度坐标>列数据超范围...";
    // The bounds are inclusive: longitude 70 to 140, and latitude from just above 0 up to 55, as
    // the next five rows show from both sides.
    QTest::newRow("longitude 70 and 140 pass") << rows("70/40.1 140/40.1 140/40.2 0/0") << "";
    QTest::newRow("longitude 69.9999") << rows("69.9999/40.1") << "第1行<经度坐标>列数据超范围...";
    QTest::newRow("longitude 140.0001") << rows("116.3/40.1 140.0001/40.1") << "第2行<经度坐标>列数据超范围...";
    QTest::newRow("latitude 55 passes") << rows("116.3/55 116.4/55 116.4/40.2 0/0") << "";
    QTest::newRow("latitude 0") << rows("116.3/0") << "第1行<纬度坐标>列数据超范围...";
    QTest::newRow("latitude 55.0001") << rows("116.3/55.0001") << "第1行<纬度坐标>列数据超范围...";
    // Both values are out of range here, and the longitude is reported, so it is checked before
    // the latitude.
    QTest::newRow("longitude fault first") << rows("150/60") << "第1行<经度坐标>列数据超范围...";
    // A coordinate is a plain decimal number (CoordinateText.h): pasted or loaded exponents and digit
    // grouping are refused, while signs and a point at either end are plain numbers.
    QTest::newRow("exponent beyond the range") << rows("116.3e30/40.1") << "第1行<坐标>列必须输入数据值...";
    QTest::newRow("exponent standing for 116.30") << rows("116.3/40.1 1163e-1/40.15") << "第2行<坐标>列必须输入数据值...";
    QTest::newRow("exponent in a latitude") << rows("116.3/4015D-2") << "第1行<坐标>列必须输入数据值...";
    QTest::newRow("digit grouping") << rows("1,16.3/40.1") << "第1行<坐标>列必须输入数据值...";
    QTest::newRow("signs and bare points pass") << rows("+116.3/40.1 116./40.1 116.4/.5 0/0") << "";
    QTest::newRow("minute digits not checked") << rows("116.3/40.9999 116.4/40.1 116.4/40.2 0/0") << "";
}

void TestValidation::faults()
{
    QFETCH(Rows, grid);
    QFETCH(QString, message);
    AreaGrid g;
    g.setDataRows(grid);
    testing::ScriptedPrompter prompter;
    int marks = 0;
    // The mark callback must not fire in any of these rows, because a faulty or complete grid is
    // never edited.
    const bool ok = ValidateAreaGrid(g, prompter, [&marks] { ++marks; });
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(marks, 0);
    // Neither passing nor failing changes the row count: nothing is appended or removed.
    QCOMPARE(g.nValidRows(), int(grid.size()));
    if (message.isEmpty()) {
        QVERIFY(prompter.asked.isEmpty());
        return;
    }
    // A fault stops validation at its first question, so exactly one message is asked.
    QCOMPARE(prompter.asked.size(), 1);
    QCOMPARE(prompter.asked[0].text, message);
    QCOMPARE(prompter.asked[0].caption, QStringLiteral("错误"));
    QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Exclamation);
}

void TestValidation::missingMarker_data()
{
    QTest::addColumn<Rows>("grid");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("result");
    // The marker alternates with the one before it, and a grid with no earlier marker gets 0.
    QTest::addColumn<QString>("appended");  // longitude of the appended row, "" = none
    QTest::addColumn<QString>("fault");

    const Rows four = rows("116.3/40.1 116.4/40.1 116.4/40.2 116.3/40.2");
    QTest::newRow("yes") << four << true << true << "0" << "";
    QTest::newRow("no") << four << false << false << "" << "";
    QTest::newRow("after a 0 region the new marker is -1")
        << rows("116.3/40.1 116.4/40.1 116.4/40.2 0/0 116.31/40.11 116.32/40.11 116.32/40.12") << true << true << "-1" << "";
    QTest::newRow("after a -1 region the new marker is 0")
        << rows("116.3/40.1 116.4/40.1 116.4/40.2 -1/0 116.31/40.11 116.32/40.11 116.32/40.12") << true << true << "0" << "";
    QTest::newRow("two corners: appended, then refused")
        << rows("116.3/40.1 116.4/40.1") << true << false << "0" << "第3行以上区域拐点个数小于3...";
}

void TestValidation::missingMarker()
{
    QFETCH(Rows, grid);
    QFETCH(bool, yes);
    QFETCH(bool, result);
    QFETCH(QString, appended);
    QFETCH(QString, fault);
    AreaGrid g;
    g.setDataRows(grid);
    testing::ScriptedPrompter prompter;
    // Only one answer is queued, which is enough here because the marker question is asked at most
    // once.
    prompter.answers.enqueue(yes ? core::MsgAnswer::Yes : core::MsgAnswer::No);
    int marks = 0;
    QCOMPARE(ValidateAreaGrid(g, prompter, [&marks] { ++marks; }), result);
    QCOMPARE(prompter.asked[0].text, QStringLiteral("最后一个区域没有结束标记，自动添加?"));
    QCOMPARE(prompter.asked[0].caption, QStringLiteral("警告"));
    QCOMPARE(prompter.asked[0].buttons, core::MsgButtons::YesNo);
    if (appended.isEmpty()) {
        QCOMPARE(g.nValidRows(), int(grid.size()));
        QCOMPARE(marks, 0);
        QCOMPARE(prompter.asked.size(), 1);
        return;
    }
    // Rows count from 1, so the appended marker lands one past the last data row, and column 0
    // holds its own row number.
    const int row = int(grid.size()) + 1;
    QCOMPARE(g.nValidRows(), row);
    QCOMPARE(g.cell(row, 0), QString::number(row));
    QCOMPARE(g.cell(row, 1), appended);
    QCOMPARE(g.cell(row, 2), QStringLiteral("0"));
    QVERIFY(g.cell(row + 1, 0).isEmpty() && g.cell(row + 1, 1).isEmpty());  // the entry row follows
    // The mark callback fires once for the appended row, whether or not the grid is then refused.
    QCOMPARE(marks, 1);
    QCOMPARE(prompter.asked.size(), fault.isEmpty() ? 1 : 2);
    if (!fault.isEmpty())
        QCOMPARE(prompter.asked[1].text, fault);
}

void TestValidation::calcM()
{
    AreaGrid g;
    // This square of corners has no end marker, so the first queued answer (Yes) accepts the
    // appended marker, and the second (Ok) closes the completion message.
    g.setDataRows(rows("116.3015/40.1500 116.3115/40.1500 116.3115/40.1600 116.3015/40.1600"));
    AppState state;
    testing::ScriptedPrompter prompter;
    prompter.answers.enqueue(core::MsgAnswer::Yes);
    prompter.answers.enqueue(core::MsgAnswer::Ok);
    int marks = 0;
    QStringList order;
    const auto counts = CalcM(g, state, prompter, [&] { ++marks; order << "mark"; },
                              [&](const std::optional<BlockCounts>& c) {
                                  QVERIFY(c);
                                  // The number of questions asked so far is recorded with the
                                  // write, which shows that the counts are written after the
                                  // marker question and before the completion message.
                                  order << "write(" + QString::number(prompter.asked.size()) + ")";
                              });
    QVERIFY(counts);
    QCOMPARE(counts->Small, 8);
    QCOMPARE(counts->Quarter, 2);
    QCOMPARE(counts->Basic, 0);
    // CalcM keeps the counts in the shared state as well as returning them.
    QCOMPARE(state.LastBlockCounts.Small, 8);
    QCOMPARE(state.LastBlockCounts.Quarter, 2);
    QCOMPARE(marks, 1);
    QCOMPARE(order, (QStringList{"mark", "write(1)"}));  // the counts are written before the message
    QCOMPARE(prompter.asked.size(), 2);
    QCOMPARE(prompter.asked[1].text, QStringLiteral("完成区块计算。计算结果见申请表第一页..."));
    QCOMPARE(prompter.asked[1].caption, QStringLiteral("提示"));
    QCOMPARE(prompter.asked[1].icon, core::MsgIcon::Information);

    // A line of points has no blocks: zeros, and the same message.
    g.setDataRows(rows("116.3/40.1 116.3/40.2 116.3/40.3 0/0"));
    prompter.asked.clear();
    // This grid ends with its marker, so no question comes before the completion message; the mark
    // and write callbacks are passed empty.
    const auto zeros = CalcM(g, state, prompter, {}, {});
    QVERIFY(zeros);
    QCOMPARE(zeros->Basic + zeros->Quarter + zeros->Small, 0);
    QCOMPARE(state.LastBlockCounts.Small, 0);
    QCOMPARE(prompter.lastText(), QStringLiteral("完成区块计算。计算结果见申请表第一页..."));

    // A refused validation counts nothing, and the counts of the area before are dropped (the form
    // empties its boxes).
    state.LastBlockCounts = {1, 2, 3};
    // After reset the grid has no data rows, so validation refuses it; the write callback still
    // receives an empty value once, and the stored counts are zeroed.
    g.reset();
    int emptied = 0;
    QVERIFY(!CalcM(g, state, prompter, {}, [&](const std::optional<BlockCounts>& c) {
        QVERIFY(!c);
        ++emptied;
    }));
    QCOMPARE(emptied, 1);
    QCOMPARE(state.LastBlockCounts.Basic + state.LastBlockCounts.Quarter + state.LastBlockCounts.Small, 0);
}

void TestValidation::calcMRefusesTallArea()
{
    AreaGrid g;
    // The corners span ten degrees of latitude, which the block calculation refuses as too high,
    // even though the grid passes validation.
    g.setDataRows(rows("116.3/40 116.4/40 116.4/50 116.3/50 0/0"));
    AppState state;
    state.LastBlockCounts = {1, 2, 3};
    testing::ScriptedPrompter prompter;
    // The counts of an earlier area are emptied (the form's boxes) and cleared (LastBlockCounts)
    // before the refusal is shown.
    int written = 0;
    QVERIFY(!CalcM(g, state, prompter, {}, [&](const std::optional<BlockCounts>& c) {
        QVERIFY(!c);
        // The write with no counts comes before any message, so the form is empty by the time the
        // refusal is shown.
        QVERIFY(prompter.asked.isEmpty());
        ++written;
    }));
    QCOMPARE(written, 1);
    QCOMPARE(state.LastBlockCounts.Basic + state.LastBlockCounts.Quarter + state.LastBlockCounts.Small, 0);
    QCOMPARE(prompter.asked.size(), 1);
    // The refusal text is compared with BlockRefusalMessage, so the test and the calculation share
    // one source for the wording.
    QCOMPARE(prompter.asked[0].text, BlockRefusalMessage(BlockStatus::TooHigh));
    QCOMPARE(prompter.asked[0].caption, QStringLiteral("错误"));
}

// The tests run without a GUI application, since the prompter is scripted and no window is shown.
QTEST_GUILESS_MAIN(TestValidation)
#include "tst_validation.moc"
