// The full check: the error list of every form, byte for byte, and the error list file.
#include "SubmissionTestSupport.h"

#include "core/Codec.h"
#include "forms/DrawAreaDesign.h"
#include "submission/ErrorReport.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds one "cannot be empty" entry per label, keeping the given order. The expected lists can
// then follow the order in which the checker reports fields.
QStringList blanks(const QStringList& labels)
{
    QStringList out;
    for (const QString& l : labels)
        out << u"【"_s + l + u"】不能为空"_s;
    return out;
}

// Entry for both totals being 0. Empty new, change, extension and survey forms report it, and
// empty retention and transfer forms do not.
const QString zeroTotals = u"【勘查投入总计】和【资金来源总计】不能为0"_s;
// Entry for a region code that is not six characters. A blank code gives this entry right after
// its own blank entry.
const QString noRegion = u"【所在行政区】应该填写6位政区编码"_s;
// Entry for a grid with no valid region. The test data always place it after every other entry of
// the list.
const QString noArea = u"【区域坐标】数据中无有效区域"_s;

// Knows exactly one code, 110108. Any other text returns an empty name, which the checks report as
// "not found"; see the row "region not found".
QString lookup(const QString& code) { return code == u"110108"_s ? u"海淀区"_s : QString(); }

using Values = QList<QPair<QString, QString>>;

// A complete, valid new-grant application.
void fillValidNewTab(FormModel& m)
{
    // The code lists must be in place because setListIndex(s, 1) below picks the second item of
    // each combo.
    fixtures::fillCodeLists(m);
    // Values are placed by label, not by array and index, so one fill serves designs whose arrays
    // are laid out differently. The 14-character qualification number and 6-digit postcode satisfy
    // the length rules, since the "valid" row expects no entry.
    const Values values = {{u"项目名称"_s, u"P"_s},          {u"申请人名称"_s, u"A"_s},   {u"勘查单位名称"_s, u"U"_s},
                           {u"资格证号"_s, u"12345678901234"_s}, {u"填表时间"_s, u"2024-1-1"_s},
                           {u"勘查单位地址"_s, u"addr"_s},     {u"地理位置"_s, u"G"_s},
                           {u"申请有效期起"_s, u"2024-01-01"_s}, {u"申请有效期止"_s, u"2025-01-01"_s},
                           {u"第一勘查年度"_s, u"10"_s},        {u"国家投资"_s, u"10"_s},    {u"法人代表"_s, u"L"_s},
                           {u"地址"_s, u"addr"_s},             {u"邮编"_s, u"100083"_s},   {u"电话"_s, u"tel"_s},
                           {u"联络员"_s, u"man"_s},            {u"工作任务目的"_s, u"aim"_s}, {u"工作人员配备"_s, u"staff"_s},
                           {u"所在行政区"_s, u"110108"_s},      {u"工作量"_s, u"W"_s}};
    for (const auto& [label, text] : values)
        m.setText(m.slotByLabel(label), text);
    // Every Kn1COM combo gets index 1. This includes 单位性质, whose second choice makes 经济类型
    // required; see the unit-nature rows of newTabFaults.
    for (int s : m.arraySlots(u"Kn1COM"_s))
        m.setListIndex(s, 1);
    // Kn1LAB 40 and 41 hold the two totals. Being equal and non-zero, they pass both the zero
    // check and the equality check.
    m.setText(u"Kn1LAB"_s, 40, u"10"_s);
    m.setText(u"Kn1LAB"_s, 41, u"10"_s);
    // Three corners and then the "0","0" end row. The blockCounts "grid" case removes that row and
    // gets the missing-end-marker entry instead.
    m.grid()->setDataRows({{u"116.3"_s, u"40.1"_s}, {u"116.4"_s, u"40.1"_s}, {u"116.4"_s, u"40.0"_s}, {u"0"_s, u"0"_s}});
    // The block counts of that area (基本区块数, 四分之一区块数, 小区块数).
    m.setText(u"Kn1TxT"_s, 24, u"25"_s);
    m.setText(u"Kn1TxT"_s, 25, u"10"_s);
    m.setText(u"Kn1TxT"_s, 26, u"22"_s);
}

