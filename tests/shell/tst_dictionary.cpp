// The code dictionaries on small fixture databases: loading with its caps, null and trim rules and
// failures, the code lists, and the region look-ups.
#include "DictionaryFixture.h"
#include "TestFiles.h"
#include "shell/Dictionary.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using testing::DictionaryFixture;

class TestDictionary : public QObject {
    Q_OBJECT

private:
    // Flattens rows to "code:name" strings so a whole list compares in one QCOMPARE with readable
    // output on failure.
    static QStringList names(const QVector<MineralCodeRec>& rows)
    {
        QStringList out;
        for (const auto& r : rows)
            out << QString::number(r.Code) + u':' + r.Name;
        return out;
    }

private slots:
    // Opens the fixture and checks each of the four in-memory lists for row count, order, and
    // whether names are trimmed.
    void loadsFourDictionaries()
    {
        QTemporaryDir dir;
        DictionaryFixture fx(dir.path());
        AppState state;
        QVERIFY(OpenDictionary(state, fx.path()));
        QVERIFY(state.DictConnection && state.DictConnection->isOpen());

        // minerals sorted by class and code, names trimmed of blanks
        QCOMPARE(state.MineralCodes.size(), 3);
        QCOMPARE(state.MineralCodes[0].ClassCode, 1);
        QCOMPARE(state.MineralCodes[0].Code, 1001);
        QCOMPARE(state.MineralCodes[0].Name, u"煤"_s);
        QCOMPARE(state.MineralCodes[2].Code, 2001);

        // classes sorted by code, names kept as stored (trailing blanks too)
        QCOMPARE(state.MineralClasses.size(), 2);
        QCOMPARE(state.MineralClasses[0].Code, 1);
        QCOMPARE(state.MineralClasses[1].Name, u"金属矿产  "_s);

        // general codes sorted by category and code, names trimmed
        QCOMPARE(state.GeneralCodes.size(), 7);
        QCOMPARE(state.GeneralCodes[0].Category, qint16(1));
        QCOMPARE(state.GeneralCodes[0].Code, 0);
        QCOMPARE(state.GeneralCodes[4].Name, u"详查"_s);

        // regions: provinces and prefectures of the mainland only, in code order, names trimmed
        QCOMPARE(names(state.RegionCodes),
                 (QStringList{u"100000:全国"_s, u"110000:北京市"_s, u"110100:市辖区"_s, u"120000:天津市"_s,
                              u"120100:市辖区"_s, u"130000:河北省"_s, u"130200:唐山市"_s}));
        // Every region row is loaded with ClassCode 0.
        for (const auto& r : state.RegionCodes)
            QCOMPARE(r.ClassCode, 0);
    }

