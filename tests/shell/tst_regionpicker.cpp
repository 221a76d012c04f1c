// The region picker: the tree built from the region dictionary, counties loaded once when their
// prefecture opens, the codes the nodes give, OK with and without a choice, and the placement.
#include "DictionaryFixture.h"
#include "ScriptedPrompter.h"
#include "shell/AppState.h"
#include "shell/Dictionary.h"
#include "shell/RegionTree.h"
#include "shell/views/RegionPicker.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using testing::DictionaryFixture;
using testing::ScriptedPrompter;

namespace {

// Builds dictionary rows from code and name pairs; the first field is always 0.
QVector<MineralCodeRec> regions(std::initializer_list<std::pair<int, const char16_t*>> rows)
{
    QVector<MineralCodeRec> result;
    for (const auto& [code, name] : rows)
        result.append({0, code, QString::fromUtf16(name)});
    return result;
}

// Writes one line per node as "parent>key:text", in build order, so a tree can be compared as a
// list; the root shows an empty parent.
QStringList describe(const QVector<RegionNode>& nodes)
{
    QStringList out;
    for (const RegionNode& n : nodes)
        out << n.parentKey + QLatin1Char('>') + n.key + QLatin1Char(':') + n.text;
    return out;
}

}  // namespace

class TestRegionPicker : public QObject {
    Q_OBJECT

private slots:
    void treeFromDictionary();
    void countiesLoadedOnce();
    void nodeClickCodes_data();
    void nodeClickCodes();
    void pickerOnFixtureDictionary();
    void okWithoutChoiceKeepsWindowOpen();
    void placement_data();
    void placement();
};

void TestRegionPicker::treeFromDictionary()
{
    RegionTree tree;
    // Keys are built from the codes: "A" plus the two province digits, and "B" plus the four
    // prefecture digits; each prefecture gets a child reading NULL so it can be expanded before
    // its counties are read.
    tree.Init(regions({{100000, u"全国"},
                       {110000, u"北京市"},
                       {110100, u"市辖区"},
                       {110101, u"东城区"},  // counties are not in the in-memory dictionary's tree
                       {130200, u"唐山市"},  // province 130000 missing: skipped with its placeholder
                       {200000, u"二十"},
                       {200100, u"二十一"},
                       {300000, u"三十"},
                       {320000, u"江苏省"},
                       {320100, u"南京市"},
                       {320100, u"南京市重复"},
                       {0, u""}}));
    // These rows make no node: the county, the prefecture whose province is absent, 200000,
    // 200100, 300000, the second 320100 row (its name is dropped) and the empty row.
    QCOMPARE(describe(tree.nodes()), (QStringList{">root:岳衡署", "root>A11:北京市", "A11>B1101:市辖区", "B1101>C2:NULL",
                                                  "root>A32:江苏省", "A32>B3201:南京市", "B3201>C9:NULL"}));
    // A dictionary without the country row cannot hang provinces anywhere.
    RegionTree headless;
    headless.Init(regions({{110000, u"北京市"}, {110100, u"市辖区"}}));
    QVERIFY(headless.nodes().isEmpty());
}

