// Loading a stored submission into a form: text and exchange files, combos by code, continuation
// lines, the coordinate block, round trips of every kind, and damaged files that change nothing.
#include "SubmissionTestSupport.h"

#include "core/Codec.h"
#include "submission/ExchangeXml.h"
#include "submission/KindDetection.h"
#include "submission/SaveSubmissionFile.h"
#include "submission/SubmissionLoader.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Prepends the header line and the new-grant kind marker, each ending in CR LF, so that a body
// built on it is accepted as a KindNew text file.
QString h(const QString& body) { return u"[勘查项目申请]\r\n***勘查新立申请***\r\n"_s + body; }

// A form filled in every enabled text box and every combo, with a grid of two regions.
void fillEverything(FormModel& m, int kind)
{
    // The combos get their lists before any index is chosen below.
    fixtures::fillCodeLists(m);
    // The counter makes every text value distinct and walks the combos through indexes 1 to 4:
    // after three text boxes n is 3, so the next combo gets 1 + 3 % 4 = 4 and n becomes 4.
    int n = 0;
    for (int s = 0; s < m.controlCount(); ++s) {
        const ControlDesign& d = m.controlDesign(s);
        // KsData boxes and disabled boxes are skipped because carried() leaves them out, so values
        // put there would never be compared.
        if (d.kind == ControlKind::TextBox && m.enabled(s) && d.array != u"KsData"_s)
            m.setText(s, u"%1值%2"_s.arg(d.label).arg(++n));
        if (d.kind == ControlKind::ComboBox)
            m.setListIndex(s, 1 + n++ % 4);
    }
    // Some values that test the file format itself.
    auto set = [&m](const QString& label, const QString& v) {
        // A negative slot means this kind's design has no such label, so the same helper serves
        // all seven kinds and fills only what exists and is enabled.
        const int s = m.slotByLabel(label);
        if (s >= 0 && m.enabled(s))
            m.setText(s, v);
    };
    set(u"工作任务目的"_s, u"第一行\r\n宽度=2米\r\n\r\n末行\r\n"_s);
    set(u"项目名称"_s, u"  前后空格  "_s);
    set(u"工作量"_s, u"a\r\n***b"_s);
    // The mineral combo shows a code and a name from the mineral dictionary.
    if (const int mineral = m.slotByLabel(u"勘查矿种"_s); mineral >= 0)
        m.setText(mineral, u"40100 铜"_s);
    // Eight rows make two groups of three points. The first group is followed by 0,0 and the
    // second by -1,0, so rows other than plain coordinates also go through the save and the load.
    if (m.grid())
        fixtures::setGridRows(m, {{u"116.3000"_s, u"40.1000"_s}, {u"116.3500"_s, u"40.1000"_s},
                                  {u"116.3500"_s, u"40.0500"_s}, {u"0"_s, u"0"_s},
                                  {u"116.3100"_s, u"40.0900"_s}, {u"116.3200"_s, u"40.0900"_s},
                                  {u"116.3200"_s, u"40.0800"_s}, {u"-1"_s, u"0"_s}});
    // A negative slot means the design has no second coordinate option. Otherwise the selection
    // moves from option 0 to option 1, so the round trip must carry a choice that differs from the
    // one a fresh form starts with.
    const int coor1 = m.slot(u"Coor_Type"_s, 1);
    if (coor1 >= 0) {
        m.setChecked(m.slot(u"Coor_Type"_s, 0), false);
        m.setChecked(coor1, true);
    }
    // The design passed in with the model already decides which controls exist, so the kind is not
    // needed here.
    Q_UNUSED(kind);
}

// The values a load must give back: every text box and combo that the file carries.
QStringList carried(const AppState& state, const FormModel& m, int kind, bool exchange)
{
    QStringList out;
    for (int s = 0; s < m.controlCount(); ++s) {
        const ControlDesign& d = m.controlDesign(s);
        if (d.kind != ControlKind::TextBox && d.kind != ControlKind::ComboBox)
            continue;
        if (d.array == u"KsData"_s || !m.enabled(s))
            continue;
        // An empty field code means the exchange format has no element for this label. Such labels
        // are compared only for text files.
        if (exchange && LabelToFieldCode(state, kind, d.label).isEmpty())
            continue;  // not carried in the exchange file
        // Entries read "label=value", so a failing QCOMPARE names the field that differs.
        out << d.label + u"="_s + m.text(s);
    }
    // Radio options are compared by their index and checked state rather than by label.
    for (int s : m.arraySlots(u"Coor_Type"_s))
        out << u"Coor_Type%1=%2"_s.arg(m.controlDesign(s).index).arg(m.checked(s));
    // All three columns of every grid row are compared, the number column included, so the
    // numbering must also survive.
    if (const AreaGrid* g = m.grid())
        for (int r = 0; r < g->rows(); ++r)
            out << u"%1,%2,%3"_s.arg(g->cell(r, 0), g->cell(r, 1), g->cell(r, 2));
    return out;
}

}  // namespace