// The change family's own fields of a complete application, on top of fillValidNewTab; the
// new-grant form has none of them.
void fillValidChangePage(FormModel& m)
{
    // Both licence numbers have 13 characters, the length the "licence checked" rows of
    // formDifferences use as their good value.
    const Values values = {{u"原项目名称"_s, u"OP"_s},   {u"原许可证号"_s, u"0100000820001"_s},
                           {u"首次设立时间"_s, u"2001-03-01"_s}, {u"首次设立许可证号"_s, u"0100000110001"_s},
                           {u"完成情况"_s, u"done"_s},   {u"变更内容"_s, u"content"_s},
                           {u"申请理由"_s, u"reason"_s}};
    // A label absent from the design gives a negative slot and is skipped, so on the new-grant
    // design this call changes nothing.
    for (const auto& [label, text] : values)
        if (const int slot = m.slotByLabel(label); slot >= 0)
            m.setText(slot, text);
}

// Entry for missing block counts. blockCounts shows that one empty or whitespace-only count raises
// it, while three zeros pass.
const QString noBlocks = u"【区域坐标】区块数不能为空(请进行区块计算)"_s;

}  // namespace

// QtTest cases for the error list. They cover the exact lists of empty forms, faults in single
// fields, differences between form kinds, and the written error list file with its encoding.
class TestErrorReport : public QObject {
    Q_OBJECT

private slots:
    // Each row is a kind and the exact CR LF text of that kind's empty-form list. The order of the
    // blanks() calls is the order in which entries are reported: cover, first page, combos,
    // workload, change page, then totals, region and area.
    void emptyForms_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        const QStringList newFirst = {u"地理位置"_s, u"申请有效期起"_s, u"申请有效期止"_s, u"第一勘查年度"_s, u"法人代表"_s,
                                      u"地址"_s, u"邮编"_s, u"电话"_s, u"联络员"_s, u"工作任务目的"_s, u"工作人员配备"_s,
                                      u"所在行政区"_s};
        // 经济类型 is left out: on an empty form 单位性质 has no choice, and the economy type is required
        // only for some choices of it.
        const QStringList combos = {u"勘查矿种"_s, u"勘查阶段"_s, u"项目性质"_s, u"探矿权取得方式"_s, u"单位性质"_s};
        const QStringList changeCover = {u"项目名称"_s, u"申请人名称"_s, u"勘查单位名称"_s, u"资格证号"_s, u"填表时间"_s,
                                         u"原项目名称"_s, u"原许可证号"_s, u"勘查单位地址"_s};
        const QStringList changePage = {u"首次设立时间"_s, u"首次设立许可证号"_s, u"完成情况"_s, u"变更内容"_s, u"申请理由"_s};