    // Each row spoils the fixture with one statement that must make the whole load fail: a missing
    // table or column, an empty table, no mainland province, or a value that is null, not a
    // number, or too wide for its field.
    void failures_data()
    {
        QTest::addColumn<QString>("sql");  // statement applied to the fixture; "" = none
        QTest::newRow("no mineral table") << u"DROP TABLE \"矿产代码词表\""_s;
        QTest::newRow("no class table") << u"DROP TABLE \"矿类词表\""_s;
        QTest::newRow("no general table") << u"DROP TABLE \"综合词表\""_s;
        QTest::newRow("no region table") << u"DROP TABLE \"行政区代码\""_s;
        QTest::newRow("region table without its name column")
            << u"ALTER TABLE \"行政区代码\" RENAME COLUMN \"名称\" TO \"x\""_s;
        QTest::newRow("mineral table without its name column")
            << u"ALTER TABLE \"矿产代码词表\" RENAME COLUMN \"矿产名称\" TO \"x\""_s;
        QTest::newRow("general table without its category column")
            << u"ALTER TABLE \"综合词表\" RENAME COLUMN \"类别\" TO \"x\""_s;
        QTest::newRow("minerals empty") << u"DELETE FROM \"矿产代码词表\""_s;
        QTest::newRow("classes empty") << u"DELETE FROM \"矿类词表\""_s;
        QTest::newRow("general codes empty") << u"DELETE FROM \"综合词表\""_s;
        // Removing every code below 700000 leaves only codes outside the mainland range, so no
        // province remains to load.
        QTest::newRow("no mainland province") << u"DELETE FROM \"行政区代码\" WHERE \"代码\" < 700000"_s;
        QTest::newRow("null mineral class") << u"INSERT INTO \"矿产代码词表\" VALUES (NULL, 1003, 'x')"_s;
        QTest::newRow("text mineral code") << u"INSERT INTO \"矿产代码词表\" VALUES (1, 'abc', 'x')"_s;
        // 4294967296 is 2^32, one more than the largest unsigned 32-bit value.
        QTest::newRow("mineral code beyond 32 bits")
            << u"INSERT INTO \"矿产代码词表\" VALUES (1, 4294967296, 'x')"_s;
        QTest::newRow("null class code") << u"INSERT INTO \"矿类词表\" VALUES (NULL, 'x')"_s;
        QTest::newRow("null class name") << u"INSERT INTO \"矿类词表\" VALUES (3, NULL)"_s;
        // 40000 is above 32767, the qint16 maximum.
        QTest::newRow("category beyond 16 bits") << u"INSERT INTO \"综合词表\" VALUES (40000, 1, 'x')"_s;
        QTest::newRow("null region name") << u"INSERT INTO \"行政区代码\" VALUES (140000, NULL)"_s;
    }
    void failures()
    {
        QFETCH(QString, sql);
        QTemporaryDir dir;
        DictionaryFixture fx(dir.path());
        // exec answers an empty string when the statement ran without error.
        QCOMPARE(fx.exec(sql), QString());
        AppState state;
        // Seeds an earlier entry so the test can see that a failed load keeps existing lists
        // rather than clearing them.
        state.GeneralCodes.append({9, 9, u"earlier"_s});
        QVERIFY(!OpenDictionary(state, fx.path()));
        QVERIFY(!state.DictConnection);
        QCOMPARE(state.GeneralCodes.size(), 1);  // a failed load changes nothing
        QVERIFY(state.MineralCodes.isEmpty());
        QVERIFY(state.RegionCodes.isEmpty());
    }

