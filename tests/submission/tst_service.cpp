// The submission service behind the main window's commands: a new-grant application filled, checked,
// saved as text and as an exchange file, and opened again into a fresh form with nothing lost.
#include "SubmissionTestSupport.h"

#include "forms/FormRules.h"
#include "submission/SubmissionServiceImpl.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fills what the new-grant quick check and full check ask for, including the block counts and the
// totals.
void fillApplication(FormModel& m)
{
    fixtures::fillCodeLists(m);
    const QList<QPair<QString, QString>> values = {
        {u"项目名称"_s, u"甲地铜矿普查"_s},   {u"申请人名称"_s, u"乙地质勘查院"_s}, {u"勘查单位名称"_s, u"丙队"_s},
        {u"资格证号"_s, u"12345678901234"_s}, {u"填表时间"_s, u"2009-6-1"_s},        {u"勘查单位地址"_s, u"北京"_s},
        {u"地理位置"_s, u"某县"_s},           {u"申请有效期起"_s, u"2024-01-01"_s},   {u"申请有效期止"_s, u"2025-01-01"_s},
        {u"第一勘查年度"_s, u"10"_s},         {u"国家投资"_s, u"10"_s},               {u"法人代表"_s, u"丁"_s},
        {u"地址"_s, u"北京"_s},               {u"邮编"_s, u"100083"_s},               {u"电话"_s, u"010-1"_s},
        {u"联络员"_s, u"戊"_s},               {u"工作任务目的"_s, u"查明矿体规模\r\n估算资源量"_s},
        {u"工作人员配备"_s, u"10人"_s},       {u"所在行政区"_s, u"110108"_s},         {u"工作量"_s, u"钻探\r\n槽探"_s},
        {u"附件"_s, u"①\r\n②"_s}};
    for (const auto& [label, text] : values)
        m.setText(m.slotByLabel(label), text);
    // Every Kn1COM combo gets index 1, which the code lists filled above provide.
    for (int s : m.arraySlots(u"Kn1COM"_s))
        m.setListIndex(s, 1);
    m.setText(m.slotByLabel(u"勘查矿种"_s), u"40100 铜"_s);  // the mineral combo shows code and name
    // Kn1LAB 40 and 41 hold totals that the form itself would compute from the plan.
    m.setText(u"Kn1LAB"_s, 40, u"10"_s);
    m.setText(u"Kn1LAB"_s, 41, u"10"_s);
    m.setChecked(m.slot(u"Coor_Type"_s, 0), false);
    m.setChecked(m.slot(u"Coor_Type"_s, 1), true);
    // The grid's data rows are set directly: three points and a 0,0 row.
    m.grid()->setDataRows({{u"116.3000"_s, u"40.1000"_s}, {u"116.3500"_s, u"40.1000"_s},
                           {u"116.3500"_s, u"40.0500"_s}, {u"0"_s, u"0"_s}});
    // The block counts 区块计算 wrote: basic, quarter, small.
    m.setText(u"Kn1TxT"_s, 24, u"8"_s);
    m.setText(u"Kn1TxT"_s, 25, u"4"_s);
    m.setText(u"Kn1TxT"_s, 26, u"10"_s);
}

// Builds the same comparison as the loader tests, but the coordinate choice is packed into one
// entry and the grid gives only its two coordinates per row.
QStringList fieldValues(const FormModel& m, bool exchangeOnly, const AppState& state)
{
    QStringList out;
    for (int s = 0; s < m.controlCount(); ++s) {
        const ControlDesign& d = m.controlDesign(s);
        if ((d.kind != ControlKind::TextBox && d.kind != ControlKind::ComboBox) || !m.enabled(s) || d.array == u"KsData"_s)
            continue;
        // Labels without an exchange field code are left out when only the exchange file is
        // compared.
        if (exchangeOnly && LabelToFieldCode(state, KindNew, d.label).isEmpty())
            continue;
        out << d.label + u"="_s + m.text(s);
    }
    out << u"coor=%1%2"_s.arg(m.checked(m.slot(u"Coor_Type"_s, 0))).arg(m.checked(m.slot(u"Coor_Type"_s, 1)));
    for (const auto& row : m.grid()->dataRows())
        out << row[0] + u","_s + row[1];
    return out;
}

}  // namespace

class TestService : public QObject {
    Q_OBJECT

    testing::TempProgramFolder folder;

private slots:
    void initTestCase() { QVERIFY(fixtures::seedTemplates(folder)); }