        QTest::newRow("new") << 1
                             << fixtures::crLfLines(blanks({u"项目名称"_s, u"申请人名称"_s, u"勘查单位名称"_s, u"资格证号"_s,
                                                u"填表时间"_s, u"勘查单位地址"_s})
                                        + blanks(newFirst) + blanks(combos) + blanks({u"工作量"_s})
                                        + QStringList{zeroTotals, noRegion, noArea});
        QTest::newRow("change") << 2
                                << fixtures::crLfLines(blanks(changeCover) + blanks(newFirst) + blanks(combos) + blanks({u"工作量"_s})
                                           + blanks(changePage) + QStringList{zeroTotals, noRegion, noArea});
        QTest::newRow("extension") << 3
                                   << fixtures::crLfLines(blanks(changeCover) + blanks(newFirst) + blanks(combos)
                                              + blanks({u"工作量"_s}) + blanks(changePage)
                                              + QStringList{zeroTotals, noRegion, noArea});
        // Retention (kind 4) also drops the workload and the zero-totals entry. formDifferences
        // confirms that blank workload, blank aim and zero totals pass for it.
        QStringList retentionFirst = newFirst;
        retentionFirst.removeAll(u"工作任务目的"_s);
        retentionFirst.removeAll(u"工作人员配备"_s);
        QTest::newRow("retention") << 4
                                   << fixtures::crLfLines(blanks(changeCover) + blanks(retentionFirst) + blanks(combos)
                                              + blanks(changePage) + QStringList{noRegion, noArea});
        // The survey form has no region code field, so noRegion is absent, and it has no change
        // page.
        QTest::newRow("survey")
            << 5
            << fixtures::crLfLines(blanks({u"项目名称"_s, u"填表时间"_s, u"勘查单位名称"_s, u"资格证号"_s, u"调查面积"_s, u"地理位置"_s,
                               u"申请有效期起"_s, u"申请有效期止"_s, u"法定代表人"_s, u"单位地址"_s, u"邮编"_s, u"电话"_s,
                               u"联系人"_s, u"工作任务目的"_s, u"工作人员配备"_s, u"工作类别"_s, u"项目性质"_s,
                               u"经济类型"_s, u"工作量"_s})
                       + QStringList{zeroTotals, noArea});
        // Transfer and cancellation have no grid or totals, so their lists end with the last blank
        // field. Disabled fields such as the approval date do not appear.
        QTest::newRow("transfer")
            << 6
            << fixtures::crLfLines(blanks({u"项目名称"_s, u"转让申请人"_s, u"受让人"_s, u"填表时间"_s, u"申请人法人代表"_s,
                               u"申请人地址"_s, u"申请人电话"_s, u"申请人传真"_s, u"申请人邮编"_s,
                               u"探矿权转让原因及方式"_s, u"原许可证号"_s, u"原有效期起"_s, u"原有效期止"_s, u"转让价格"_s,
                               u"勘查面积"_s, u"地理位置"_s, u"勘查工作主要进展情况"_s, u"经济类型"_s,
                               u"探矿权属有无争议"_s, u"探矿权价款缴纳方式"_s, u"勘查资金来源"_s, u"受让人法定代表人"_s,
                               u"受让人地址"_s, u"受让人电话"_s, u"受让人传真"_s, u"受让人邮编"_s, u"受让目的"_s,
                               u"准备投资规模"_s, u"受让人资金条件"_s, u"受让人技术条件"_s, u"受让人设备条件"_s,
                               u"勘查单位名称"_s, u"勘查单位地址"_s, u"勘查单位邮编"_s, u"勘查单位电话"_s,
                               u"勘查单位传真"_s, u"勘查资格证号"_s, u"受让人经济类型"_s}));
        QTest::newRow("cancellation")
            << 7
            << fixtures::crLfLines(blanks({u"项目名称"_s, u"申请人名称"_s, u"勘查单位名称"_s, u"资格证号"_s, u"填表时间"_s,
                               u"许可证号"_s, u"有效期起"_s, u"有效期止"_s, u"使用费缴纳情况"_s, u"价款处置情况"_s,
                               u"注销原因"_s, u"勘查矿种"_s, u"注销类型"_s, u"勘查阶段"_s}));
    }
    // A fresh model with nothing filled and no code lists is compared as a whole string. Order and
    // the CR LF separators both matter.
    void emptyForms()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        FormModel m(fixtures::designForKind(kind));
        QCOMPARE(ListFormErrors(kind, m, lookup), expected);
    }

    // A complete change, extension or retention application on its real design has no fault.
    void filledChangeFamilyPasses_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("change") << 2;
        QTest::newRow("extension") << 3;
        QTest::newRow("retention") << 4;
    }
    // Both fills together must cover every required field of the three change-family designs. A
    // new required field in one of those designs makes this case fail.
    void filledChangeFamilyPasses()
    {
        QFETCH(int, kind);
        FormModel m(fixtures::designForKind(kind));
        fillValidNewTab(m);
        fillValidChangePage(m);
        QCOMPARE(ListFormErrors(kind, m, lookup), QString());
    }

    // On the forms with block counts, an area without a fault passes only with all three counts;
    // an area fault stays the area's one entry, and nothing else of the list changes.
    void blockCounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("counts");  // Kn1TxT(24), (25), (26)
        QTest::addColumn<QString>("change");      // "" none, "grid" an area fault, "region" a blank region code
        QTest::addColumn<QString>("expected");
        const QStringList all = {u"25"_s, u"10"_s, u"22"_s};
        // When the grid loses its closing row, this entry replaces noBlocks instead of joining it,
        // even though all three counts are blank.
        const QString badMarker = u"【区域坐标】最后一个区域没有结束标记\r\n"_s;
        const char* names[] = {"new", "change", "extension", "retention"};
        // The same eight rows are added for kinds 1 to 4, named through the names table by kind -
        // 1.
        for (int kind = 1; kind <= 4; ++kind) {
            const char* n = names[kind - 1];
            QTest::addRow("%s: all counts", n) << kind << all << QString() << QString();
            // Zeros count as present: the block check asks only that each count is filled and not
            // blank.
            QTest::addRow("%s: counts of 0", n) << kind << QStringList{u"0"_s, u"0"_s, u"0"_s} << QString() << QString();
            QTest::addRow("%s: no counts", n) << kind << QStringList{QString(), QString(), QString()} << QString()
                                              << noBlocks + u"\r\n"_s;
            QTest::addRow("%s: basic missing", n) << kind << QStringList{QString(), u"10"_s, u"22"_s} << QString()
                                                  << noBlocks + u"\r\n"_s;
            // A count made only of spaces is treated like an empty one.
            QTest::addRow("%s: quarter of blanks", n) << kind << QStringList{u"25"_s, u"  "_s, u"22"_s} << QString()
                                                      << noBlocks + u"\r\n"_s;
            QTest::addRow("%s: small missing", n) << kind << QStringList{u"25"_s, u"10"_s, QString()} << QString()
                                                  << noBlocks + u"\r\n"_s;
            QTest::addRow("%s: area fault comes first", n)
                << kind << QStringList{QString(), QString(), QString()} << u"grid"_s << badMarker;
            // A blank region adds its two entries before noBlocks, and nothing else changes.
            QTest::addRow("%s: blank region keeps its two entries", n)
                << kind << QStringList{QString(), QString(), QString()} << u"region"_s
                << u"【所在行政区】不能为空\r\n"_s + noRegion + u"\r\n"_s + noBlocks + u"\r\n"_s;
        }
    }
    // Starts from a form with no fault and writes the three counts. Then it either drops the
    // grid's end row or blanks the region code. fillValidChangePage leaves the new-grant form
    // unchanged.
    void blockCounts()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, counts);
        QFETCH(QString, change);
        QFETCH(QString, expected);
        FormModel m(fixtures::designForKind(kind));
        fillValidNewTab(m);
        fillValidChangePage(m);
        for (int i = 0; i < 3; ++i)
            m.setText(u"Kn1TxT"_s, 24 + i, counts[i]);
        if (change == u"grid"_s)
            m.grid()->setDataRows({{u"116.3"_s, u"40.1"_s}, {u"116.4"_s, u"40.1"_s}, {u"116.4"_s, u"40.0"_s}});
        else if (change == u"region"_s)
            m.setText(m.slotByLabel(u"所在行政区"_s), QString());
        QCOMPARE(ListFormErrors(kind, m, lookup), expected);
    }

    // The geological-survey form has an area but no block counts: its area passes without them.
    void surveyAreaNeedsNoCounts()
    {
        // Uses the survey form's own DrawAreaDesign rather than the hand-built drawAreaDesign
        // fixture.
        FormModel m(DrawAreaDesign());
        m.grid()->setDataRows({{u"116.3"_s, u"40.1"_s}, {u"116.4"_s, u"40.1"_s}, {u"116.4"_s, u"40.0"_s}, {u"0"_s, u"0"_s}});
        // The check matches the area prefix, so any area entry fails it whatever its message.
        QVERIFY(!ListDrawAreaErrors(m).contains(u"【区域坐标】"_s));
        QVERIFY(!ListDrawAreaErrors(m).isEmpty());  // the rest of the empty form is still reported
    }

    // Rows name fields by label, with some special keys: "@grid" resets the grid, and "@40" and
    // "@41" write the Kn1LAB totals. For 经济类型 the combo is always cleared and the row's text is
    // ignored.
    void newTabFaults_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("unitNature");  // list index of 单位性质; 1 keeps the valid form's choice
        QTest::addColumn<QString>("expected");
        QTest::newRow("valid") << Values{} << 1 << QString();
        QTest::newRow("project name of blanks") << Values{{u"项目名称"_s, u"   "_s}} << 1 << u"【项目名称】不能为空\r\n"_s;
        // "1O" holds a letter O, so it fails the numeric rule even though 个人投资 is not required and
        // may be blank.
        QTest::newRow("malformed field outside the required set")
            << Values{{u"个人投资"_s, u"1O"_s}} << 1 << u"【个人投资】应填写数值型数据\r\n"_s;
        QTest::newRow("blank optional field") << Values{{u"开户银行"_s, u" "_s}} << 1 << QString();
        QTest::newRow("value rules take the text unchanged")
            << Values{{u"邮编"_s, u" 10008 "_s}} << 1 << u"【邮编】位数填写不正确（应该为6位）\r\n"_s;
        QTest::newRow("first year 0") << Values{{u"第一勘查年度"_s, u"0"_s}} << 1 << u"【第一勘查年度】不能为0\r\n"_s;
        QTest::newRow("unit nature first entry: economy not required")
            << Values{{u"经济类型"_s, QString()}} << 0 << QString();
        QTest::newRow("unit nature second entry: economy required")
            << Values{{u"经济类型"_s, QString()}} << 1 << u"【经济类型】不能为空\r\n"_s;
        QTest::newRow("unit nature blank") << Values{{u"经济类型"_s, QString()}} << -1 << u"【单位性质】不能为空\r\n"_s;
        // The period bounds are traced here. 2024-01-01 to 2024-01-30 is 29 days and fails, while
        // to 2024-01-31 is 30 days and passes. Up to 2027-01-03 is 366+365+365+2 = 1098 days and
        // passes, and one day more fails.
        QTest::newRow("29 days") << Values{{u"申请有效期起"_s, u"2024-01-01"_s}, {u"申请有效期止"_s, u"2024-01-30"_s}} << 1
                                 << u"【有效期起止】不合理(两者相差为负值或小于30天或大于3年)\r\n"_s;
        QTest::newRow("30 days") << Values{{u"申请有效期起"_s, u"2024-01-01"_s}, {u"申请有效期止"_s, u"2024-01-31"_s}} << 1
                                 << QString();
        QTest::newRow("1098 days") << Values{{u"申请有效期起"_s, u"2024-01-01"_s}, {u"申请有效期止"_s, u"2027-01-03"_s}} << 1
                                   << QString();
        QTest::newRow("1099 days") << Values{{u"申请有效期起"_s, u"2024-01-01"_s}, {u"申请有效期止"_s, u"2027-01-04"_s}} << 1
                                   << u"【有效期起止】不合理(两者相差为负值或小于30天或大于3年)\r\n"_s;
        QTest::newRow("negative period") << Values{{u"申请有效期起"_s, u"2025-01-01"_s}, {u"申请有效期止"_s, u"2024-01-01"_s}}
                                         << 1 << u"【有效期起止】不合理(两者相差为负值或小于30天或大于3年)\r\n"_s;
        // With a blank start date only the blank entry appears; the period entry is not added.
        QTest::newRow("blank start date: no period entry")
            << Values{{u"申请有效期起"_s, QString()}} << 1 << u"【申请有效期起】不能为空\r\n"_s;
        // @40 at 0 with @41 blank gives the single zero-totals entry, not an unequal entry as
        // well.
        QTest::newRow("totals zero") << Values{{u"@40"_s, u"0"_s}, {u"@41"_s, QString()}} << 1 << zeroTotals + u"\r\n"_s;
        // Non-zero totals that differ give the equality entry instead of the zero entry.
        QTest::newRow("totals unequal") << Values{{u"@40"_s, u"10"_s}, {u"@41"_s, u"9.5"_s}} << 1
                                        << u"【勘查投入总计】和【资金来源总计】应该相等\r\n"_s;
        QTest::newRow("region five characters") << Values{{u"所在行政区"_s, u"11010"_s}} << 1 << noRegion + u"\r\n"_s;
        QTest::newRow("region ends in 00") << Values{{u"所在行政区"_s, u"110100"_s}} << 1
                                           << u"【所在行政区】应该填写6位县级政区编码（如果跨行政区，请填写主管行政区）\r\n"_s;
        // "11010x" has six characters, so it passes the length rule. It is then reported because
        // lookup returns no name, and the entry quotes the code.
        QTest::newRow("region not found") << Values{{u"所在行政区"_s, u"11010x"_s}} << 1
                                          << u"【所在行政区】11010x填写不正确(未找到此政区编码)\r\n"_s;
        QTest::newRow("region blank gives two entries") << Values{{u"所在行政区"_s, QString()}} << 1
                                                        << u"【所在行政区】不能为空\r\n"_s + noRegion + u"\r\n"_s;
        // The area entry follows the other entries even when the other fault is the very first
        // cover field.
        QTest::newRow("area entry comes last")
            << Values{{u"@grid"_s, QString()}, {u"项目名称"_s, QString()}} << 1
            << u"【项目名称】不能为空\r\n"_s + noArea + u"\r\n"_s;
    }
    // Starts from fillValidNewTab on the real new-grant design and sets 单位性质 from the row. The
    // row's changes are then applied in order.
    void newTabFaults()
    {
        QFETCH(Values, values);
        QFETCH(int, unitNature);
        QFETCH(QString, expected);
        FormModel m(fixtures::newTabDesign());
        fillValidNewTab(m);
        // -1 clears the selection; 0 and 1 pick the first and second code-list items.
        m.setListIndex(m.slotByLabel(u"单位性质"_s), unitNature);
        for (const auto& [label, text] : values) {
            if (label == u"@grid"_s)
                m.grid()->reset();
            else if (label.startsWith(u'@'))
                m.setText(u"Kn1LAB"_s, label.mid(1).toInt(), text);
            else if (label == u"经济类型"_s)
                m.setListIndex(m.slotByLabel(label), -1);
            else
                m.setText(m.slotByLabel(label), text);
        }
        QCOMPARE(ListNewTabErrors(m, lookup), expected);
    }

    // One field of a form set to a good and to a tested value: does the tested value add an entry?
    void formDifferences_data()
    {
        // Rows compare a form's list with the good value and with the tested value. "@totals"
        // writes both totals, with "@unequal" writing 4 and 5. "@combo" selects index 1, and any
        // other value for a combo clears it.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("tested");
        QTest::addColumn<bool>("reported");
        QTest::newRow("retention: zero totals pass") << 4 << u"@totals"_s << u"5"_s << u"0"_s << false;
        QTest::newRow("change: zero totals reported") << 2 << u"@totals"_s << u"5"_s << u"0"_s << true;
        QTest::newRow("retention: unequal totals reported") << 4 << u"@totals"_s << u"5"_s << u"@unequal"_s << true;
        QTest::newRow("retention: blank workload passes") << 4 << u"工作量"_s << u"W"_s << QString() << false;
        QTest::newRow("retention: blank aim passes") << 4 << u"工作任务目的"_s << u"A"_s << QString() << false;
        QTest::newRow("extension: blank aim reported") << 3 << u"工作任务目的"_s << u"A"_s << QString() << true;
        QTest::newRow("retention: first year 0 passes") << 4 << u"第一勘查年度"_s << u"5"_s << u"0"_s << false;
        QTest::newRow("extension: first year 0 reported") << 3 << u"第一勘查年度"_s << u"5"_s << u"0"_s << true;
        QTest::newRow("change: licence checked") << 2 << u"首次设立许可证号"_s << u"1234567890123"_s << u"12"_s << true;
        QTest::newRow("survey: first year 0 passes") << 5 << u"第一勘查年度"_s << u"5"_s << u"0"_s << false;
        // The survey start is fixed at 2024-01-01 in formDifferences. 2030-01-01 is more than
        // three years away and still passes, while 2024-01-15 is 14 days and is reported.
        QTest::newRow("survey: long period passes") << 5 << u"申请有效期止"_s << u"2024-06-01"_s << u"2030-01-01"_s << false;
        QTest::newRow("survey: short period reported") << 5 << u"申请有效期止"_s << u"2024-06-01"_s << u"2024-01-15"_s << true;
        QTest::newRow("survey: blank economy reported") << 5 << u"经济类型"_s << u"@combo"_s << QString() << true;
        QTest::newRow("transfer: blank economy reported") << 6 << u"经济类型"_s << u"@combo"_s << QString() << true;
        // The transferee postcode has no value rule, but the applicant postcode on the next row
        // does.
        QTest::newRow("transfer: bad transferee postcode passes") << 6 << u"受让人邮编"_s << u"100083"_s << u"abc"_s << false;
        QTest::newRow("transfer: bad applicant postcode reported") << 6 << u"申请人邮编"_s << u"100083"_s << u"abc"_s << true;
        QTest::newRow("transfer: bad transfer price reported") << 6 << u"转让价格"_s << u"5"_s << u"五"_s << true;
        QTest::newRow("cancellation: licence checked") << 7 << u"许可证号"_s << u"1234567890123"_s << u"123"_s << true;
        QTest::newRow("cancellation: fee checked") << 7 << u"使用费缴纳情况"_s << u"5"_s << u"五"_s << true;
    }
    // Only whether the list text changes is compared, so the rest of the mostly empty form may
    // report anything.
    void formDifferences()
    {
        QFETCH(int, kind);
        QFETCH(QString, label);
        QFETCH(QString, good);
        QFETCH(QString, tested);
        QFETCH(bool, reported);
        FormModel m(fixtures::designForKind(kind));
        fixtures::fillCodeLists(m);
        // The survey form gets a fixed start date so its period rule has a start to measure the
        // end date against.
        if (kind == 5)
            m.setText(m.slotByLabel(u"申请有效期起"_s), u"2024-01-01"_s);
        // The survey design spells its label array Kn1Lab, and the others spell it Kn1LAB.
        const QString labelArray = kind == 5 ? u"Kn1Lab"_s : u"Kn1LAB"_s;
        auto set = [&](const QString& value) {
            if (label == u"@totals"_s) {
                m.setText(labelArray, 40, value == u"@unequal"_s ? u"4"_s : value);
                m.setText(labelArray, 41, value == u"@unequal"_s ? u"5"_s : value);
            } else if (value == u"@combo"_s) {
                m.setListIndex(m.slotByLabel(label), 1);
            } else if (m.controlDesign(m.slotByLabel(label)).kind == ControlKind::ComboBox) {
                m.setListIndex(m.slotByLabel(label), -1);
            } else {
                m.setText(m.slotByLabel(label), value);
            }
        };
        set(good);
        const QString withGood = ListFormErrors(kind, m, lookup);
        set(tested);
        const QString withTested = ListFormErrors(kind, m, lookup);
        QCOMPARE(withTested != withGood, reported);
    }

    // Covers the list file's path, keeping an earlier file when the list is empty, writing GBK
    // bytes with a trailing CR LF, and returning nothing for kind 0.
    void errorListFile()
    {
        testing::TempProgramFolder folder;
        AppState state;
        fixtures::initState(state, folder.path(), KindNew);
        FormModel m(fixtures::newTabDesign());
        fillValidNewTab(m);
        const QString path = ErrorListPath(state);
        QCOMPARE(path, folder.file(u"错误信息.txt"_s));
        // A file written first shows whether an empty list leaves an existing file untouched.
        QVERIFY(testing::writeFile(path, "earlier"));
        // No fault: the list is empty and an earlier file stays as it was.
        QCOMPARE(WriteErrorReport(state, m, lookup), QString());
        QCOMPARE(testing::readFile(path), QByteArray("earlier"));

        m.setText(m.slotByLabel(u"项目名称"_s), QString());
        // Seven digits break the six-digit postcode rule. The two entries come back in field
        // order, project name first.
        m.setText(m.slotByLabel(u"邮编"_s), u"1000830"_s);
        const QString list = WriteErrorReport(state, m, lookup);
        QCOMPARE(list, u"【项目名称】不能为空\r\n【邮编】位数填写不正确（应该为6位）\r\n"_s);
        // The file holds the list plus one more CR LF, encoded as GBK.
        QCOMPARE(testing::readFile(path), core::toGbk(list + u"\r\n"_s));
        int rc = -1;
        // Cross-checks the encoding with iconv. A null result skips the check, so the case still
        // passes where the tool cannot run.
        const QByteArray utf8 = testing::runTool(u"iconv"_s, {u"-f"_s, u"GBK"_s, u"-t"_s, u"UTF-8"_s, path}, &rc);
        if (!utf8.isNull()) {
            QCOMPARE(rc, 0);
            QCOMPARE(QString::fromUtf8(utf8), list + u"\r\n"_s);
        }

        // No kind: nothing.
        state.CurrentKind = 0;
        // With CurrentKind 0 the result is empty, even though the form still has faults.
        QCOMPARE(WriteErrorReport(state, m, lookup), QString());
    }

    void unwritableErrorListStillGivesTheList()
    {
        testing::TempProgramFolder folder;
        AppState state;
        // The program folder path points at a plain file written just below, so the list file
        // cannot be created inside it.
        fixtures::initState(state, folder.file(u"notafolder"_s), KindCancel);
        QVERIFY(testing::writeFile(folder.file(u"notafolder"_s), "x"));
        FormModel m(fixtures::delTabDesign());
        QString error;
        // The list is still returned and the error text is filled. The plain file in the folder's
        // place keeps its content.
        const QString list = WriteErrorReport(state, m, lookup, &error);
        QVERIFY(list.startsWith(u"【项目名称】不能为空\r\n"_s));
        QVERIFY(!error.isEmpty());
        QCOMPARE(testing::readFile(folder.file(u"notafolder"_s)), QByteArray("x"));
    }

    void regionLookupFromCodes()
    {
        AppState state;
        // Each entry carries a numeric code and a name; the lookup answers only for codes present
        // in this table.
        state.RegionCodes = {{0, 110000, u"北京市"_s}, {0, 110108, u"海淀区"_s}};
        const RegionNameLookup find = RegionLookupFromCodes(state);
        QCOMPARE(find(u"110108"_s), u"海淀区"_s);
        // A code containing a letter, an empty code and an unlisted six-digit code all give an
        // empty name.
        QCOMPARE(find(u"11010x"_s), QString());
        QCOMPARE(find(QString()), QString());
        QCOMPARE(find(u"120101"_s), QString());
    }
};

// Runs the test cases without creating a GUI application object.
QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
