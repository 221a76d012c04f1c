// Invariants of the design tables of the geological-survey (5), transfer (6) and cancellation (7)
// forms.
#include "forms/FormCatalog.h"
#include "forms/FormDesign.h"
#include "shell/AppState.h"
#include "submission/FieldTables.h"

#include <QSet>
#include <QtTest>

namespace {
// Display key "Array(index)"; a control with index -1 gives for example "Frame1(-1)".
QString nameOf(const ControlDesign& c) { return c.array + QLatin1Char('(') + QString::number(c.index) + QLatin1Char(')'); }

// Looks a control up in the given design and returns nullptr when FormDesign::find gives a
// negative index; callers QVERIFY the pointer before use.
const ControlDesign* find(const FormDesign& d, const QString& array, int index)
{
    const int i = d.find(array, index);
    return i < 0 ? nullptr : &d.controls[i];
}

// Shared data rows for the slots whose only column is the kind: 5, 6 and 7.
void addKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("geological survey") << 5;
    QTest::newRow("transfer") << 6;
    QTest::newRow("cancellation") << 7;
}
}  // namespace

class TestSurveyTransferCancelDesigns : public QObject {
    Q_OBJECT
private slots:
    void arrayIndexPairsAreUnique_data() { addKinds(); }
    void arrayIndexPairsAreUnique()
    {
        QFETCH(int, kind);
        QSet<QString> seen;
        for (const ControlDesign& c : FormDesignOfKind(kind)->controls) {
            // Keys are lowered before comparison, so "KN3TxT(1)" and "Kn3TxT(1)" would count as
            // one pair; the message shows the key in its own case.
            QVERIFY2(!seen.contains(nameOf(c).toLower()), qPrintable(nameOf(c)));
            seen.insert(nameOf(c).toLower());
        }
    }

    void boxesInsideTheirPages_data() { addKinds(); }
    void boxesInsideTheirPages()
    {
        QFETCH(int, kind);
        const FormDesign& d = *FormDesignOfKind(kind);
        for (const ControlDesign& c : d.controls) {
            QVERIFY2(c.page >= 0 && c.page < d.pages.size(), qPrintable(nameOf(c)));
            QVERIFY2(c.left >= 0 && c.top >= 0 && c.width >= 0 && c.height >= 0, qPrintable(nameOf(c)));
            // Edges are measured against the fixed 8250 by 9000 bound, with no exception for
            // hidden controls, and the loop after it requires each page to have that size.
            QVERIFY2(c.left + c.width <= 8250 && c.top + c.height <= 9000, qPrintable(nameOf(c)));
        }
        for (const PageDesign& p : d.pages) {
            QCOMPARE(p.width, 8250);
            QCOMPARE(p.height, 9000);
        }
    }

