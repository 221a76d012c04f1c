// The block counts on the first page of a form (the boxes of its rules): written by the 区块计算
// button, emptied whenever the button counts nothing for the grid as it stands (a fault in the grid,
// the missing end marker declined, an area beyond the calculation), so that no count of an earlier
// area is saved beside a new one.
#include "FormFixture.h"

#include "area/AreaGrid.h"
#include "area/CalaBlock.h"
#include "area/CalcM.h"
#include "forms/BlockCountBoxes.h"

#include <QTest>

using Rows = QVector<std::array<QString, 2>>;
Q_DECLARE_METATYPE(Rows)

class TestBlockCountBoxes : public QObject {
    Q_OBJECT
private slots:
    void calculatedThenNothingCounted_data();
    void calculatedThenNothingCounted();
};

void TestBlockCountBoxes::calculatedThenNothingCounted_data()
{
    QTest::addColumn<Rows>("next");
    QTest::addColumn<bool>("declineEndMarker");
    QTest::addColumn<QString>("message");
    // Ten degrees from south to north is beyond the calculation.
    QTest::newRow("area beyond the calculation")
        << Rows{{"116.3", "40"}, {"116.4", "40"}, {"116.4", "50"}, {"116.3", "50"}, {"0", "0"}} << false
        << BlockRefusalMessage(BlockStatus::TooHigh);
    QTest::newRow("cell that is not a number")
        << Rows{{"116.3", "40.1"}, {"116.4", "40.1"}, {"116.4O", "40.2"}, {"0", "0"}} << false
        << QStringLiteral("第3行<坐标>列必须输入数据值...");
    QTest::newRow("latitude out of range")
        << Rows{{"116.3", "40.1"}, {"116.4", "40.1"}, {"116.4", "60"}, {"0", "0"}} << false
        << QStringLiteral("第3行<纬度坐标>列数据超范围...");
    QTest::newRow("no data row") << Rows{} << false << QStringLiteral("数据中无有效区域...");
    QTest::newRow("end marker declined")
        << Rows{{"116.3", "40.1"}, {"116.4", "40.1"}, {"116.4", "40.2"}} << true
        << QStringLiteral("最后一个区域没有结束标记，自动添加?");
}

void TestBlockCountBoxes::calculatedThenNothingCounted()
{
    QFETCH(Rows, next);
    QFETCH(bool, declineEndMarker);
    QFETCH(QString, message);
    NewTabFixture f;
    const FormRules& rules = NewTabRules();
    QCOMPARE(rules.blockCountBoxes.size(), 3);
    auto boxes = [&f, &rules] {
        QStringList texts;
        for (const ControlRef& box : rules.blockCountBoxes)
            texts << f.model.text(f.model.slot(box.array, box.index));
        return texts;
    };
    auto write = [&f, &rules](const std::optional<BlockCounts>& counts) { WriteBlockCountBoxes(f.model, rules, counts); };
    AreaGrid& grid = *f.model.grid();

    // 116°30′ to 116°31′15″ by 40°15′ to 40°16′: one basic block and a column of four small ones.
    grid.setDataRows({{"116.3000", "40.1500"}, {"116.3115", "40.1500"}, {"116.3115", "40.1600"}, {"116.3000", "40.1600"},
                      {"0", "0"}});
    QVERIFY(CalcM(grid, f.state, f.prompter, {}, write));
    QCOMPARE(boxes(), (QStringList{"1", "0", "4"}));

    // Another area that the button does not count: the counts of the area before are gone from the
    // page and from LastBlockCounts, and the grid is as it was.
    grid.setDataRows(next);
    f.prompter.asked.clear();
    if (declineEndMarker)
        f.prompter.answers.enqueue(core::MsgAnswer::No);
    QVERIFY(!CalcM(grid, f.state, f.prompter, {}, write));
    QCOMPARE(boxes(), (QStringList{"", "", ""}));
    QCOMPARE(f.state.LastBlockCounts.Basic + f.state.LastBlockCounts.Quarter + f.state.LastBlockCounts.Small, 0);
    QCOMPARE(grid.dataRows(), next);
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.lastText(), message);
}

QTEST_MAIN(TestBlockCountBoxes)
#include "tst_block_count_boxes.moc"