void TestRegionPicker::countiesLoadedOnce()
{
    QStringList queried;
    RegionLookups lookups;
    // Records every prefix asked for; only 1101 has counties.
    lookups.counties = [&](const QString& prefix) {
        queried << prefix;
        if (prefix == QLatin1String("1101"))
            return regions({{110101, u"东城区"}, {110102, u"西城区"}});
        return QVector<MineralCodeRec>();
    };
    RegionTree tree(lookups);
    // 110200 gives prefecture B1102, whose lookup returns nothing.
    tree.Init(regions({{100000, u"全国"}, {110000, u"北京市"}, {110100, u"市辖区"}, {110200, u"县"}}));

    // expand returns true only when a node's children were read during that call; the root and the
    // provinces have nothing to load.
    QVERIFY(!tree.expand(QStringLiteral("root")));
    QVERIFY(!tree.expand(QStringLiteral("A11")));
    QVERIFY(queried.isEmpty());

    // The prefix is the four digits after "B", and a second expand of the same node reads nothing.
    QVERIFY(tree.expand(QStringLiteral("B1101")));
    QVERIFY(!tree.expand(QStringLiteral("B1101")));
    QCOMPARE(queried, QStringList{QStringLiteral("1101")});
    // The NULL placeholder is replaced by the counties, each keyed "C" plus its full six-digit
    // code.
    QCOMPARE(describe(tree.children(QStringLiteral("B1101"))),
             (QStringList{"B1101>C110101:东城区", "B1101>C110102:西城区"}));

    // An empty answer still counts as loaded: the placeholder is gone, no children remain, and the
    // prefix is not asked for again.
    QVERIFY(tree.expand(QStringLiteral("B1102")));
    QVERIFY(tree.children(QStringLiteral("B1102")).isEmpty());
    QVERIFY(!tree.expand(QStringLiteral("B1102")));
    QCOMPARE(queried, (QStringList{"1101", "1102"}));
}

void TestRegionPicker::nodeClickCodes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The code is the key's digits padded with zeros to six places, so A11 gives 110000 and B1101
    // gives 110100; the text is the code, a blank, then fullName of the code.
    QTest::newRow("province") << "A11" << "110000 full(110000)";
    QTest::newRow("prefecture") << "B1101" << "110100 full(110100)";
    QTest::newRow("county") << "C110102" << "110102 full(110102)";
    // The root carries no code, so its text is empty.
    QTest::newRow("root gives nothing") << "root" << "";
}

void TestRegionPicker::nodeClickCodes()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    RegionLookups lookups;
    lookups.fullName = [](const QString& code) { return QStringLiteral("full(%1)").arg(code); };
    // Init is never called, so the text comes from the key alone.
    RegionTree tree(lookups);
    QCOMPARE(tree.nodeClickText(key), text);
}

void TestRegionPicker::pickerOnFixtureDictionary()
{
    QTemporaryDir dir;
    DictionaryFixture fx(dir.path());
    // Codes 200000 and 300100 are in the file dictionary, yet the checks below show they get no
    // province or prefecture node.
    QVERIFY(fx.exec(QStringLiteral("INSERT INTO \"行政区代码\" VALUES (200000, '二十'), (300100, '三零')")).isEmpty());
    AppState state;
    QVERIFY(OpenDictionary(state, fx.path()));
    ScriptedPrompter prompter;
    RegionPicker picker(state, prompter);
    picker.show();

    QCOMPARE(picker.windowTitle(), QStringLiteral("所在行政区选择"));
    QCOMPARE(picker.tree()->topLevelItemCount(), 1);
    QCOMPARE(picker.tree()->topLevelItem(0)->text(0), QStringLiteral("岳衡署"));
    QVERIFY(!picker.item(QStringLiteral("A20")));
    QVERIFY(!picker.item(QStringLiteral("B3001")));
    QVERIFY(picker.item(QStringLiteral("A13")));
    // The code field is read-only; only NodeClick fills it.
    QVERIFY(!picker.text()->isEnabled());

    QTreeWidgetItem* tangshan = picker.item(QStringLiteral("B1302"));
    QVERIFY(tangshan);
    // Before expansion Tangshan holds only the NULL placeholder.
    QCOMPARE(tangshan->childCount(), 1);
    QCOMPARE(tangshan->child(0)->text(0), QStringLiteral("NULL"));
    // Expanding through the widget loads the counties from the fixture dictionary, and they
    // replace the placeholder.
    tangshan->setExpanded(true);
    QCOMPARE(tangshan->childCount(), 2);
    // Node keys are kept in Qt::UserRole of column 0.
    QCOMPARE(tangshan->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("C130202"));
    QCOMPARE(tangshan->child(1)->data(0, Qt::UserRole).toString(), QStringLiteral("C130203"));

    picker.NodeClick(tangshan->child(1));
    QCOMPARE(picker.text()->text(), QStringLiteral("130203 河北省唐山市路北区"));
    picker.NodeClick(picker.item(QStringLiteral("A11")));
    QCOMPARE(picker.text()->text(), QStringLiteral("110000 北京市"));
    // Clicking the root leaves the previous choice in the field.
    picker.NodeClick(picker.item(QStringLiteral("root")));
    QCOMPARE(picker.text()->text(), QStringLiteral("110000 北京市"));

    // OK stores only the code, the part before the blank, and sets PickerResult to 1.
    picker.okButton()->click();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(state.PickedRegionCode, QStringLiteral("110000"));
    QCOMPARE(state.PickerResult, 1);
    QVERIFY(prompter.asked.isEmpty());
}

