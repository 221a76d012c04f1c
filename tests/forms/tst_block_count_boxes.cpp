// The block counts on the first page of a form (the boxes of its rules): written by the 区块计算
// button, emptied when the area is refused, so that no count of an earlier area is saved beside a
// new one.
#include "FormFixture.h"

#include "area/AreaGrid.h"
#include "area/CalaBlock.h"
#include "area/CalcM.h"
#include "forms/BlockCountBoxes.h"

#include <QTest>

class TestBlockCountBoxes : public QObject {
    Q_OBJECT
private slots:
    void calculatedThenRefused();
};

void TestBlockCountBoxes::calculatedThenRefused()
{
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

    // Ten degrees from south to north is beyond the calculation: refused, and the counts of the
    // area before are gone from the page.
    grid.setDataRows({{"116.3", "40"}, {"116.4", "40"}, {"116.4", "50"}, {"116.3", "50"}, {"0", "0"}});
    f.prompter.asked.clear();
    QVERIFY(!CalcM(grid, f.state, f.prompter, {}, write));
    QCOMPARE(boxes(), (QStringList{"", "", ""}));
    QCOMPARE(f.prompter.lastText(), BlockRefusalMessage(BlockStatus::TooHigh));
}

QTEST_MAIN(TestBlockCountBoxes)
#include "tst_block_count_boxes.moc"
