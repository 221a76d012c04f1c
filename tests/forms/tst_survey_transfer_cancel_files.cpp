// Stored submissions of the geological-survey (5), transfer (6) and cancellation (7) forms on their
// real designs: saved as text and as exchange files, cleared and loaded back; the loader's cases;
// the kinds' checks.
#include "KindFormFixture.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"

#include "area/AreaOutline.h"
#include "area/CoordinateValues.h"
#include "core/Codec.h"
#include "submission/FieldTables.h"
#include "submission/SaveSubmissionFile.h"
#include "submission/SubmissionServiceImpl.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

void addKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("geological survey") << 5;
    QTest::newRow("transfer") << 6;
    QTest::newRow("cancellation") << 7;
}

// A form of the catalog whose controller computes the extremes as the program does, and the
// submission service that saves and loads it.
struct FileFixture : KindFixture {
    SubmissionServiceImpl service;

    // Builds a form of the given kind whose services are set through the callback passed to
    // KindFixture, then readies it. The callback only stores lambdas, so they can capture `this`
    // and use `service` even though the base is built before `service` exists. The body runs after
    // `service` is built, so the Load and Activate at its end can already reach it through
    // loadSubmission.
    FileFixture(int kind, const QString& programFolder)
        : KindFixture(kind,
                      [this](FormServices& s) {
                          // Yields the four extremes in the order MinLon, MaxLon, MinLat, MaxLat,
                          // each formatted by FormatDms. False, with `extremes` left as it was,
                          // when the form has no grid or GridToPolygonArrays fails on it. With the
                          // grid of fillEverything, roundTrip expects 116°30′00″ in Kn2TxT(2) and
                          // 40°10′00″ in Kn2TxT(5).
                          s.gridOutline = [this](FormModel& m, QStringList& extremes) {
                              if (!m.grid() || !GridToPolygonArrays(*m.grid(), state))
                                  return false;
                              extremes = {FormatDms(double(state.MinLon)), FormatDms(double(state.MaxLon)),
                                          FormatDms(double(state.MinLat)), FormatDms(double(state.MaxLat))};
                              return true;
                          };
                          // Every load the controller starts goes to the real service, so these
                          // tests drive the file reader itself rather than a recorder.
                          s.loadSubmission = [this](FormModel& m, int k, const QString& path) {
                              return service.LoadSubmission(m, k, path);
                          };
                      }),
          service(state, prompter, [this](int) { return &model; })
    {
        InitFieldTables(state);
        state.programFolder = programFolder;
        ctl.Load();
        ctl.Activate();
    }
    // OPEN of a stored submission: the activation loads the pending file. True when it was bound.
    bool load(const QString& path)
    {
        state.PendingPath = path;
        state.PendingKind = kind();
        ctl.Activate();
        return state.DocPath[kind()] == path;
    }
};