    // Every field label is a row of the kind's field table, but for the office boxes that never
    // travel; every row but the ones no control bears has its control.
    void labelsMatchTheFieldTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("notExchanged");
        // Expected number of distinct data labels: 40 for kind 5, 63 for kind 6 and 18 for kind 7.
        QTest::addColumn<int>("fields");
        QTest::newRow("geological survey") << 5 << QStringList{"发证日期"} << 44 - 5 + 1;
        QTest::newRow("transfer") << 6 << QStringList{"审批机关意见", "批准日期"} << 64 - 3 + 2;
        QTest::newRow("cancellation") << 7 << QStringList{} << 21 - 3;
    }
    void labelsMatchTheFieldTable()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, notExchanged);
        QFETCH(int, fields);
        AppState state;
        InitFieldTables(state);
        // Table labels excused from needing a control on the form; they take no part in the
        // form-to-table direction.
        const QSet<QString> handledByTheFiles = {"业务名称", "业务分类", "业务类型", "区域范围", "坐标系统"};
        QSet<QString> tableLabels;
        for (const FieldTableRow& row : state.FieldTable[kind])
            if (!row.label.isEmpty())
                tableLabels.insert(row.label);
        QSet<QString> formLabels;
        for (const ControlDesign& c : FormDesignOfKind(kind)->controls) {
            // The same filter as a data control: a labelled text box or combo box.
            if (c.label.isEmpty() || (c.kind != ControlKind::TextBox && c.kind != ControlKind::ComboBox))
                continue;
            QVERIFY2(!formLabels.contains(c.label), qPrintable(c.label));
            formLabels.insert(c.label);
            // A label must be in the table exactly when it is not on the not-exchanged list. On
            // kind 5, "发证日期" must be absent from table 5 and every other label present, while kind
            // 7's empty list demands that every label be in the table.
            QVERIFY2(tableLabels.contains(c.label) != notExchanged.contains(c.label), qPrintable(nameOf(c) + c.label));
        }
        // The reverse direction: each non-empty table row outside the excused set must have a data
        // control.
        for (const QString& label : tableLabels)
            if (!handledByTheFiles.contains(label))
                QVERIFY2(formLabels.contains(label), qPrintable(label));
        QCOMPARE(formLabels.size(), fields);
    }

    void pagesAndTabs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("formCode");
        QTest::addColumn<int>("help");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("tabs");
        // Expected gradientEnd of the cover page, page 0.
        QTest::addColumn<int>("coverEnd");
        QTest::newRow("geological survey")
            << 5 << "探矿权地质调查申请" << 5 << 3150 << QStringList{"Cover", "Explain", "First", "Scond", "Area_Range"}
            << QStringList{"封 页", "说 明", "第一页", "第二页", "坐 标"} << 0x96C8C8;
        // The transfer form's code is 4, not its kind of 6; the two are compared separately.
        QTest::newRow("transfer") << 6 << "探矿权转让申请" << 4 << 3135
                                  << QStringList{"Cover", "Explain", "First", "Scond", "Third"}
                                  << QStringList{"封 页", "说 明", "第一页", "第二页", "第三页"} << 0xC8C8C8;
        QTest::newRow("cancellation") << 7 << "探矿权注销申请" << 3 << 3140 << QStringList{"Cover", "Explain", "Del"}
                                      << QStringList{"封 页", "说 明", "完成夹页"} << 0xFF9696;
    }
    void pagesAndTabs()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, formCode);
        QFETCH(int, help);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, tabs);
        QFETCH(int, coverEnd);
        const FormDesign& d = *FormDesignOfKind(kind);
        QCOMPARE(d.kind, kind);
        QCOMPARE(d.caption, caption);
        QCOMPARE(d.formCode, formCode);
        QCOMPARE(d.helpContextId, help);
        QCOMPARE(d.pages.size(), keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(d.pages[i].key, keys[i]);
            QCOMPARE(d.pages[i].caption, tabs[i]);
            // The first page runs top to bottom and the second left to right, and every further
            // page must have no gradient.
            QCOMPARE(d.pages[i].gradient, i == 0   ? PageDesign::Gradient::TopToBottom
                                          : i == 1 ? PageDesign::Gradient::LeftToRight
                                                   : PageDesign::Gradient::None);
        }
        QCOMPARE(d.pages[0].gradientEnd, coverEnd);
        // The second page's end colour is the same for all three kinds.
        QCOMPARE(d.pages[1].gradientEnd, 0xC8F0FF);
        // Only the geological survey has a sketch, in its own rectangle.
        for (int i = 0; i < d.pages.size(); ++i)
            QCOMPARE(d.pages[i].tag, kind == 5 && i == 3 ? QStringLiteral("(600,4600)-(8000,8340)") : QString());
        // The four sketch fields must match the tag's corners; both rectangles are built from two
        // points, so they compare corner for corner.
        if (kind == 5)
            QCOMPARE(QRect(QPoint(d.pages[3].sketchLeft, d.pages[3].sketchTop), QPoint(d.pages[3].sketchRight, d.pages[3].sketchBottom)),
                     QRect(QPoint(600, 4600), QPoint(8000, 8340)));
    }

    // Captions as written on the paper forms: blanks, U+3000 and ASCII quotes kept.
    void captionTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tag");
        // Captions and tags are compared whole, so ASCII blanks, U+3000 and the ASCII quotes must
        // match character for character.
        QTest::newRow("survey title") << 5 << "KnTitle" << 0 << "地  质  调  查" << "ZN宋体,ZS35";
        QTest::newRow("survey licence") << 5 << "KnLab" << 1 << "证       号" << "F,ZS12,ZB";
        QTest::newRow("investment") << 5 << "Kn1LAB" << 10 << "计\u3000划\u3000勘\u3000查\u3000投\u3000入\u3000（万元）" << "";
        QTest::newRow("funds") << 5 << "Kn1LAB" << 15 << "资\u3000金" << "";
        QTest::newRow("location") << 5 << "Kn1LAB" << 6 << "地  理位  置" << "";
        QTest::newRow("survey address") << 5 << "Kn1LAB" << 29 << "地   址" << "";
        QTest::newRow("survey note 6") << 5 << "KsLAB" << 6
                                       << "    6、        填写地质调查工作范围内1∶100万、1∶50万、1∶25万、1∶10万、1∶5万比例尺地形图的国家标准图幅号，不足1∶5万的，填写1∶5万图幅号。"
                                       << "";
        QTest::newRow("survey seal") << 5 << "KnLab" << 8 << "(签章)" << "ZN仿宋_GB2312,ZS16,[V]";
        QTest::newRow("transfer title") << 6 << "KnName" << 0 << "转 让 登 记 书" << "ZN宋体,ZS48";
        QTest::newRow("transferee") << 6 << "KnLab" << 6 << "受    让    人" << "F,ZN仿宋_GB2312,ZS16";
        QTest::newRow("quoted pieces") << 6 << "KsLAB" << 8 << "    11、\"受让目的\"一栏，填写\"继续勘查\"或\"申请采矿权进行采矿\"。" << "";
        QTest::newRow("licence block") << 6 << "Kn1LAB" << 11 << " 勘查 许可证" << "";
        QTest::newRow("fee") << 6 << "Kn1LAB" << 34 << " 实际缴纳的 探矿权使用费" << "";
        QTest::newRow("aim") << 6 << "Kn2LAB" << 9 << "受 让目 的" << "";
        QTest::newRow("stamp line") << 6 << "Kn3LAB" << 1 << "（印章）  日 期：" << "";
        QTest::newRow("cancellation title") << 7 << "KnName" << 0 << "注 销 申 请 书" << "ZN宋体,ZS48";
        QTest::newRow("receipt") << 7 << "KnLab" << 0 << "收到申请时间" << "F,ZS12,ZB";
        QTest::newRow("reason") << 7 << "Kn1LAB" << 8 << "申 请 注 销 理 由" << "";
        QTest::newRow("closing line") << 7 << "KsLAB" << 9 << "    除所列4项附件外，根据登记管理机关要求，还有其他附件的，可续填在该栏内。" << "";
    }
    void captionTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, tag);
        const ControlDesign* c = find(*FormDesignOfKind(kind), array, index);
        QVERIFY(c);
        QCOMPARE(c->caption, caption);
        QCOMPARE(c->tag, tag);
    }

    // Each explanation heading lies over the gap its note leaves after the number.
    void explanationHeadingsOverTheirNotes_data()
    {
        QTest::addColumn<int>("kind");
        // Expected number of KhLAB headings; the transfer form has none, so for it only the count
        // of zero is checked.
        QTest::addColumn<int>("headings");
        QTest::addColumn<double>("points");
        QTest::newRow("geological survey") << 5 << 11 << 9.0;
        QTest::newRow("transfer: notes only") << 6 << 0 << 9.0;
        QTest::newRow("cancellation") << 7 << 8 << 12.0;
    }
    void explanationHeadingsOverTheirNotes()
    {
        QFETCH(int, kind);
        QFETCH(int, headings);
        QFETCH(double, points);
        const FormDesign& d = *FormDesignOfKind(kind);
        int found = 0;
        for (const ControlDesign& h : d.controls) {
            // Only KhLAB controls are checked as headings; any other array is skipped.
            if (h.array != "KhLAB")
                continue;
            ++found;
            // A heading must be bold and share its note's point size.
            QVERIFY(h.has(FlagBold));
            QCOMPARE(h.fontSize, points);
            // The note is the first KsLAB control on page 1 with the same top as the heading; the
            // heading's own page is not compared.
            const auto note = std::find_if(d.controls.begin(), d.controls.end(), [&h](const ControlDesign& c) {
                return c.array == "KsLAB" && c.page == 1 && c.top == h.top;
            });
            QVERIFY2(note != d.controls.end(), qPrintable(h.caption));
            QCOMPARE(note->fontSize, points);
            // The heading starts after the note's leading text and ends inside its run of blanks.
            const QString& text = note->caption;
            // The number ends at the first "、" within the first eight characters; without one, the
            // leading text is taken as four characters.
            const qsizetype mark = text.left(8).indexOf(QStringLiteral("、"));
            const qsizetype start = mark < 0 ? 4 : mark + 1;
            // gapEnd stops at the first non-blank after the number; only ASCII blanks count, not
            // U+3000.
            qsizetype gapEnd = start;
            while (gapEnd < text.size() && text[gapEnd] == ' ')
                ++gapEnd;
            // One full-width character is points * 20 design units wide, so 180 units at 9 points.
            const double em = points * 20;
            // Estimates a width in full-width characters: half a unit for each ASCII character and
            // a whole unit for any other.
            auto width = [](const QString& s) {
                double w = 0;
                for (QChar ch : s)
                    w += ch.unicode() < 128 ? 0.5 : 1.0;
                return w;
            };
            const double headingEm = width(h.caption);
            // Worked case on "    6、        填写…" at 9 points: "、" is at 5, so start is 6, and the
            // leading text is 4 × 0.5 + 0.5 + 1 = 3.5 units, giving 630; the heading must begin at
            // least 630 units right of the note's left.
            QVERIFY2(h.left - note->left >= qRound(width(text.left(start)) * em), qPrintable(h.caption));
            if (gapEnd < text.size())  // a note that is only its number leaves the whole line
                QVERIFY2(h.left - note->left + headingEm * em <= width(text.left(gapEnd)) * em + 1, qPrintable(h.caption));
        }
        // Checks that the number of headings met equals the expected count, so an extra or missing
        // heading fails too.
        QCOMPARE(found, headings);
    }

    void dataControlSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("dict");
        // Expected backColor, compared exactly, -1 included.
        QTest::addColumn<int>("back");
        QTest::newRow("work kind") << 5 << "Kn1COM" << 0 << 0u << "Y" << 9 << -1;
        QTest::newRow("project nature") << 5 << "Kn1COM" << 1 << 0u << "Y" << 3 << -1;
        QTest::newRow("economic type") << 5 << "Kn1COM" << 2 << 0u << "Y" << 1 << -1;
        QTest::newRow("period start") << 5 << "Kn1TxT" << 3 << 0u << "D" << 0 << -1;
        QTest::newRow("month label") << 5 << "Kn1LAB" << 2 << 0u << "" << 0 << 0xEBEBEB;
        QTest::newRow("plan total") << 5 << "Kn1LAB" << 17 << 0u << "" << 0 << 0xEBEBEB;
        QTest::newRow("fund total") << 5 << "Kn1LAB" << 18 << 0u << "" << 0 << 0xEBEBEB;
        QTest::newRow("extreme") << 5 << "Kn2TxT" << 4 << unsigned(FlagDisabled) << "" << 0 << 0xEBEBEB;
        QTest::newRow("survey office") << 5 << "KsData" << 3 << unsigned(FlagDisabled) << "X,D,PN" << 0 << 0xF0F0F0;
        QTest::newRow("survey fill date") << 5 << "KnData" << 1 << 0u << "X,D" << 0 << -1;
        QTest::newRow("survey task") << 5 << "Kn1TxT" << 21 << unsigned(FlagMultiLine | FlagVScroll) << "" << 0 << -1;
        QTest::newRow("coordinate frame enabled") << 5 << "Frame1" << -1 << 0u << "" << 0 << -1;
        QTest::newRow("xi'an") << 5 << "Coor_Type" << 0 << unsigned(FlagChecked) << "" << 0 << -1;
        QTest::newRow("transferor type") << 6 << "Kn1COM" << 0 << 0u << "Y" << 1 << -1;
        QTest::newRow("dispute") << 6 << "Kn1COM" << 1 << 0u << "Y" << 0 << -1;
        QTest::newRow("price payment") << 6 << "Kn1COM" << 2 << 0u << "Y" << 13 << -1;
        QTest::newRow("fund source") << 6 << "Kn1COM" << 3 << 0u << "Y" << 6 << -1;
        QTest::newRow("transferee type") << 6 << "Kn2COM" << 0 << 0u << "Y" << 1 << -1;
        QTest::newRow("document number") << 6 << "KsData" << 1 << unsigned(FlagDisabled) << "X" << 0 << 0xF0F0F0;
        QTest::newRow("first review date") << 6 << "KN3TxT" << 1 << 0u << "D" << 0 << -1;
        QTest::newRow("approval") << 6 << "KN3TxT" << 2 << unsigned(FlagDisabled | FlagMultiLine) << "" << 0 << 0xF0F0F0;
        QTest::newRow("approval date") << 6 << "KN3TxT" << 3 << unsigned(FlagDisabled) << "" << 0 << 0xF0F0F0;
        QTest::newRow("end type") << 7 << "Kn1COM" << 1 << 0u << "Y" << 12 << -1;
        QTest::newRow("mineral") << 7 << "Kn1COM" << 0 << unsigned(FlagEditable) << "Y" << 0 << -1;
        QTest::newRow("stage") << 7 << "Kn1COM" << 2 << 0u << "Y" << 2 << -1;
        QTest::newRow("receipt") << 7 << "KsData" << 0 << unsigned(FlagDisabled) << "X,D,PN" << 0 << 0xF0F0F0;
        QTest::newRow("licence") << 7 << "KnData" << 5 << 0u << "X" << 0 << -1;
        QTest::newRow("tree") << 7 << "TreeView2" << -1 << unsigned(FlagHiddenOnScreen) << "" << 0 << -1;
        QTest::newRow("list") << 7 << "List1" << -1 << unsigned(FlagHiddenOnScreen) << "" << 0 << -1;
    }
    void dataControlSettings()
    {
        QFETCH(int, kind);
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(unsigned, flags);
        QFETCH(QString, tag);
        QFETCH(int, dict);
        QFETCH(int, back);
        const ControlDesign* c = find(*FormDesignOfKind(kind), array, index);
        QVERIFY(c);
        // All listed flag bits must be set, and other bits are free.
        QCOMPARE(c->flags & flags, flags);
        // A row listing no flag also demands that the control is not disabled, so those rows check
        // that the box takes input.
        if (flags == 0)
            QVERIFY(!c->has(FlagDisabled));
        QCOMPARE(c->tag, tag);
        QCOMPARE(c->dictCategory, dict);
        QCOMPARE(c->backColor, back);
    }

    // The only disabled data boxes are the office's; everything else takes input.
    void disabledBoxes_data()
    {
        // Names are listed in design order, since the QStringList comparison is order-sensitive;
        // controls of every kind take part, not only data boxes.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("geological survey") << 5 << QStringList{"KsData(0)", "KsData(1)", "KsData(2)", "KsData(3)",
                                                                "Kn2TxT(2)", "Kn2TxT(3)", "Kn2TxT(4)", "Kn2TxT(5)"};
        QTest::newRow("transfer") << 6 << QStringList{"KsData(0)", "KsData(1)", "KsData(2)", "KsData(3)", "KN3TxT(2)", "KN3TxT(3)"};
        QTest::newRow("cancellation") << 7 << QStringList{"KsData(0)"};
    }
    void disabledBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, disabled);
        QStringList found;
        // Every control with FlagDisabled is collected, whatever its kind.
        for (const ControlDesign& c : FormDesignOfKind(kind)->controls)
            if (c.has(FlagDisabled))
                found << nameOf(c);
        QCOMPARE(found, disabled);
    }

    // The seals beside the cover's names print although hidden on screen.
    void hiddenLabelsPrint_data()
    {
        QTest::addColumn<int>("kind");
        // Expected number of hidden-on-screen labels: one on the geological survey form and two on
        // each of the others.
        QTest::addColumn<int>("seals");
        QTest::newRow("geological survey") << 5 << 1;
        QTest::newRow("transfer") << 6 << 2;
        QTest::newRow("cancellation") << 7 << 2;
    }
    void hiddenLabelsPrint()
    {
        QFETCH(int, kind);
        QFETCH(int, seals);
        int hidden = 0;
        for (const ControlDesign& c : FormDesignOfKind(kind)->controls)
            if (c.kind == ControlKind::Label && c.has(FlagHiddenOnScreen)) {
                // Each hidden-on-screen label must be the seal, with exactly this caption and tag.
                ++hidden;
                QCOMPARE(c.caption, QStringLiteral("(签章)"));
                QCOMPARE(c.tag, QStringLiteral("ZN仿宋_GB2312,ZS16,[V]"));
            }
        QCOMPARE(hidden, seals);
    }
};

// No application object is created, since the tests only read design and field tables.
QTEST_APPLESS_MAIN(TestSurveyTransferCancelDesigns)
#include "tst_survey_transfer_cancel_designs.moc"