void TestRegionPicker::okWithoutChoiceKeepsWindowOpen()
{
    AppState state;
    ScriptedPrompter prompter;
    RegionLookups none;
    none.fullName = [](const QString&) { return QString(); };
    // A picker with no dictionary behind it: nullptr, and lookups whose full names are all empty.
    RegionPicker picker(state, prompter, nullptr, none);
    picker.show();
    // Clicking OK with an empty field shows a warning and leaves the window open.
    picker.okButton()->click();
    QCOMPARE(prompter.lastText(), QStringLiteral("请选择所在行政区信息或退出..."));
    QCOMPARE(prompter.asked.first().caption, QStringLiteral("提示"));
    QCOMPARE(prompter.asked.first().icon, core::MsgIcon::Critical);
    QVERIFY(picker.isVisible());
    QCOMPARE(state.PickerResult, 0);
    QVERIFY(state.PickedRegionCode.isEmpty());
    // Cancelling keeps PickerResult at 0.
    picker.reject();
    QCOMPARE(state.PickerResult, 0);
}

void TestRegionPicker::placement_data()
{
    QTest::addColumn<double>("dpi");  // the screen's logical DPI, the same for the form and the picker
    QTest::addColumn<int>("top");     // twips
    QTest::addColumn<int>("right");   // twips
    QTest::addColumn<QRect>("expected");
    const QSize size(289, 289);
    // At 96 dpi, 15 twips make a pixel, so top 1500 is y 100 and right 9000 is x 600; the picker
    // is 289 pixels wide and ends at that x, so its left edge is 311.
    QTest::newRow("at the anchor") << 96.0 << 1500 << 9000 << QRect(QPoint(600 - 289, 100), size);
    // 20000 twips is x 1333, past the 1024-pixel screen, so the right edge is pulled back to 1023
    // and the left edge becomes 1023 - 288 = 735.
    QTest::newRow("off the right edge") << 96.0 << 1500 << 20000 << QRect(QPoint(1023 - 288, 100), size);
    // Top 11000 is y 733, which would put the bottom past 767, so the top becomes 767 - 288 = 479.
    QTest::newRow("off the bottom") << 96.0 << 11000 << 9000 << QRect(QPoint(600 - 289, 767 - 288), size);
    // x 100 - 289 would be negative, so the left edge is held at 0; top 0 gives y 0.
    QTest::newRow("off the left edge") << 96.0 << 0 << 1500 << QRect(QPoint(0, 0), size);
    // At 144 dpi a twip is a tenth of a pixel: the button's corner (900, 150) came as (9000, 1500).
    QTest::newRow("at the anchor, 144 dpi") << 144.0 << 1500 << 9000 << QRect(QPoint(900 - 289, 150), size);
    // At 120 dpi, 12 twips make a pixel, so 9000 is 750 and 1500 is 125.
    QTest::newRow("at the anchor, 120 dpi") << 120.0 << 1500 << 9000 << QRect(QPoint(750 - 289, 125), size);
}

void TestRegionPicker::placement()
{
    QFETCH(double, dpi);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(QRect, expected);
    // The screen rectangle is 1024 by 768 at the origin; TwipScale turns the dpi into the
    // conversion that the placement uses.
    QCOMPARE(RegionPicker::placement(QSize(289, 289), top, right, QRect(0, 0, 1024, 768), TwipScale(dpi)), expected);
}

QTEST_MAIN(TestRegionPicker)
#include "tst_regionpicker.moc"