// Each test builds its own AppState and FormModel. The temporary program folder and the file
// counter are the only members the tests share, and initTestCase seeds the folder's templates
// before any test runs.
class TestLoader : public QObject {
    Q_OBJECT

    testing::TempProgramFolder folder;
    // The counter gives each written file a new name, so data rows of one test never reread or
    // overwrite an earlier row's file.
    int fileNo = 0;

    // Stores the content GBK-encoded under a fresh name in the temporary folder and returns the
    // path for the loader.
    QString writeText(const QString& content)
    {
        const QString path = folder.file(u"in%1.txt"_s.arg(++fileNo));
        testing::writeFile(path, core::toGbk(content));
        return path;
    }

    // Sets up a new-grant state whose mineral dictionary has two entries. Lookups by code
    // therefore find 40100 as 铜 and fail on 99999.
    void initNewTab(AppState& state)
    {
        fixtures::initState(state, folder.path(), KindNew);
        state.MineralCodes = {{1, 10100, u"铁"_s}, {2, 40100, u"铜"_s}};
    }

private slots:
    // Seeding runs once before all tests. If it fails, the whole case stops here.
    void initTestCase() { QVERIFY(fixtures::seedTemplates(folder)); }

    void exampleFilesLoadIntoAFreshForm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("text") << QStringLiteral(VELMORA_TEST_DATA "/newtab_example.txt");
        QTest::newRow("exchange") << QStringLiteral(VELMORA_TEST_DATA "/newtab_example.xml");
    }
    void exampleFilesLoadIntoAFreshForm()
    {
        QFETCH(QString, file);
        AppState state;
        initNewTab(state);
        testing::ScriptedPrompter prompter;
        // One Yes is queued for the kind confirmation that detection asks. The final count of
        // questions relies on this being the only one.
        prompter.answers.enqueue(core::MsgAnswer::Yes);
        // The extension decides which detector runs: exchange files are read for their kind as
        // XML, everything else as text.
        const int kind = file.endsWith(u".xml"_s) ? GetXmlFileKind(state, file, prompter) : GetTextFileKind(file, prompter);
        QCOMPARE(kind, int(KindNew));
        FormModel m(fixtures::newTabDesign());
        fixtures::fillCodeLists(m);
        QVERIFY(LoadSubmissionFile(state, m, KindNew, file, prompter));
        QCOMPARE(m.text(u"KnData"_s, 0), u"甲地铜矿普查"_s);
        QCOMPARE(m.text(u"KnData"_s, 1), u"乙地质勘查院"_s);
        QCOMPARE(m.text(u"Kn1TxT"_s, 20), u"查明矿体规模\r\n估算资源量"_s);
        QCOMPARE(m.listIndex(m.slot(u"Kn1COM"_s, 1)), 1);
        QVERIFY(m.checked(m.slot(u"Coor_Type"_s, 0)));
        QVERIFY(!m.checked(m.slot(u"Coor_Type"_s, 1)));
        // Rows 1 to 5 hold data, and row 0 and the last row do not, so seven rows mean five data
        // rows. Row 5 is numbered 5 and has latitude 0.
        QCOMPARE(m.grid()->rows(), 7);
        QCOMPARE(m.grid()->cell(5, 0), u"5"_s);
        QCOMPARE(m.grid()->cell(4, 1), u"116.3000"_s);
        QCOMPARE(m.grid()->cell(4, 2), u"40.0500"_s);
        QCOMPARE(m.grid()->cell(5, 2), u"0"_s);
        // Every other field is empty. A text file without an attachment line leaves the preset that
        // clearing gave the attachment list; the exchange file's empty element empties it.
        for (int s = 0; s < m.controlCount(); ++s) {
            const ControlDesign& d = m.controlDesign(s);
            // The labels the example files fill are exempt here, and the attachment box is checked
            // separately below.
            if (d.kind == ControlKind::TextBox && d.label != u"项目名称"_s && d.label != u"申请人名称"_s
                && d.label != u"工作任务目的"_s && d.label != u"附件"_s)
                QVERIFY2(m.text(s).isEmpty(), qPrintable(d.label));
        }
        // The two formats differ for the attachment: the text file lacks the line and keeps the
        // preset, while the XML element is present but empty.
        if (file.endsWith(u".xml"_s))
            QCOMPARE(m.text(u"Kn2TxT"_s, 1), QString());
        else
            QVERIFY(m.text(u"Kn2TxT"_s, 1).startsWith(u"①勘查单位资格证书复印件    份；\r\n②"_s));
        QCOMPARE(prompter.asked.size(), 1);  // the confirmation only
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("exchange");
        // Each of the seven kinds runs once as text and once as exchange, giving fourteen rows.
        for (int kind = 1; kind <= 7; ++kind) {
            QTest::addRow("kind %d text", kind) << kind << false;
            QTest::addRow("kind %d exchange", kind) << kind << true;
        }
    }
    void roundTrip()
    {
        QFETCH(int, kind);
        QFETCH(bool, exchange);
        AppState state;
        fixtures::initState(state, folder.path(), kind);
        FormModel saved(fixtures::designForKind(kind));
        fillEverything(saved, kind);
        const QString path = folder.file(u"rt%1.%2"_s.arg(kind).arg(exchange ? u"xml"_s : u"txt"_s));
        testing::ScriptedPrompter prompter;
        QVERIFY(SaveSubmissionFile(state, saved, path, prompter));

        // The reading state starts with kind 0, so detection has to find the kind from the file
        // alone. CurrentKind is set only after the detected kind has been checked.
        AppState reading;
        fixtures::initState(reading, folder.path(), 0);
        // Without this dictionary the mineral combo's "40100 铜" could not be found again from the
        // code stored in the file.
        reading.MineralCodes = {{1, 10100, u"铁"_s}, {2, 40100, u"铜"_s}};
        const int detected = exchange ? GetXmlFileKind(reading, path, prompter) : GetTextFileKind(path, prompter);
        QCOMPARE(detected, kind);
        reading.CurrentKind = kind;
        FormModel loaded(fixtures::designForKind(kind));
        // The loaded form needs its code lists, or combo indexes read from the file would point at
        // nothing.
        fixtures::fillCodeLists(loaded);
        QVERIFY(LoadSubmissionFile(reading, loaded, kind, path, prompter));
        // Both sides are filtered with the writer's state, so the exchange filter keeps the same
        // labels on each side.
        QCOMPARE(carried(state, loaded, kind, exchange), carried(state, saved, kind, exchange));
    }

    void textLines_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // Text before the first field line has no box to extend, so it is dropped.
        QTest::newRow("continuation before the first field is dropped")
            << h(u"***lost\r\n地址=a\r\n"_s) << u"地址"_s << u"a"_s;
        // A combo line does not take a continuation. The "***b" line is appended, after CR LF, to
        // the last text box instead.
        QTest::newRow("continuation after a combo extends the box before it")
            << h(u"地址=a\r\n勘查阶段=2\r\n***b\r\n"_s) << u"地址"_s << u"a\r\nb"_s;
        // Only the first "=" splits key from value. The continuation line keeps its own "=" as
        // text.
        QTest::newRow("second line holding =")
            << h(u"工作量=长=3\r\n***宽度=2米\r\n"_s) << u"工作量"_s << u"长=3\r\n宽度=2米"_s;
        // The key " 地址 " is trimmed to find the box, but the value " a " keeps its spaces.
        QTest::newRow("key trimmed, value kept")
            << h(u" 地址 = a \r\n"_s) << u"地址"_s << u" a "_s;
        QTest::newRow("last field line wins") << h(u"地址=a\r\n地址=b\r\n"_s) << u"地址"_s << u"b"_s;
        // 东经起 is disabled in the new-grant design, so its line is read but never written into the
        // box.
        QTest::newRow("disabled box is never filled") << h(u"东经起=116\r\n"_s) << u"东经起"_s << QString();
        QTest::newRow("unknown label ignored") << h(u"无此字段=1\r\n地址=a\r\n"_s) << u"地址"_s << u"a"_s;
        QTest::newRow("line without = ignored") << h(u"地址=a\r\n随便\r\n"_s) << u"地址"_s << u"a"_s;
        // Only CR LF ends a line, so a bare LF stays inside the value.
        QTest::newRow("lone LF stays in the value") << h(u"地址=a\nb\r\n"_s) << u"地址"_s << u"a\nb"_s;
        // The attachment box gets the preset text that clearing the form wrote, because the file
        // has no line for it.
        QTest::newRow("missing field keeps the preset")
            << h(u"地址=a\r\n"_s) << u"附件"_s
            << u"①勘查单位资格证书复印件    份；\r\n②勘查实施方案及附件      份；\r\n③勘查工作计划、勘查合同或者委托勘查的证明文件    份；\r\n④勘查项目资金来源的证明     份；\r\n⑤申请的区块范围图共    张；"_s;
        // A combo is matched by the whole code before the dot, so 3 picks "3. 详查" and not "13.
        // 其他". The spaces around 13 are trimmed first.
        QTest::newRow("code 2 selects code 2") << h(u"勘查阶段=2\r\n"_s) << u"勘查阶段"_s << u"2. 普查"_s;
        QTest::newRow("code 3 is not code 13") << h(u"勘查阶段=3\r\n"_s) << u"勘查阶段"_s << u"3. 详查"_s;
        QTest::newRow("code 13") << h(u"勘查阶段= 13 \r\n"_s) << u"勘查阶段"_s << u"13. 其他"_s;
        // An unknown code leaves the combo with no selection after clearing, so its text is empty.
        QTest::newRow("unknown code leaves the combo") << h(u"勘查阶段=9\r\n"_s) << u"勘查阶段"_s << QString();
        // The mineral is found by code in the state's dictionary and shown as code and name.
        QTest::newRow("mineral by code") << h(u"勘查矿种=40100\r\n"_s) << u"勘查矿种"_s << u"40100 铜"_s;
        QTest::newRow("mineral not in the dictionary") << h(u"勘查矿种=99999\r\n"_s) << u"勘查矿种"_s << QString();
    }
    void textLines()
    {
        QFETCH(QString, content);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        AppState state;
        initNewTab(state);
        FormModel m(fixtures::newTabDesign());
        fixtures::fillCodeLists(m);
        // "before" is written first, so an expected empty string proves the load cleared the field
        // rather than left it untouched.
        m.setText(m.slotByLabel(label), u"before"_s);
        testing::ScriptedPrompter prompter;
        QVERIFY(LoadSubmissionFile(state, m, KindNew, writeText(content), prompter));
        QCOMPARE(m.text(m.slotByLabel(label)), expected);
    }

    void coordinateSystem_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("selected");
        QTest::newRow("2: 1980 Xi'an") << u"2"_s << 0;
        QTest::newRow("1: 1954 Beijing") << u"1"_s << 1;
        // Both 0 and a value that is not a number select option 1, the same as code 1.
        QTest::newRow("0 counts as 1") << u"0"_s << 1;
        QTest::newRow("not a number counts as 1") << u"abc"_s << 1;
        // 1.5 rounds to 2 and so selects option 0, the same as code 2.
        QTest::newRow("1.5 rounds to 2") << u"1.5"_s << 0;
        // Code 3 checks neither option, which is why the test unchecks option 0 first.
        QTest::newRow("3 changes nothing") << u"3"_s << -1;
    }
    void coordinateSystem()
    {
        QFETCH(QString, value);
        QFETCH(int, selected);
        AppState state;
        initNewTab(state);
        FormModel m(fixtures::newTabDesign());
        // Neither option selected before, so "changes nothing" is visible.
        m.setChecked(m.slot(u"Coor_Type"_s, 0), false);
        testing::ScriptedPrompter prompter;
        QVERIFY(LoadSubmissionFile(state, m, KindNew, writeText(h(u"坐标系统="_s + value + u"\r\n"_s)), prompter));
        // A selected value of -1 expects both options unchecked.
        QCOMPARE(m.checked(m.slot(u"Coor_Type"_s, 0)), selected == 0);
        QCOMPARE(m.checked(m.slot(u"Coor_Type"_s, 1)), selected == 1);
    }

    void coordinateBlock_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QStringList>("rows");
        // A header count of 0 loads no data rows, leaving only the two non-data rows.
        QTest::newRow("header count 0 leaves the grid empty") << u"序号,经度坐标,纬度坐标(坐标点数:0)\r\n"_s << QStringList{};
        // The row "1,116.3000" lacks a latitude, so its last field fills both coordinate cells.
        QTest::newRow("short row repeats its last field")
            << u"序号,经度坐标,纬度坐标(坐标点数:1)\r\n1,116.3000\r\n"_s << QStringList{u"1|116.3000|116.3000"_s};
        // The number column keeps "7" and the empty first cell as written, not renumbered. Spaces
        // around the coordinates also stay.
        QTest::newRow("number cell kept as written, cells untrimmed")
            << u"(坐标点数:2)\r\n7, 116.3 ,40.1\r\n,0,0\r\n"_s << QStringList{u"7| 116.3 |40.1"_s, u"|0|0"_s};
        // A header line without the colon form is read as the count itself: "2" gives two rows.
        QTest::newRow("header without colon")
            << u"2\r\n1,2,3\r\n2,0,0\r\n"_s << QStringList{u"1|2|3"_s, u"2|0|0"_s};
        // The last row has no CR LF after it and is still read.
        QTest::newRow("last row is the last line of the file")
            << u"(坐标点数:1)\r\n1,0,0"_s << QStringList{u"1|0|0"_s};
        // Only the first three fields of a row are used, so the fourth is dropped.
        QTest::newRow("extra fields dropped") << u"(坐标点数:1)\r\n1,2,3,4\r\n"_s << QStringList{u"1|2|3"_s};
    }
    void coordinateBlock()
    {
        QFETCH(QString, block);
        QFETCH(QStringList, rows);
        AppState state;
        initNewTab(state);
        FormModel m(fixtures::newTabDesign());
        // A row set beforehand shows that loading replaces the grid instead of appending to it.
        fixtures::setGridRows(m, {{u"1"_s, u"1"_s}});
        testing::ScriptedPrompter prompter;
        // The block starts on the line after the empty "区域范围=" line.
        QVERIFY(LoadSubmissionFile(state, m, KindNew, writeText(h(u"\r\n区域范围=\r\n"_s + block)), prompter));
        QStringList got;
        // Only the data rows are collected, skipping row 0 and the entry row at the end.
        for (int r = 1; r < m.grid()->rows() - 1; ++r)
            got << u"%1|%2|%3"_s.arg(m.grid()->cell(r, 0), m.grid()->cell(r, 1), m.grid()->cell(r, 2));
        QCOMPARE(got, rows);
        QCOMPARE(m.grid()->rows(), int(rows.size()) + 2);
        // The final row is the empty entry row, not data.
        QCOMPARE(m.grid()->cell(m.grid()->rows() - 1, 1), QString());  // the entry row
    }

    // A block whose rows differ from its header loads the rows that are there, with every other field,
    // and says so once after loading; a blank line is never a coordinate row.
    void blockCountDiffersFromHeader_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastRow");
        QTest::addColumn<QString>("message");
        // Five rows under a header of six, then a blank line: the blank line does not count as a
        // row, and the field after it still loads.
        QTest::newRow("five rows under six, then a blank line")
            << u"block_shorter_than_header.txt"_s << 5 << u"5|0|0"_s
            << u"文件中区域坐标只有5行,少于标明的坐标点数6,已读入现有的坐标,请检查区域坐标..."_s;
        QTest::newRow("file ends inside the block")
            << u"block_cut_at_file_end.txt"_s << 3 << u"3|116.3500|40.0500"_s
            << u"文件中区域坐标只有3行,少于标明的坐标点数5,已读入现有的坐标,请检查区域坐标..."_s;
        // Rows beyond the header's count of four are not read, and the warning gives how many were
        // skipped: here 1.
        QTest::newRow("end-marker row beyond the header's four")
            << u"block_longer_than_header.txt"_s << 4 << u"4|116.3000|40.0500"_s
            << u"文件中区域坐标多于标明的坐标点数4,其后的1行未读入,请检查区域坐标..."_s;
    }
    void blockCountDiffersFromHeader()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(QString, lastRow);
        QFETCH(QString, message);
        AppState state;
        initNewTab(state);
        FormModel m(fixtures::newTabDesign());
        testing::ScriptedPrompter prompter;
        QVERIFY(LoadSubmissionFile(state, m, KindNew, QStringLiteral(VELMORA_TEST_DATA "/") + file, prompter));
        const AreaGrid* g = m.grid();
        QCOMPARE(g->rows(), rows + 2);
        // Data starts at row 1, so the last data row has the same index as the data row count.
        QCOMPARE(u"%1|%2|%3"_s.arg(g->cell(rows, 0), g->cell(rows, 1), g->cell(rows, 2)), lastRow);
        QVERIFY(!m.text(m.slotByLabel(u"项目名称"_s)).isEmpty());
        QVERIFY(m.checked(m.slot(u"Coor_Type"_s, 0)));
        // The file cut inside the block has no field after it, so 地址 is checked only in the other
        // two files.
        if (!file.contains(u"file_end"_s))
            QCOMPARE(m.text(m.slotByLabel(u"地址"_s)), u"后面的字段"_s);
        // The mismatch is reported once, after loading, as a warning with the exclamation icon.
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text, message);
        QCOMPARE(prompter.asked[0].caption, u"警告"_s);
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Exclamation);
    }

    // A grid has no row limit: an area beyond 32,767 rows is saved and loaded whole in both formats,
    // its end marker included, without a message.
    void areaBeyondSixteenBitsLoadsWhole_data()
    {
        QTest::addColumn<bool>("exchange");
        QTest::newRow("text") << false;
        QTest::newRow("exchange") << true;
    }
    void areaBeyondSixteenBitsLoadsWhole()
    {
        QFETCH(bool, exchange);
        AppState state;
        initNewTab(state);
        FormModel saved(fixtures::newTabDesign());
        QVector<std::array<QString, 2>> points;
        // 40000 rows is more than a signed 16-bit count holds, which is the case under test.
        const int count = 40000;
        for (int i = 0; i < count; ++i)
            points.append({u"116.%1"_s.arg(i % 6000, 4, 10, QLatin1Char('0')), u"40.%1"_s.arg(i / 6000, 4, 10, QLatin1Char('0'))});
        // An end row of 0,0 follows the points, as in the other grids.
        points.append({u"0"_s, u"0"_s});
        fixtures::setGridRows(saved, points);
        const QString path = folder.file(exchange ? u"long.xml"_s : u"long.txt"_s);
        testing::ScriptedPrompter prompter;
        QVERIFY(SaveSubmissionFile(state, saved, path, prompter));
        // The XML document is emptied, so the load does not start from anything the save left in
        // the state.
        state.XmlDoc = QDomDocument();
        FormModel loaded(fixtures::newTabDesign());
        QVERIFY(LoadSubmissionFile(state, loaded, KindNew, path, prompter));
        const AreaGrid* g = loaded.grid();
        // The expected size is row 0, the 40000 points, the end row and the entry row. Point i
        // sits at row i + 1, so the last point is at row count and the end row at count + 1.
        QCOMPARE(g->rows(), count + 3);
        QCOMPARE(g->cell(count, 1), points[count - 1][0]);
        QCOMPARE(g->cell(count + 1, 1), u"0"_s);
        QCOMPARE(g->cell(count + 1, 2), u"0"_s);
        // Even this size produces no question or warning.
        QVERIFY(prompter.asked.isEmpty());
    }

    void refusedFileLeavesTheFormAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("wrong header") << core::toGbk(u"[项目]\r\n***勘查新立申请***\r\n地址=x\r\n"_s);
        // The header is right but the marker belongs to another kind, so a new-grant form refuses
        // the file.
        QTest::newRow("another kind's marker") << core::toGbk(u"[勘查项目申请]\r\n***勘查注销申请***\r\n地址=x\r\n"_s);
        // A header with no kind marker and no fields is refused.
        QTest::newRow("only the header") << core::toGbk(u"[勘查项目申请]\r\n"_s);
        QTest::newRow("empty file") << QByteArray();
        // A file that stops where the coordinate block should begin is refused as a whole.
        QTest::newRow("ends after the area line") << core::toGbk(h(u"地址=x\r\n区域范围=\r\n"_s));
        // The element is never closed, so the text is not well-formed XML.
        QTest::newRow("XML that is not a submission") << QByteArray("<?xml version=\"1.0\"?><R><NA_ADDRESS>x</R>");
    }
    void refusedFileLeavesTheFormAlone()
    {
        QFETCH(QByteArray, content);
        AppState state;
        initNewTab(state);
        FormModel m(fixtures::newTabDesign());
        fixtures::fillCodeLists(m);
        // The form is filled first, so any partial write would show up in the snapshot comparison.
        fillEverything(m, KindNew);
        const QStringList before = fixtures::snapshot(m);
        // The extension follows the content, so the XML case goes through the exchange path.
        const bool xml = content.startsWith("<?xml");
        const QString path = folder.file(u"bad%1.%2"_s.arg(++fileNo).arg(xml ? u"xml"_s : u"txt"_s));
        QVERIFY(testing::writeFile(path, content));
        testing::ScriptedPrompter prompter;
        QVERIFY(!LoadSubmissionFile(state, m, KindNew, path, prompter));
        QCOMPARE(fixtures::snapshot(m), before);
    }

    void missingFileIsRefused()
    {
        AppState state;
        initNewTab(state);
        FormModel m(fixtures::newTabDesign());
        testing::ScriptedPrompter prompter;
        // A missing file is refused on both the text path and the exchange path.
        QVERIFY(!LoadSubmissionFile(state, m, KindNew, folder.file(u"nothing.txt"_s), prompter));
        QVERIFY(!LoadSubmissionFile(state, m, KindNew, folder.file(u"nothing.xml"_s), prompter));
    }

    void exchangeElements()
    {
        AppState state;
        initNewTab(state);
        // The document is parsed straight into state.XmlDoc. APP_NAME and UNKNOWN have no box in
        // the form, and the others test line ends, blanks and the area list.
        QVERIFY(LoadXmlDocument(core::toGbk(
                    u"<?xml version=\"1.0\" encoding=\"GBK\"?><R>"
                    "<APP_NAME>业务</APP_NAME><NA_ADDRESS>一\n\n二</NA_ADDRESS><NA_WORKLOAD>a\r\nb\nc\n\n\nd</NA_WORKLOAD>"
                    "<UNKNOWN>x</UNKNOWN><IN_PERAMBULATE_PHASE> 3</IN_PERAMBULATE_PHASE>"
                    "<NA_ITEM_NAME>名</NA_ITEM_NAME><DT_WRITE_DATE>2010-1-1</DT_WRITE_DATE>"
                    "<IN_COORDINATE_SYSTEM>\n2</IN_COORDINATE_SYSTEM>"
                    "<NA_AREA_COORDINATE>1,4,116.3000,40.1000,116.3500,40.1000,116.3500,40.0500,116.3000,40.0500,0,0,0,</NA_AREA_COORDINATE>"
                    "</R>"_s),
                                state.XmlDoc)
                == XmlLoadResult::Ok);
        FormModel m(fixtures::newTabDesign());
        fixtures::fillCodeLists(m);
        testing::ScriptedPrompter prompter;
        const QString path = folder.file(u"elements.xml"_s);
        // The file only needs to exist, because the fields come from state.XmlDoc.
        QVERIFY(testing::writeFile(path, "<R/>"));  // the loader reads the document, not the file
        QVERIFY(LoadSubmissionFile(state, m, KindNew, path, prompter));
        // Line ends in elements come back as CR LF. "一\n\n二" reads as two lines, and
        // "a\r\nb\nc\n\n\nd" as a, b, c, an empty line, d.
        QCOMPARE(m.text(m.slotByLabel(u"地址"_s)), u"一\r\n二"_s);
        QCOMPARE(m.text(m.slotByLabel(u"工作量"_s)), u"a\r\nb\r\nc\r\n\r\nd"_s);
        QCOMPARE(m.text(m.slotByLabel(u"项目名称"_s)), u"名"_s);
        // Unlike a text line, where " 13" is trimmed, " 3" in an element matches no code, so
        // nothing is selected.
        QCOMPARE(m.listIndex(m.slotByLabel(u"勘查阶段"_s)), -1);  // the code keeps its blank in an element
        // "\n2" becomes CR LF 2, which reads as no number: 1954 Beijing.
        QVERIFY(m.checked(m.slot(u"Coor_Type"_s, 1)));
        // Seven rows means five data rows: the four points and the 0,0 row numbered 5.
        QCOMPARE(m.grid()->rows(), 7);
        QStringList rows;
        for (int r = 1; r <= 5; ++r)
            rows << u"%1|%2|%3"_s.arg(m.grid()->cell(r, 0), m.grid()->cell(r, 1), m.grid()->cell(r, 2));
        QCOMPARE(rows, (QStringList{u"1|116.3000|40.1000"_s, u"2|116.3500|40.1000"_s, u"3|116.3500|40.0500"_s,
                                    u"4|116.3000|40.0500"_s, u"5|0|0"_s}));
        // The region text the load leaves behind starts with its row count, 5, on a line of its
        // own.
        QCOMPARE(state.RegionText.left(3), u"5\r\n"_s);
    }

    void unreadableAreaElementLeavesTheGridEmpty()
    {
        AppState state;
        initNewTab(state);
        // "1,0," yields no points, so the grid is emptied to its two non-data rows.
        QVERIFY(LoadXmlDocument("<R><NA_AREA_COORDINATE>1,0,</NA_AREA_COORDINATE></R>", state.XmlDoc) == XmlLoadResult::Ok);
        FormModel m(fixtures::newTabDesign());
        fixtures::setGridRows(m, {{u"1"_s, u"2"_s}});
        const QString path = folder.file(u"area.xml"_s);
        QVERIFY(testing::writeFile(path, "<R/>"));
        testing::ScriptedPrompter prompter;
        QVERIFY(LoadSubmissionFile(state, m, KindNew, path, prompter));
        QCOMPARE(m.grid()->rows(), 2);
        // No region text is kept for an area that gave no rows.
        QCOMPARE(state.RegionText, QString());
    }

    // The form's kind is the application's type: neither the business type nor the "申请类型"
    // element (nor a text file's "申请类型=" line) changes the form's selected type.
    void applicationTypeStaysTheForms_data()
    {
        QTest::addColumn<QString>("businessType");
        QTest::addColumn<QString>("appTypeElement");
        QTest::newRow("extension, empty type element") << u"探矿权延续"_s << QString();
        QTest::newRow("retention, type element 2") << u"探矿权保留"_s << u"2"_s;
        QTest::newRow("change, type element 4") << u"探矿权变更"_s << u"4"_s;
        // The huge number does not fit any integer type, and it must still leave the type alone.
        QTest::newRow("no business type, huge type element") << QString() << u"99999999999999999999"_s;
    }
    void applicationTypeStaysTheForms()
    {
        QFETCH(QString, businessType);
        QFETCH(QString, appTypeElement);
        AppState state;
        fixtures::initState(state, folder.path(), KindExtension);
        QVERIFY(LoadXmlDocument(core::toGbk(u"<?xml version=\"1.0\" encoding=\"GBK\"?><R><APP_TYPE>"_s + businessType
                                            + u"</APP_TYPE><NA_ITEM_NAME>名</NA_ITEM_NAME><IN_APP_TYPE>"_s
                                            + appTypeElement + u"</IN_APP_TYPE></R>"_s),
                                state.XmlDoc)
                == XmlLoadResult::Ok);
        testing::ScriptedPrompter prompter;
        const auto selectedTypes = [](const FormModel& m) {
            QList<bool> types;
            for (int i = 0; i < 3; ++i)
                types << m.checked(m.slot(u"KN3OPT"_s, i));
            return types;
        };
        // In the extension form the second KN3OPT option is the one checked, for both the exchange
        // and the text file.
        const QList<bool> extension{false, true, false};

        FormModel m(fixtures::changeDesign(KindExtension));
        const QString path = folder.file(u"apptype.xml"_s);
        QVERIFY(testing::writeFile(path, "<R/>"));
        QVERIFY(LoadSubmissionFile(state, m, KindExtension, path, prompter));
        QCOMPARE(m.text(m.slotByLabel(u"项目名称"_s)), u"名"_s);
        QCOMPARE(selectedTypes(m), extension);

        FormModel t(fixtures::changeDesign(KindExtension));
        // The text file carries the change marker, and the extension form accepts it. Its 申请类型
        // line takes the same values as the element.
        const QString text = writeText(u"[勘查项目申请]\r\n***勘查变更申请***\r\n申请类型="_s + appTypeElement
                                       + u"\r\n项目名称=名\r\n"_s);
        QVERIFY(LoadSubmissionFile(state, t, KindExtension, text, prompter));
        QCOMPARE(t.text(t.slotByLabel(u"项目名称"_s)), u"名"_s);
        QCOMPARE(selectedTypes(t), extension);
    }

    void gridFromRegionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        // A count of 3 with one line gives three rows, and the two without a line stay empty.
        // Pieces read "longitude,latitude," and the rows are numbered from 1.
        QTest::newRow("count larger than the lines leaves empty rows")
            << u"3\r\n1,2,\r\n"_s << QStringList{u"1|1|2"_s, u"||"_s, u"||"_s};
        // A blank line stops reading, so the later "3,4," is never used and both rows stay empty.
        QTest::newRow("blank line stops") << u"2\r\n  \r\n3,4,\r\n"_s << QStringList{u"||"_s, u"||"_s};
        // "1,2" without its closing comma stops reading in the same way.
        QTest::newRow("piece without its second comma stops") << u"2\r\n1,2\r\n3,4,\r\n"_s << QStringList{u"||"_s, u"||"_s};
        // Cells are trimmed, and anything after the second comma is ignored.
        QTest::newRow("cells trimmed, third field unused") << u"1\r\n 1 , 2 ,x\r\n"_s << QStringList{u"1|1|2"_s};
        // Without a line break the text is ignored, and the "9,9" row set beforehand stays.
        QTest::newRow("no LF: nothing") << u"1"_s << QStringList{u"1|9|9"_s};
    }
    void gridFromRegionText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        AppState state;
        state.RegionText = text;
        FormModel m(fixtures::newTabDesign());
        // The row set beforehand shows whether FillAreaGridFromRegionText replaced the grid or
        // left it alone.
        fixtures::setGridRows(m, {{u"9"_s, u"9"_s}});
        FillAreaGridFromRegionText(state, m);
        QStringList got;
        for (int r = 1; r < m.grid()->rows() - 1; ++r)
            got << u"%1|%2|%3"_s.arg(m.grid()->cell(r, 0), m.grid()->cell(r, 1), m.grid()->cell(r, 2));
        QCOMPARE(got, rows);
    }

    // The grid is filled without a change report per cell: the form hears of the loaded area once,
    // when it is complete.
    void gridReportsOneChangePerFill_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("text block") << u"text"_s;
        QTest::newRow("exchange element") << u"exchange"_s;
        QTest::newRow("grid text") << u"region text"_s;
    }
    void gridReportsOneChangePerFill()
    {
        QFETCH(QString, source);
        AppState state;
        initNewTab(state);
        FormModel m(fixtures::newTabDesign());
        QStringList seen;  // the grid's last data row each time it reports a change
        // Each change report records the last data row, so a fill that reported cell by cell would
        // leave partial rows in seen.
        connect(m.grid(), &AreaGrid::changed, this, [&seen, &m] {
            const AreaGrid* g = m.grid();
            seen << g->cell(g->rows() - 2, 1) + u"/"_s + g->cell(g->rows() - 2, 2);
        });
        testing::ScriptedPrompter prompter;
        if (source == u"text"_s) {
            // Four rows end with 4,0,0, so a complete fill shows "0/0" as its last data row.
            const QString path = writeText(h(u"\r\n区域范围=\r\n(坐标点数:4)\r\n1,116.3,40.1\r\n2,116.4,40.1\r\n"
                                             "3,116.4,40.0\r\n4,0,0\r\n"_s));
            QVERIFY(LoadSubmissionFile(state, m, KindNew, path, prompter));
        } else if (source == u"exchange"_s) {
            QVERIFY(LoadXmlDocument("<R><NA_AREA_COORDINATE>1,3,116.3,40.1,116.4,40.1,116.4,40.0,0,0,0,</NA_AREA_COORDINATE></R>",
                                    state.XmlDoc)
                    == XmlLoadResult::Ok);
            const QString path = folder.file(u"fill.xml"_s);
            QVERIFY(testing::writeFile(path, "<R/>"));
            QVERIFY(LoadSubmissionFile(state, m, KindNew, path, prompter));
        } else {
            state.RegionText = u"4\r\n116.3,40.1,\r\n116.4,40.1,\r\n116.4,40.0,\r\n0,0,\r\n"_s;
            // This path rebuilds the grid from RegionText alone, without loading a file.
            RebuildAreaGrid(state, m);
        }
        // Six rows means four data rows, in every source.
        QCOMPARE(m.grid()->rows(), 6);
        QVERIFY(!seen.isEmpty());
        // Clearing the form may report the empty grid; the fill itself reports once, complete.
        QCOMPARE(seen.last(), u"0/0"_s);
        // "0/0" appears once, so the complete grid was reported a single time.
        QCOMPARE(seen.count(u"0/0"_s), 1);
        // At most one other report, the empty grid after clearing, comes before it.
        QVERIFY(seen.size() <= 2);
    }
};

QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