    void fillCheckSaveAndOpenAgain_data()
    {
        QTest::addColumn<bool>("exchange");
        QTest::newRow("text") << false;
        QTest::newRow("exchange") << true;
    }
    void fillCheckSaveAndOpenAgain()
    {
        QFETCH(bool, exchange);
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel form(fixtures::newTabDesign());
        FormModel* open = &form;
        testing::ScriptedPrompter prompter;
        // The service finds the open form through the first lookup, which returns nullptr for
        // every kind but KindNew. The second lookup names only the region code 110108.
        SubmissionServiceImpl service(state, prompter, [&open](int kind) { return kind == KindNew ? open : nullptr; },
                                      [](const QString& code) { return code == u"110108"_s ? u"海淀区"_s : QString(); });

        // An empty form fails the quick check with its first fault.
        QVERIFY(!service.CheckCurrentInput(KindNew));
        // The first missing field stops the quick check and is the one reported.
        QCOMPARE(prompter.lastText(), u"填表时间不能为空..."_s);

        fillApplication(form);
        QVERIFY(service.CheckCurrentInput(KindNew));
        // An empty report means the full check found no fault.
        QCOMPARE(service.WriteErrorReport(KindNew), QString());

        // The exchange command writes XML even for a name typed without the extension.
        const QString path = folder.file(exchange ? u"申请_x"_s : u"申请.txt"_s);
        prompter.asked.clear();
        QVERIFY(exchange ? service.SaveExchangeXml(KindNew, path) : service.SaveSubmissionFile(KindNew, path));
        QVERIFY(prompter.asked.isEmpty());
        // Only the XML header is looked for, which tells the two formats apart.
        QCOMPARE(testing::readFile(path).startsWith("<?xml"), exchange);

        // Opening: the kind is told and confirmed, and the form of that kind loads the file.
        const QString openPath = exchange ? path + u".xml"_s : path;
        if (exchange)
            QVERIFY(QFile::rename(path, openPath));
        AppState reading;
        fixtures::initState(reading, folder.path(), 0);
        // The reading dictionary holds only copper, the mineral the filled form uses.
        reading.MineralCodes = {{2, 40100, u"铜"_s}};
        FormModel fresh(fixtures::newTabDesign());
        fixtures::fillCodeLists(fresh);
        open = &fresh;
        // This lookup returns the fresh form for any kind.
        SubmissionServiceImpl opener(reading, prompter, [&open](int) { return open; },
                                     [](const QString& code) { return code == u"110108"_s ? u"海淀区"_s : QString(); });
        // The Yes answers the kind confirmation whose text is checked below.
        prompter.answers.enqueue(core::MsgAnswer::Yes);
        QCOMPARE(exchange ? opener.GetXmlFileKind(openPath) : opener.GetTextFileKind(openPath), int(KindNew));
        QCOMPARE(prompter.lastText(), u"此文件为勘查【新立】项目内容,确认吗?"_s);
        reading.CurrentKind = KindNew;
        QVERIFY(opener.LoadSubmission(fresh, KindNew, openPath));
        // Both sides are filtered with the writer's state, so the exchange comparison keeps the
        // same labels.
        QCOMPARE(fieldValues(fresh, exchange, state), fieldValues(form, exchange, state));
        if (!exchange)
            return;
        // Not carried in the exchange file: the region code and the block counts. With the region
        // code typed back, the full check asks for the block calculation.
        QCOMPARE(fresh.text(fresh.slotByLabel(u"所在行政区"_s)), QString());
        QCOMPARE(fresh.text(fresh.slotByLabel(u"基本区块数"_s)), QString());
        fresh.setText(fresh.slotByLabel(u"所在行政区"_s), u"110108"_s);
        fresh.setText(u"Kn1LAB"_s, 40, u"10"_s);  // the totals the form computes from the plan
        fresh.setText(u"Kn1LAB"_s, 41, u"10"_s);
        // With the region code and totals back, only the block counts are still missing. The full
        // check reports that one line.
        QCOMPARE(opener.WriteErrorReport(KindNew), u"【区域坐标】区块数不能为空(请进行区块计算)\r\n"_s);
    }

    void loadClearsByTheFormsRules()
    {
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel form(fixtures::newTabDesign());
        // Both boxes hold text before loading, so the result shows what clearing does to each.
        form.setText(form.slotByLabel(u"附件"_s), u"old"_s);
        form.setText(form.slotByLabel(u"备注"_s), u"old"_s);
        testing::ScriptedPrompter prompter;
        SubmissionServiceImpl service(state, prompter, [&form](int) { return &form; });
        const QString path = folder.file(u"min.txt"_s);
        QVERIFY(testing::writeFile(path, "[\xbf\xb1\xb2\xe9\xcf\xee\xc4\xbf\xc9\xea\xc7\xeb]\r\n***\xbf\xb1\xb2\xe9\xd0\xc2\xc1\xa2\xc9\xea\xc7\xeb***\r\n"));
        QVERIFY(service.LoadSubmission(form, KindNew, path));
        QCOMPARE(form.text(form.slotByLabel(u"备注"_s)), QString());
        QString preset;
        // The loop keeps the last preset's assignments, joined by CR LF, as the expected
        // attachment text.
        for (const PresetRule& p : NewTabRules().presets)
            preset = p.assignments.join(u"\r\n"_s);
        QCOMPARE(form.text(form.slotByLabel(u"附件"_s)), preset);
    }

    void closedFormRefuses()
    {
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        testing::ScriptedPrompter prompter;
        // No form is open for any kind, so every command has nothing to work on.
        SubmissionServiceImpl service(state, prompter, [](int) { return nullptr; });
        QVERIFY(!service.CheckCurrentInput(KindNew));
        QVERIFY(!service.SaveSubmissionFile(KindNew, folder.file(u"c.txt"_s)));
        QCOMPARE(prompter.lastText(), u"无法打开文件,保存文件失败..."_s);
        // The refused save leaves no file behind.
        QVERIFY(!QFile::exists(folder.file(u"c.txt"_s)));
        QCOMPARE(service.WriteErrorReport(KindNew), QString());
        // The error list path is the program folder's 错误信息.txt even when no form is open.
        QCOMPARE(service.errorListPath(), folder.file(u"错误信息.txt"_s));
    }

    void errorListThatCannotBeWrittenSaysSo()
    {
        AppState state;
        // The program folder is then created as a plain file, so the error list cannot be written
        // inside it.
        fixtures::initState(state, folder.file(u"blocked"_s), KindCancel);
        QVERIFY(testing::writeFile(folder.file(u"blocked"_s), "x"));
        FormModel form(fixtures::delTabDesign());
        testing::ScriptedPrompter prompter;
        SubmissionServiceImpl service(state, prompter, [&form](int) { return &form; });
        // The empty cancel form still yields a non-empty report, and the failed write is
        // announced.
        QVERIFY(!service.WriteErrorReport(KindCancel).isEmpty());
        QVERIFY(prompter.lastText().startsWith(u"无法写入错误信息文件【"_s));
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