// Every enabled field given a value of its own (several lines in the multi-line boxes), every combo
// its second entry, the coordinate system and a grid of two regions.
void fillEverything(FileFixture& f)
{
    // The counter gives each text box a different value, so a value read back into the wrong box
    // shows up in the snapshot comparison.
    int n = 0;
    for (int s = 0; s < f.model.controlCount(); ++s) {
        const ControlDesign& d = f.model.controlDesign(s);
        // Office boxes (KsData) are skipped, so the reader's rule of never filling them is not
        // hidden by a value that happens to match.
        if (!f.model.enabled(s) || d.array == u"KsData"_s)
            continue;
        if (d.kind == ControlKind::TextBox)
            f.model.setText(s, d.has(FlagMultiLine) ? u"%1第一行\r\n宽度=2米\r\n末行"_s.arg(++n) : u"%1值%2"_s.arg(d.label).arg(++n));
        else if (d.kind == ControlKind::ComboBox && d.has(FlagEditable))
            f.model.setText(s, u"203 硫铁矿"_s);
        else if (d.kind == ControlKind::ComboBox)
            f.model.setListIndex(s, 1);
    }
    // Numbers where the form computes from them.
    for (int i = 5; i <= 13 && f.kind() == 5; ++i)
        f.model.setText(u"Kn1TxT"_s, i, QString::number(i * 1.5));
    // Kn1TxT(5) to (13) have just been given i*1.5 by the loop above. The dates from 2009-1-1 to
    // 2011-1-1 give the period label "共 24 个月" that roundTrip checks after the load.
    if (f.kind() == 5) {
        f.model.setText(u"Kn1TxT"_s, 3, u"2009-1-1"_s);
        f.model.setText(u"Kn1TxT"_s, 4, u"2011-1-1"_s);
        f.model.setChecked(f.model.slot(u"Coor_Type"_s, 1), true);
        f.model.grid()->setDataRows({{u"116.3000"_s, u"40.1000"_s}, {u"116.3500"_s, u"40.1000"_s},
                                     {u"116.3500"_s, u"40.0500"_s}, {u"0"_s, u"0"_s},
                                     {u"116.3100"_s, u"40.0900"_s}, {u"116.3200"_s, u"40.0900"_s},
                                     {u"116.3200"_s, u"40.0800"_s}, {u"-1"_s, u"0"_s}});
    }
}

// Every control's state, and the grid.
QStringList snapshot(const FormModel& m, const QSet<QString>& leaveOut = {})
{
    // One line per control as "array(index)=text|listIndex|checked|items", so text, selection,
    // check state and a combo's list are all compared. Controls whose label is in leaveOut are
    // left out. Disabled controls are kept.
    QStringList out;
    for (int s = 0; s < m.controlCount(); ++s) {
        const ControlDesign& d = m.controlDesign(s);
        if (leaveOut.contains(d.label))
            continue;
        out << u"%1(%2)=%3|%4|%5|%6"_s.arg(d.array).arg(d.index).arg(m.text(s)).arg(m.listIndex(s)).arg(m.checked(s))
                   .arg(m.state(s).items.join(u';'));
    }
    // Columns 0 to 2 of every grid row are appended after the controls. A form without a grid adds
    // nothing.
    if (const AreaGrid* g = m.grid())
        for (int r = 0; r < g->rows(); ++r)
            out << u"grid%1=%2,%3,%4"_s.arg(r).arg(g->cell(r, 0), g->cell(r, 1), g->cell(r, 2));
    return out;
}

// The reader checks this two-line header: a section line, then a marker chosen by kind. Any kind
// other than 5 or 6 gets the cancellation marker. refusedFiles shows that a wrong marker or no
// header is refused.
QString header(int kind)
{
    const QString marker = kind == 5 ? u"***勘查地质调查***"_s : kind == 6 ? u"***勘查转让申请***"_s : u"***勘查注销申请***"_s;
    return u"[勘查项目申请]\r\n"_s + marker + u"\r\n"_s;
}

}  // namespace

// All tests share one TempProgramFolder, seeded once in initTestCase. fileNo keeps the names of
// files written by different rows and tests distinct within that folder.
class TestSurveyTransferCancelFiles : public QObject {
    Q_OBJECT

    testing::TempProgramFolder folder;
    int fileNo = 0;

    // Encodes the content as GBK and writes it to a new in<n>.txt in the program folder, so loader
    // tests can feed hand-written bodies.
    QString writeText(const QString& content)
    {
        const QString path = folder.file(u"in%1.txt"_s.arg(++fileNo));
        testing::writeFile(path, core::toGbk(content));
        return path;
    }

private slots:
    // A failed seed fails initTestCase, and QtTest then runs none of the other tests.
    void initTestCase() { QVERIFY(folder.seed(u"xmlmb"_s)); }