    // Files that cannot be opened as a dictionary: absent, zero bytes, another format's header,
    // and the 16-byte SQLite header padded to 100 bytes, too short to be a readable database.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content");  // null = no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        // The explicit length 40 keeps the bytes after the embedded NULs, which would end a C
        // string.
        QTest::newRow("not a database") << QByteArray("Standard Jet DB\0\0\0garbage garbage garbage", 40);
        QByteArray header("SQLite format 3\0", 16);
        QTest::newRow("truncated database") << header + QByteArray(84, '\x01');
    }
    void badFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        // The file goes at DICT/系统词典.db under programFolder, which is where this test expects the
        // one-argument OpenDictionary to look.
        const QString path = dir.filePath(u"DICT/系统词典.db"_s);
        QDir(dir.path()).mkpath(u"DICT"_s);
        // In the missing case only the DICT folder exists, with no file inside.
        if (!content.isNull())
            QVERIFY(testing::writeFile(path, content));
        AppState state;
        state.programFolder = dir.path();
        QVERIFY(!OpenDictionary(state));
        QVERIFY(!state.DictConnection);
        // opening never creates or changes the file
        QCOMPARE(QFileInfo::exists(path), !content.isNull());
        if (!content.isNull())
            QCOMPARE(testing::readFile(path, "<unreadable>"), content);
    }

    // Nulls tolerated: 矿产名称 of the minerals, and 类别, 代码, 名称 of the general codes.
    void toleratedNulls()
    {
        QTemporaryDir dir;
        DictionaryFixture fx(dir.path());
        QCOMPARE(fx.exec(u"INSERT INTO \"矿产代码词表\" VALUES (3, 3001, NULL)"_s), QString());
        QCOMPARE(fx.exec(u"INSERT INTO \"综合词表\" VALUES (NULL, NULL, NULL)"_s), QString());
        AppState state;
        QVERIFY(OpenDictionary(state, fx.path()));
        // The NULL-named mineral has class 3, above the fixture's classes 1 and 2, so it sorts
        // last.
        QCOMPARE(state.MineralCodes.last().Code, 3001);
        QCOMPARE(state.MineralCodes.last().Name, QString());
        // NULL sorts first: category 0, code 0, empty name
        QCOMPARE(state.GeneralCodes.first().Category, qint16(0));
        QCOMPARE(state.GeneralCodes.first().Code, 0);
        QCOMPARE(state.GeneralCodes.first().Name, QString());
    }

    // Rows are added to an emptied table: the three code tables keep only their first 500 or 100
    // rows, while the region table is all or nothing, loading 5001 rows and refusing 5002.
    void rowCaps_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");       // rows added to the table
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("kept");       // rows of the dictionary after the load
        QTest::newRow("501 minerals") << u"矿产代码词表"_s << 501 << true << 500;
        QTest::newRow("101 classes") << u"矿类词表"_s << 101 << true << 100;
        QTest::newRow("501 general codes") << u"综合词表"_s << 501 << true << 500;
        QTest::newRow("5001 regions") << u"行政区代码"_s << 5001 << true << 5001;
        QTest::newRow("5002 regions") << u"行政区代码"_s << 5002 << false << 0;
    }
    void rowCaps()
    {
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(bool, loads);
        QFETCH(int, kept);
        QTemporaryDir dir;
        DictionaryFixture fx(dir.path());
        QCOMPARE(fx.exec(u"DELETE FROM \"%1\""_s.arg(table)), QString());
        QList<QVariantList> values;
        // Codes rise with i, so sorted order equals insertion order; region codes step by 100 from
        // 100000, so even i = 5001 gives 600100, below 700000 and ending in 00.
        for (int i = 0; i < rows; ++i) {
            if (table == u"矿产代码词表")
                values.append({1, 1000 + i, u"矿%1"_s.arg(i)});
            else if (table == u"矿类词表")
                values.append({i + 1, u"类%1"_s.arg(i)});
            else if (table == u"综合词表")
                values.append({1, i + 1, u"项%1"_s.arg(i)});
            else
                values.append({100000 + i * 100, u"区%1"_s.arg(i)});
        }
        // The mineral and general tables take three columns, the class and region tables two.
        const QString marks = values.first().size() == 3 ? u"?, ?, ?"_s : u"?, ?"_s;
        QCOMPARE(fx.execMany(u"INSERT INTO \"%1\" VALUES (%2)"_s.arg(table, marks), values), QString());
        AppState state;
        QCOMPARE(OpenDictionary(state, fx.path()), loads);
        // A refused load leaves nothing to count.
        if (!loads)
            return;
        int got = 0;
        if (table == u"矿产代码词表") {
            got = state.MineralCodes.size();
            QCOMPARE(state.MineralCodes.last().Code, 1000 + kept - 1);  // the first rows in order
        } else if (table == u"矿类词表") {
            got = state.MineralClasses.size();
        } else if (table == u"综合词表") {
            got = state.GeneralCodes.size();
            // General codes start at 1, so the last kept code equals the count kept: 500.
            QCOMPARE(state.GeneralCodes.last().Code, kept);
        } else {
            got = state.RegionCodes.size();
        }
        QCOMPARE(got, kept);
    }

    // Interleaved categories in the table still give complete lists; code 0 is never offered.
    void codeListsFromDatabase_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("economic type, code 0 skipped") << 1 << QStringList{u"1. 国有"_s, u"2. 集体"_s};
        QTest::newRow("stage, interleaved rows") << 2 << QStringList{u"1. 普查"_s, u"2. 详查"_s, u"3. 勘探"_s};
        QTest::newRow("project kind") << 3 << QStringList{u"1. 计划项目"_s};
        QTest::newRow("absent category") << 18 << QStringList{};
    }
    void codeListsFromDatabase()
    {
        QFETCH(int, category);
        QFETCH(QStringList, items);
        QTemporaryDir dir;
        DictionaryFixture fx(dir.path());
        AppState state;
        QVERIFY(OpenDictionary(state, fx.path()));
        // FillCodeList gives parallel lists: items as "code. name" and codes as numbers.
        const CodeList list = FillCodeList(state, qint16(category));
        QCOMPARE(list.items, items);
        QCOMPARE(list.codes.size(), items.size());
        // Each code must equal the text before the first dot of its item, for example 2 for "2.
        // 集体".
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(QString::number(list.codes[i]), items[i].section(u'.', 0, 0));
    }

    // The walk over the array: in array order, ends at the first foreign entry after the block.
    void codeListWalk_data()
    {
        QTest::addColumn<QVector<GeneralCodeRec>>("codes");
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("items");
        // In split, category 1 appears again after a category 2 entry; the walk stops at that
        // entry and never reaches the later block.
        const QVector<GeneralCodeRec> split = {{1, 1, u"a"_s}, {2, 5, u"b"_s}, {1, 2, u"c"_s}};
        QTest::newRow("second block not reached") << split << 1 << QStringList{u"1. a"_s};
        QTest::newRow("category after another") << split << 2 << QStringList{u"5. b"_s};
        const QVector<GeneralCodeRec> zeros = {{1, 0, u"z"_s}, {2, 1, u"b"_s}, {1, 3, u"c"_s}};
        // The zero-coded entry is skipped without starting the block, so the walk passes the
        // foreign entry {2, 1} and still finds {1, 3}.
        QTest::newRow("zero code does not end the search") << zeros << 1 << QStringList{u"3. c"_s};
        QTest::newRow("only zero codes") << QVector<GeneralCodeRec>{{4, 0, u"z"_s}} << 4 << QStringList{};
        // Only code 0 is left out; negative codes are listed.
        QTest::newRow("negative code offered")
            << QVector<GeneralCodeRec>{{4, -2, u"n"_s}} << 4 << QStringList{u"-2. n"_s};
        QTest::newRow("empty array") << QVector<GeneralCodeRec>{} << 1 << QStringList{};
    }
    void codeListWalk()
    {
        QFETCH(QVector<GeneralCodeRec>, codes);
        QFETCH(int, category);
        QFETCH(QStringList, items);
        QCOMPARE(FillCodeList(codes, qint16(category)).items, items);
    }

    // The code must be plain ASCII digits and is compared as a number, so a leading zero still
    // matches; blanks, signs, exponents, decimals, full-width digits and quotes all give an empty
    // name.
    void regionName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("county") << u"110101"_s << u"东城区"_s;
        // Unlike the trimmed names in RegionCodes, this look-up returns the stored name with its
        // blanks, and it also finds 710000, which the loaded list leaves out.
        QTest::newRow("name as stored, untrimmed") << u"110102"_s << u" 西城区 "_s;
        QTest::newRow("compared as a number") << u"0110101"_s << u"东城区"_s;
        QTest::newRow("whole country") << u"100000"_s << u"全国"_s;
        QTest::newRow("outside the mainland list") << u"710000"_s << u"台湾省"_s;
        QTest::newRow("unknown") << u"110199"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("letter at the end") << u"11010a"_s << QString();
        QTest::newRow("letter inside") << u"11a101"_s << QString();
        QTest::newRow("leading blank") << u" 110101"_s << QString();
        QTest::newRow("sign") << u"+110101"_s << QString();
        QTest::newRow("exponent") << u"1101e1"_s << QString();
        QTest::newRow("decimal point") << u"110101.0"_s << QString();
        QTest::newRow("full-width digits") << u"１１０１０１"_s << QString();
        QTest::newRow("quote") << u"110101' OR '1'='1"_s << QString();
        // 23 digits exceed any 64-bit integer, so nothing can be found.
        QTest::newRow("too long for any number") << u"99999999999999999999999"_s << QString();
    }
    void regionName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QTemporaryDir dir;
        DictionaryFixture fx(dir.path());
        AppState state;
        QVERIFY(OpenDictionary(state, fx.path()));
        QCOMPARE(GetRegionName(state, code), name);
    }

    // Without an open dictionary every look-up gives "" instead of failing.
    void regionNameWithoutDatabase()
    {
        AppState state;
        QCOMPARE(GetRegionName(state, u"110101"_s), QString());
        // A default-constructed Dictionary is not open, and the pointer overloads must still give
        // empty strings.
        Dictionary closed;
        QCOMPARE(GetRegionName(&closed, u"110101"_s), QString());
        QCOMPARE(GetRegionFullName(&closed, u"110101"_s), QString());
    }

    // The full name joins province, prefecture and county names and skips any level whose row is
    // missing; an unknown province gives an empty name.
    void regionFullName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("province alone") << u"110000"_s << u"北京市"_s;
        QTest::newRow("prefecture") << u"130200"_s << u"河北省唐山市"_s;
        QTest::newRow("county") << u"110101"_s << u"北京市市辖区东城区"_s;
        QTest::newRow("county, other province") << u"120101"_s << u"天津市市辖区和平区"_s;
        // 130300 is not in the fixture, so only the province part remains.
        QTest::newRow("county without its prefecture row") << u"130399"_s << u"河北省"_s;
        QTest::newRow("unknown province") << u"990101"_s << QString();
        // With a trailing letter the county part is dropped, but province 110000 and prefecture
        // 110100 still resolve.
        QTest::newRow("letter") << u"11010a"_s << u"北京市市辖区"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void regionFullName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QTemporaryDir dir;
        DictionaryFixture fx(dir.path());
        AppState state;
        QVERIFY(OpenDictionary(state, fx.path()));
        QCOMPARE(GetRegionFullName(state, code), name);
    }

    // A prefecture is given as four digits or as its six-digit code; its counties come in
    // ascending order without the prefecture's own row, and input that is not digits sets ok to
    // false and gives no rows.
    void counties_data()
    {
        QTest::addColumn<QString>("prefecture");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("ok");
        QTest::newRow("four digits, prefecture row left out")
            << u"1101"_s << QStringList{u"110101:东城区"_s, u"110102: 西城区 "_s} << true;
        QTest::newRow("six-digit prefecture code") << u"110100"_s
                                                   << QStringList{u"110101:东城区"_s, u"110102: 西城区 "_s} << true;
        QTest::newRow("ascending code order") << u"1302"_s
                                              << QStringList{u"130202:路南区"_s, u"130203:路北区"_s} << true;
        QTest::newRow("no counties") << u"1201"_s << QStringList{u"120101:和平区"_s} << true;
        // A well-formed prefecture with no rows is a success with an empty list.
        QTest::newRow("prefecture without counties") << u"1399"_s << QStringList{} << true;
        QTest::newRow("letter") << u"11a1"_s << QStringList{} << false;
        // % must not work as a SQL wildcard.
        QTest::newRow("wildcard") << u"11%"_s << QStringList{} << false;
        QTest::newRow("empty") << QString() << QStringList{} << false;
    }
    void counties()
    {
        QFETCH(QString, prefecture);
        QFETCH(QStringList, rows);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        DictionaryFixture fx(dir.path());
        AppState state;
        QVERIFY(OpenDictionary(state, fx.path()));
        // Starts opposite to the expected value, so the comparison proves QueryCounties wrote ok.
        bool gotOk = !ok;
        QStringList got;
        for (const RegionRow& r : QueryCounties(state, prefecture, &gotOk))
            got << QString::number(r.code) + u':' + r.name;
        QCOMPARE(got, rows);
        QCOMPARE(gotOk, ok);
    }

    // Two dictionaries open at the same time answer from their own files.
    void twoConnections()
    {
        QTemporaryDir a, b;
        DictionaryFixture fa(a.path()), fb(b.path());
        QCOMPARE(fb.exec(u"UPDATE \"行政区代码\" SET \"名称\" = '东城' WHERE \"代码\" = 110101"_s), QString());
        AppState sa, sb;
        QVERIFY(OpenDictionary(sa, fa.path()));
        QVERIFY(OpenDictionary(sb, fb.path()));
        // Each dictionary needs its own connection name; two Qt SQL connections of the same name
        // would not stay separate.
        QVERIFY(sa.DictConnection->connectionName() != sb.DictConnection->connectionName());
        QCOMPARE(GetRegionName(sa, u"110101"_s), u"东城区"_s);
        QCOMPARE(GetRegionName(sb, u"110101"_s), u"东城"_s);
        // Closing the second dictionary must not disturb the first.
        sb.DictConnection.reset();
        QCOMPARE(GetRegionName(sa, u"110101"_s), u"东城区"_s);
    }

    // Null, invalid and empty values all give an empty string; text comes back untrimmed and
    // numbers as decimal text.
    void dbFieldText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString)) << QString();
        QTest::newRow("null number") << QVariant(QMetaType(QMetaType::LongLong)) << QString();
        QTest::newRow("invalid") << QVariant() << QString();
        QTest::newRow("empty text") << QVariant(QString()) << QString();
        QTest::newRow("text kept as is") << QVariant(u" 煤 "_s) << u" 煤 "_s;
        QTest::newRow("number") << QVariant(qlonglong(110101)) << u"110101"_s;
    }
    void dbFieldText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(GetDbFieldText(value), text);
    }
};

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
