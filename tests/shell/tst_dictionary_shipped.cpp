// The dictionary database the build lays out in the program folder: it loads, and it holds every
// list the forms offer.
#include "shell/Dictionary.h"

#include <QSet>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestShippedDictionary : public QObject {
    Q_OBJECT

private:
    // One state shared by all slots: initTestCase loads it once and the later tests only read it.
    AppState state;

private slots:
    void initTestCase()
    {
        // The program folder comes from a macro set at build time.
        state.programFolder = QStringLiteral(VELMORA_PROGRAM_FOLDER);
        QVERIFY2(OpenDictionary(state), "the program folder's dictionary does not load");
    }

    // Rows are named after category titles; each names one entry that the category's list must
    // offer.
    void categoryPresent_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("entry");  // one entry the list must offer
        QTest::newRow("经济类型") << 1 << u"1. 国有"_s;
        QTest::newRow("勘查阶段") << 2 << u"2. 详查"_s;
        QTest::newRow("项目性质") << 3 << u"1. 计划项目"_s;
        QTest::newRow("勘查资金来源") << 6 << u"1. 国家投资"_s;
        QTest::newRow("工作类别") << 9 << u"1. 区域地质调查"_s;
        QTest::newRow("变更类型") << 11 << u"2. 扩大或缩小勘查区范围"_s;
        QTest::newRow("注销类型") << 12 << u"1. 完成"_s;
        QTest::newRow("探矿权价款缴纳方式") << 13 << u"1. 一次性缴纳"_s;
        QTest::newRow("探矿权取得方式") << 16 << u"1. 申请在先"_s;
        QTest::newRow("单位性质") << 18 << u"1. 事业单位"_s;
    }
    void categoryPresent()
    {
        QFETCH(int, category);
        QFETCH(QString, entry);
        const CodeList list = FillCodeList(state, qint16(category));
        QVERIFY(list.items.contains(entry));
        // codes ascending and unique within the list
        for (int i = 1; i < list.codes.size(); ++i)
            QVERIFY(list.codes[i - 1] < list.codes[i]);
    }

    void regions()
    {
        QCOMPARE(GetRegionFullName(state, u"110101"_s), u"北京市市辖区东城区"_s);
        QCOMPARE(GetRegionFullName(state, u"110000"_s), u"北京市"_s);
        QCOMPARE(GetRegionFullName(state, u"130200"_s), u"河北省唐山市"_s);
        QCOMPARE(GetRegionName(state, u"100000"_s), u"全国"_s);
        // Over 300 rows, and no more than MaxRegionCodes, since a larger table fails to load.
        QVERIFY(state.RegionCodes.size() > 300 && state.RegionCodes.size() <= MaxRegionCodes);
        QCOMPARE(state.RegionCodes.first().Code, 100000);
        for (const auto& r : state.RegionCodes) {
            // Every loaded region is a mainland province or prefecture: below 700000 and ending in
            // 00.
            QVERIFY(r.Code < 700000 && r.Code % 100 == 0);
            QVERIFY(!r.Name.isEmpty());
        }
        bool ok = false;
        // Prefecture 1101 must list at least 16 counties, starting at 110101.
        const QVector<RegionRow> counties = QueryCounties(state, u"1101"_s, &ok);
        QVERIFY(ok);
        QVERIFY(counties.size() >= 16);
        QCOMPARE(counties.first().code, 110101);
    }

    void minerals()
    {
        // Exactly four mineral classes; every mineral must belong to one of them and carry a
        // unique code and a name.
        QCOMPARE(state.MineralClasses.size(), 4);
        QSet<qint32> classes;
        for (const auto& c : state.MineralClasses)
            classes.insert(c.Code);
        QVERIFY(!state.MineralCodes.isEmpty() && state.MineralCodes.size() <= MaxMineralCodes);
        QSet<qint32> codes;
        for (const auto& m : state.MineralCodes) {
            // The mineral's name is printed on failure to show which row broke the rule.
            QVERIFY2(classes.contains(m.ClassCode), qPrintable(m.Name));
            QVERIFY2(!codes.contains(m.Code), qPrintable(m.Name));
            QVERIFY(!m.Name.isEmpty());
            codes.insert(m.Code);
        }
    }
};

QTEST_GUILESS_MAIN(TestShippedDictionary)
#include "tst_dictionary_shipped.moc"