    // Saved, cleared and loaded: every control comes back as it was, but the fields that the
    // exchange file does not carry.
    void roundTrip_data()
    {
        // Six rows: each of the kinds 5, 6 and 7 saved once as text and once as an exchange file.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("exchange");
        for (int kind : {5, 6, 7}) {
            QTest::addRow("kind %d text", kind) << kind << false;
            QTest::addRow("kind %d exchange", kind) << kind << true;
        }
    }
    void roundTrip()
    {
        QFETCH(int, kind);
        QFETCH(bool, exchange);
        FileFixture saved(kind, folder.path());
        fillEverything(saved);
        // Only the exchange format drops fields: a labelled control whose label has no field code
        // for this kind is left out of both snapshots. Unlabelled controls are always compared,
        // and the text format compares everything.
        QSet<QString> notCarried;
        for (int s = 0; exchange && s < saved.model.controlCount(); ++s) {
            const ControlDesign& d = saved.model.controlDesign(s);
            if (!d.label.isEmpty() && LabelToFieldCode(saved.state, kind, d.label).isEmpty())
                notCarried.insert(d.label);
        }
        // Taken before the save, so it also shows that saving changes no control.
        const QStringList before = snapshot(saved.model, notCarried);
        const QString path = folder.file(u"rt%1.%2"_s.arg(kind).arg(exchange ? u"xml"_s : u"txt"_s));
        QVERIFY(exchange ? saved.service.SaveExchangeXml(kind, path) : saved.service.SaveSubmissionFile(kind, path));

        // The same form cleared and loaded again, and a fresh form opened on the file.
        saved.type("KnData", 0, u"改过"_s);
        saved.prompter.answers.enqueue(core::MsgAnswer::No);  // the save question before the load
        // The queued No answers the save question raised by the edit above, so the edit is
        // discarded. The load must then bring back every saved value and leave the form unchanged.
        QVERIFY(saved.load(path));
        QVERIFY(!saved.changed());
        QCOMPARE(snapshot(saved.model, notCarried), before);
        // A second fixture with no edits opens the same file, so no answer needs to be queued and
        // nothing left over in `saved` can hide a reader gap.
        FileFixture fresh(kind, folder.path());
        QVERIFY(fresh.load(path));
        QCOMPARE(snapshot(fresh.model, notCarried), before);
        // The transfer form's office document number is not taken from the file and keeps its
        // fixed text after the load.
        if (kind == 6)
            QCOMPARE(fresh.text("KsData", 1), u" (   )探转[     ]   号"_s);
        // Derived values are rebuilt on load. The dates give 24 months, and the extremes come back
        // from the loaded grid through gridOutline.
        if (kind == 5) {
            QCOMPARE(fresh.text("Kn1LAB", 2), u"共 24 个月"_s);
            QCOMPARE(fresh.text("Kn2TxT", 2), u"116°30′00″"_s);
            QCOMPARE(fresh.text("Kn2TxT", 5), u"40°10′00″"_s);
        }
    }

    // The transfer writer leaves disabled boxes out; the other writers write them, and no loader
    // fills them.
    void disabledBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("written");
        // Rows name a disabled box and whether the writer puts its "label=value" line into the
        // text file.
        QTest::newRow("transfer approval") << 6 << "KN3TxT" << 2 << false;
        QTest::newRow("transfer approval date") << 6 << "KN3TxT" << 3 << false;
        QTest::newRow("survey extreme") << 5 << "Kn2TxT" << 2 << true;
    }
    void disabledBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(bool, written);
        FileFixture f(kind, folder.path());
        // The value goes straight into the model, so it reaches a box the user could not edit.
        const int slot = f.model.slot(array, index);
        f.model.setText(slot, u"办公室填写"_s);
        // One ordinary field is filled, so the check at the end shows the load really ran while
        // the disabled box stayed empty.
        f.model.setText(u"KnData"_s, 0, u"项目"_s);
        const QString path = folder.file(u"disabled%1.txt"_s.arg(++fileNo));
        QVERIFY(f.service.SaveSubmissionFile(kind, path));
        const QString text = core::fromGbk(testing::readFile(path));
        // Searches the decoded file for the exact "label=value" line of the disabled box.
        QCOMPARE(text.contains(f.model.controlDesign(slot).label + u"=办公室填写"_s), written);
        QVERIFY(f.load(path));
        // Whether or not the line was written, the load leaves the disabled box empty.
        QCOMPARE(f.model.text(slot), QString());
        QCOMPARE(f.text("KnData", 0), u"项目"_s);
    }

    void loaderCases_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // Each row is a body placed after header(kind), the label of the box to check, and the
        // text expected there. An empty expected text means the reader must leave the box empty.
        QTest::newRow("continuation before the first field is dropped")
            << 7 << u"***丢掉\r\n项目名称=甲\r\n"_s << u"项目名称"_s << u"甲"_s;
        QTest::newRow("key with blanks matched, value keeps its blanks")
            << 6 << u"  受让人  =  乙公司\r\n"_s << u"受让人"_s << u"  乙公司"_s;
        QTest::newRow("approval is ignored") << 6 << u"审批机关意见=同意\r\n"_s << u"审批机关意见"_s << QString();
        QTest::newRow("approval date is ignored") << 6 << u"批准日期=2009-1-1\r\n"_s << u"批准日期"_s << QString();
        QTest::newRow("reason over two lines holding =")
            << 7 << u"注销原因=完成\r\n***宽度=2米\r\n"_s << u"注销原因"_s << u"完成\r\n宽度=2米"_s;
        // The stored code 2 selects the list entry that begins with it, so the box shows the
        // entry's full text.
        QTest::newRow("dispute by its code") << 6 << u"探矿权属有无争议=2\r\n"_s << u"探矿权属有无争议"_s << u"2 有争议"_s;
        QTest::newRow("survey combo by its code") << 5 << u"工作类别=2\r\n"_s << u"工作类别"_s << u"2. 类9项2"_s;
        QTest::newRow("superior's opinion takes Esc-free text")
            << 6 << u"主管部门意见=同意\r\n***转让\r\n"_s << u"主管部门意见"_s << u"同意\r\n转让"_s;
    }
    void loaderCases()
    {
        QFETCH(int, kind);
        QFETCH(QString, body);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        FileFixture f(kind, folder.path());
        // Every loaded file must bind, so a refused header would fail here rather than at the
        // comparison.
        QVERIFY(f.load(writeText(header(kind) + body)));
        QCOMPARE(f.model.text(f.model.slotByLabel(label)), expected);
        // Office box KsData(0) stays empty and the form unchanged whatever the body holds.
        QCOMPARE(f.text("KsData", 0), QString());
        QVERIFY(!f.changed());
    }

    // The coordinate system line of the geological-survey form: empty reads as 1954, 3 selects
    // nothing; the last grid row counts without a blank line after it.
    void surveyCoordinateLines_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("xian");
        QTest::addColumn<int>("rows");
        // An empty value unchecks Coor_Type(0) and checks Coor_Type(1). Value 3 keeps the form's
        // own initial choice, which these rows show is Coor_Type(0). Value 2 also checks
        // Coor_Type(0).
        QTest::newRow("empty value") << u"坐标系统=\r\n"_s << false << 2;
        QTest::newRow("value 3 leaves the choice") << u"坐标系统=3\r\n"_s << true << 2;
        QTest::newRow("value 2") << u"坐标系统=2\r\n"_s << true << 2;
        // Four points with no line break after the last one load as six grid rows. The last point
        // still reaches the grid.
        QTest::newRow("last row without a blank line")
            << u"区域范围=\r\n序号,经度坐标,纬度坐标(坐标点数:4)\r\n1,116.3,40.1\r\n2,116.35,40.1\r\n3,116.35,40.05\r\n4,0,0"_s
            << true << 6;
    }
    void surveyCoordinateLines()
    {
        QFETCH(QString, body);
        QFETCH(bool, xian);
        QFETCH(int, rows);
        FileFixture f(5, folder.path());
        QVERIFY(f.load(writeText(header(5) + body)));
        // xian stands for Coor_Type(0) being checked, and the two options are always checked
        // opposite to each other.
        QCOMPARE(f.model.checked(f.slot("Coor_Type", 0)), xian);
        QCOMPARE(f.model.checked(f.slot("Coor_Type", 1)), !xian);
        QCOMPARE(f.model.grid()->rows(), rows);
        if (rows > 2) {
            // The extremes follow the loaded grid: Kn2TxT(3) holds the greatest longitude, 116.35,
            // shown as 116°35′00″.
            QCOMPARE(f.model.grid()->cell(4, 1), u"0"_s);
            QCOMPARE(f.text("Kn2TxT", 3), u"116°35′00″"_s);
        }
    }

    // Files the form refuses leave it exactly as it was, its binding and unsaved edits included.
    void refusedFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("content");
        // Each row is a file the form must refuse: the other kind's header, or no header at all.
        QTest::newRow("transfer file into the cancellation form") << 7 << header(6) + u"项目名称=乙\r\n"_s;
        QTest::newRow("cancellation file into the transfer form") << 6 << header(7) + u"项目名称=乙\r\n"_s;
        QTest::newRow("no header") << 5 << u"项目名称=乙\r\n"_s;
    }
    void refusedFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, content);
        FileFixture f(kind, folder.path());
        // A made-up binding and an unsaved edit, so the test can show that a refused load touches
        // neither.
        f.state.DocPath[kind] = u"/old.txt"_s;
        f.type("KnData", 0, u"甲"_s);
        const QStringList before = snapshot(f.model);
        // Answers the save question the edit raises before the load is tried.
        f.prompter.answers.enqueue(core::MsgAnswer::No);
        QVERIFY(!f.load(writeText(content)));
        QCOMPARE(snapshot(f.model), before);
        QCOMPARE(f.state.DocPath[kind], u"/old.txt"_s);
        QVERIFY(f.changed());
        // The refusal is reported through the prompter with this exact message.
        QCOMPARE(f.prompter.lastText(), u"文件格式不正确,提取数据不完整..."_s);
    }

    // The full check: an empty form lists its faults, a filled one passes the quick and full checks.
    void checks_data()
    {
        // The expected line counts are written as sums. `last` only has to be contained in the
        // final line, while `first` must match the first line exactly.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("faults");
        QTest::newRow("geological survey") << 5 << u"【项目名称】不能为空"_s << u"坐标"_s << 4 + 11 + 3 + 1 + 2;
        QTest::newRow("transfer") << 6 << u"【项目名称】不能为空"_s << u"【受让人经济类型】不能为空"_s << 4 + 13 + 4 + 16 + 1;
        QTest::newRow("cancellation") << 7 << u"【项目名称】不能为空"_s << u"【勘查阶段】不能为空"_s << 6 + 5 + 3;
    }
    void checks()
    {
        QFETCH(int, kind);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, faults);
        FileFixture f(kind, folder.path());
        f.state.CurrentKind = kind;
        // The report is split on CRLF with empty lines dropped, so its line count is the number of
        // faults.
        const QStringList lines = f.service.WriteErrorReport(kind).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), first);
        QVERIFY2(lines.value(lines.size() - 1).contains(last), qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.size(), faults);
        // Besides returning the text, the report is also written into the program folder.
        QVERIFY(QFile::exists(folder.file(u"错误信息.txt"_s)));
        // The quick check looks at typed values only: a fill date that is no date stops it.
        QVERIFY(f.service.CheckCurrentInput(kind));
        f.model.setText(f.model.slotByLabel(u"填表时间"_s), u"明天"_s);
        QVERIFY(!f.service.CheckCurrentInput(kind));
        QVERIFY(f.prompter.lastText().contains(u"填表时间"_s));

        // Filled with values the rules accept.
        const QMap<QString, QString> values = {
            {u"填表时间"_s, u"2009-6-1"_s},         {u"资格证号"_s, u"12345678901234"_s},
            {u"许可证号"_s, u"T12345678901234567"_s}, {u"申请有效期起"_s, u"2009-1-1"_s},
            {u"申请有效期止"_s, u"2011-1-1"_s},      {u"有效期起"_s, u"2005-1-1"_s},
            {u"有效期止"_s, u"2009-1-1"_s},          {u"原有效期起"_s, u"2005-1-1"_s},
            {u"原有效期止"_s, u"2009-1-1"_s},        {u"原许可证号"_s, u"T12345678901234567"_s},
            {u"邮编"_s, u"100083"_s},                {u"申请人邮编"_s, u"100083"_s},
            {u"初审日期"_s, u"2009-6-1"_s}};
        const QStringList numbers = {u"调查面积"_s, u"使用费缴纳情况"_s, u"探矿权评估值"_s, u"转让价格"_s,
                                     u"勘查面积"_s, u"已完成的勘查投入"_s, u"应缴纳使用费"_s, u"减免使用费"_s,
                                     u"实缴使用费"_s, u"应缴价款"_s, u"减免价款"_s, u"实缴价款"_s,
                                     u"第一勘查年度"_s, u"国家投资"_s, u"第二勘查年度"_s, u"第三勘查年度"_s,
                                     u"地方投资"_s, u"企业投资"_s, u"外商投资"_s, u"个人投资"_s, u"其他投资"_s,
                                     u"受让人邮编"_s, u"勘查单位邮编"_s, u"准备投资规模"_s};
        // Editable combos get a typed entry and fixed combos their first entry. Disabled controls
        // and office boxes are skipped, as in fillEverything.
        for (int s = 0; s < f.model.controlCount(); ++s) {
            const ControlDesign& d = f.model.controlDesign(s);
            if (!f.model.enabled(s) || d.array == u"KsData"_s)
                continue;
            if (d.kind == ControlKind::ComboBox)
                d.has(FlagEditable) ? f.model.setText(s, u"201 铁"_s) : f.model.setListIndex(s, 0);
            else if (d.kind == ControlKind::TextBox)
                f.model.setText(s, values.value(d.label, numbers.contains(d.label) ? u"10"_s : u"某某"_s));
        }
        // These labels are set back to "0" after the fill. slotByLabel gives a negative slot when
        // the form lacks the label, and that label is skipped.
        for (const char* zero : {"第二勘查年度", "第三勘查年度", "地方投资", "企业投资", "外商投资", "个人投资", "其他投资"})
            if (const int s = f.model.slotByLabel(QString::fromUtf8(zero)); s >= 0)
                f.model.setText(s, u"0"_s);
        // Only the survey form has a grid. Without points its full check would report the
        // coordinate fault.
        if (kind == 5)
            f.model.grid()->setDataRows({{u"116.3000"_s, u"40.1000"_s}, {u"116.3500"_s, u"40.1000"_s},
                                         {u"116.3500"_s, u"40.0500"_s}, {u"116.3000"_s, u"40.0500"_s},
                                         {u"0"_s, u"0"_s}});
        // An empty report means the full check found no fault.
        QCOMPARE(f.service.WriteErrorReport(kind), QString());
        // The earlier failed quick check left a prompt. Clearing the list lets the last check
        // prove that a passing check asks nothing.
        f.prompter.asked.clear();
        QVERIFY(f.service.CheckCurrentInput(kind));
        QVERIFY(f.prompter.asked.isEmpty());
    }
};

// Runs under a QCoreApplication; no widgets are created.
QTEST_GUILESS_MAIN(TestSurveyTransferCancelFiles)
#include "tst_survey_transfer_cancel_files.moc"
