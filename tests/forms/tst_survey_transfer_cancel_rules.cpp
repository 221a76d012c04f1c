// The rules of the geological-survey (5), transfer (6) and cancellation (7) forms on their real
// designs: opening and clearing, the toolbar they claim, computed labels, the combos' lists and the
// change marks.
#include "KindFormFixture.h"

#include <QtTest>

using core::MsgAnswer;

namespace {
// The attachment preset that the cancellation form's Kn1TxT(5) holds after a load and after
// clearing.
const QString kCancelPreset = QStringLiteral(
    "①勘查许可证原件；\r\n②项目完成报告或项目终止报告      份；\r\n③资料汇交证明文件；\r\n④本勘查项目支出的会计核算表；");
// The survey form's preset for Kn2TxT(1), checked after a load and after clearing.
const QString kSurveyPreset = QStringLiteral(
    "①勘查单位资格证书复印件    份；\r\n②勘查实施方案及附件      份；\r\n"
    "③勘查工作计划、勘查合同或者委托勘查的证明文件    份；\r\n④勘查项目资金来源的证明     份；\r\n"
    "⑤申请的区块范围图共    张；");
// The transfer form's fixed office document number in KsData(1). A load and a clear leave it as it
// is.
const QString kDocumentNumber = QStringLiteral(" (   )探转[     ]   号");

// Adds one data row for each of the kinds 5, 6 and 7, for tests that run the same body on all
// three forms.
void addKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("geological survey") << 5;
    QTest::newRow("transfer") << 6;
    QTest::newRow("cancellation") << 7;
}

// Every enabled text box and combo of the form given a value.
void fillAll(KindFixture& f)
{
    // Office boxes and disabled controls are skipped. Text boxes get "12", editable combos a typed
    // entry, and fixed combos their second entry, so every data control differs from its empty
    // state.
    for (int s = 0; s < f.model.controlCount(); ++s) {
        const ControlDesign& d = f.model.controlDesign(s);
        if (!f.model.enabled(s) || d.array == "KsData")
            continue;
        if (d.kind == ControlKind::TextBox)
            f.model.setText(s, QStringLiteral("12"));
        else if (d.kind == ControlKind::ComboBox && d.has(FlagEditable))
            f.model.setText(s, QStringLiteral("201 铁"));
        else if (d.kind == ControlKind::ComboBox)
            f.model.setListIndex(s, 1);
    }
}
}  // namespace

class TestSurveyTransferCancelRules : public QObject {
    Q_OBJECT
private slots:
    // After the load every field is empty but the attachment preset, no combo has a selection, the
    // office's document number keeps its fixed text, and the form counts as unchanged.
    void loadGivesAnEmptyUnchangedForm_data() { addKinds(); }
    void loadGivesAnEmptyUnchangedForm()
    {
        QFETCH(int, kind);
        KindFixture f(kind);
        // Starts from another kind, so the check below shows that Load makes its own form the
        // current one.
        f.state.CurrentKind = 1;
        f.ctl.Load();
        QCOMPARE(f.state.CurrentKind, kind);
        QVERIFY(f.state.FormLoaded[kind]);
        QVERIFY(!f.changed());
        QVERIFY(f.prompter.asked.isEmpty());
        // The default of true makes a missing entry fail: Load must set SAVE to false itself.
        QCOMPARE(f.rec.buttons.value("SAVE", true), false);
        for (int s = 0; s < f.model.controlCount(); ++s) {
            const ControlDesign& d = f.model.controlDesign(s);
            const QString name = d.array + QString::number(d.index);
            if (d.kind == ControlKind::ComboBox) {
                QCOMPARE(f.model.listIndex(s), -1);
                QCOMPARE(f.model.text(s), QString());
                // Every combo that cannot be typed into must hold exactly two entries after the
                // load.
                QVERIFY2(d.has(FlagEditable) || f.model.state(s).items.size() == 2, qPrintable(name));
            } else if (d.kind == ControlKind::TextBox) {
                QString expected;
                if (kind == 7 && d.array == "Kn1TxT" && d.index == 5)
                    expected = kCancelPreset;
                else if (kind == 5 && d.array == "Kn2TxT" && d.index == 1)
                    expected = kSurveyPreset;
                else if (kind == 6 && d.array == "KsData" && d.index == 1)
                    expected = kDocumentNumber;
                QCOMPARE(f.model.text(s), expected);
            } else if (d.kind == ControlKind::Label && d.caption.isEmpty()) {
                // Labels without a caption are computed and stay empty until a source is typed.
                QCOMPARE(f.model.text(s), QString());  // computed labels wait for their sources
            }
        }
        // A form with a grid starts with two rows.
        if (f.model.grid())
            QCOMPARE(f.model.grid()->rows(), 2);
    }

    // The dispute combo of the transfer form holds exactly its two fixed entries.
    void disputeList()
    {
        KindFixture f(6);
        f.ctl.Load();
        // Kn1COM(1) is the dispute combo of the transfer form.
        const int dispute = f.slot("Kn1COM", 1);
        QCOMPARE(f.model.state(dispute).items, QStringList({"1 无争议", "2 有争议"}));
        f.model.setListIndex(dispute, 1);
        QCOMPARE(f.text("Kn1COM", 1), QStringLiteral("2 有争议"));
        QVERIFY(f.changed());
    }

    // Clearing empties what was typed and puts the preset back; office boxes and the coordinate
    // system stay.
    void clearTab_data() { addKinds(); }
    void clearTab()
    {
        QFETCH(int, kind);
        KindFixture f(kind);
        f.ctl.Load();
        // Office boxes are recorded before fillAll, which never writes them, so any change after
        // Clear_Tab comes from clearing them.
        const QStringList office = [&f] {
            QStringList texts;
            for (int s : f.model.arraySlots("KsData"))
                texts << f.model.text(s);
            return texts;
        }();
        fillAll(f);
        // The coordinate choice and grid are changed only on the form that has a grid.
        if (f.model.grid()) {
            f.model.setChecked(f.slot("Coor_Type", 1), true);
            f.model.grid()->setDataRows({{"110.0000", "30.0000"}, {"0", "0"}});
        }
        QVERIFY(f.changed());
        // Answers No to the save question, so clearing goes on without saving.
        f.prompter.answers.enqueue(MsgAnswer::No);
        QVERIFY(f.ctl.Clear_Tab(true));
        QCOMPARE(f.prompter.asked.size(), 1);
        // The question names the form by its design caption.
        QCOMPARE(f.prompter.asked[0].text, QStringLiteral("[%1]已经发生改变,保存吗?").arg(f.model.design().caption));
        QVERIFY(!f.changed());
        for (int s = 0; s < f.model.controlCount(); ++s) {
            const ControlDesign& d = f.model.controlDesign(s);
            if (d.kind == ControlKind::ComboBox)
                QCOMPARE(f.model.listIndex(s), -1);
            // The box labelled 附件 is exempt here; the presets it may hold are checked below.
            if (d.kind == ControlKind::TextBox && d.array != "KsData" && !(d.label == "附件"))
                QVERIFY2(f.model.text(s).isEmpty(), qPrintable(d.label));
        }
        QStringList officeAfter;
        for (int s : f.model.arraySlots("KsData"))
            officeAfter << f.model.text(s);
        QCOMPARE(officeAfter, office);
        if (kind == 5) {
            QCOMPARE(f.text("Kn2TxT", 1), kSurveyPreset);
            // Clearing brings the grid back to its two starting rows.
            QCOMPARE(f.model.grid()->rows(), 2);
            QVERIFY(f.model.checked(f.slot("Coor_Type", 1)));  // the choice is left as it is
        }
        if (kind == 7)
            QCOMPARE(f.text("Kn1TxT", 5), kCancelPreset);
        // An unchanged form is cleared without the question.
        QVERIFY(f.ctl.Clear_Tab(true));
        QCOMPARE(f.prompter.asked.size(), 1);
    }

    // The toolbar each form claims at load, activation and closing, and its working manifest.
    void toolbarAndManifest_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("kindKey");
        QTest::addColumn<bool>("pro");
        QTest::addColumn<bool>("annexActive");
        QTest::addColumn<bool>("annexClosed");
        QTest::addColumn<QString>("editing");
        // Each row holds the kind's own button key, whether PRO and the annex button are enabled
        // while active, the annex state after closing, and the editing status text.
        QTest::newRow("geological survey") << 5 << "DING" << true << true << false << "编辑勘查地质调查申请书...";
        QTest::newRow("transfer: annex greyed, left at closing")
            << 6 << "CESSION" << true << false << true << "编辑探矿权转让申请登记书...";
        QTest::newRow("cancellation: PRO greyed") << 7 << "DEL" << false << true << false << "编辑探矿权注销申请登记书...";
    }
    void toolbarAndManifest()
    {
        QFETCH(int, kind);
        QFETCH(QString, kindKey);
        QFETCH(bool, pro);
        QFETCH(bool, annexActive);
        QFETCH(bool, annexClosed);
        QFETCH(QString, editing);
        KindFixture f(kind);
        // Set before Load to show that Load does not rely on how earlier forms left the toolbar.
        f.rec.buttons["annex"] = true;  // as another form left it
        f.ctl.Load();
        QCOMPARE(f.rec.buttons.value("PRO"), pro);
        QCOMPARE(f.rec.buttons.value("WIN"), true);
        QCOMPARE(f.rec.commands.value("TAB"), true);
        // The default of true makes a missing SAVETXT entry fail.
        QCOMPARE(f.rec.commands.value("SAVETXT", true), false);

        // Both buttons are set opposite to the expected values, so the checks after Activate prove
        // that activation sets them.
        f.rec.buttons["annex"] = !annexActive;
        f.rec.buttons["PRO"] = !pro;
        // The bound path appears in status field 2 once activated.
        f.state.DocPath[kind] = "/a.txt";
        f.ctl.Activate();
        QCOMPARE(f.state.CurrentKind, kind);
        QCOMPARE(f.rec.kindButtons.value(kindKey), true);
        QCOMPARE(f.rec.buttons.value("PRO"), pro);
        QCOMPARE(f.rec.buttons.value("annex"), annexActive);
        QCOMPARE(f.rec.buttons.value("TEST"), true);
        QCOMPARE(f.rec.status.value(1), editing);
        QCOMPARE(f.rec.status.value(2), QStringLiteral("/a.txt"));

        // Unload must clear this folder and, only for the transfer form, leave the annex button as
        // it found it.
        f.state.AnnexFolder = "/store/x";
        f.rec.buttons["annex"] = true;  // as another form may have left it
        QVERIFY(f.ctl.Unload());
        QCOMPARE(f.rec.kindButtons.value(kindKey), false);
        QCOMPARE(f.rec.buttons.value("PRO"), false);
        QCOMPARE(f.rec.buttons.value("annex"), annexClosed);
        QCOMPARE(f.rec.buttons.value("TEST"), false);
        QCOMPARE(f.rec.commands.value("TAB"), false);
        QCOMPARE(f.state.AnnexFolder, QString());
        QCOMPARE(f.state.DocPath[kind], QString());
        // The working manifest of this kind is deleted exactly once.
        QCOMPARE(f.rec.manifestsDeleted, QList<int>({kind}));
        QCOMPARE(f.state.CurrentKind, 0);
    }

    void loadingStatus_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("loading");
        QTest::newRow("geological survey") << 5 << "提取地质调查申请数据...";
        QTest::newRow("transfer") << 6 << "提取探矿权转让申请数据...";
        QTest::newRow("cancellation") << 7 << "提取探矿权注销申请数据...";
    }
    void loadingStatus()
    {
        QFETCH(int, kind);
        QFETCH(QString, loading);
        KindFixture f(kind);
        f.ctl.Load();
        // With a pending path, activation binds that path, shows the kind's loading text in status
        // field 1 and leaves the form unchanged.
        f.state.PendingPath = "/b.txt";
        f.state.PendingKind = kind;
        f.ctl.Activate();
        QVERIFY(f.rec.calls.contains(QStringLiteral("status 1 ") + loading));
        QCOMPARE(f.state.DocPath[kind], QStringLiteral("/b.txt"));
        QVERIFY(!f.changed());
    }

    // The period label and the two totals of the geological-survey form.
    void monthsAndSums_data()
    {
        QTest::addColumn<QString>("array");
        QTest::addColumn<QStringList>("values");  // from index `first` on
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("label");
        QTest::addColumn<QString>("shown");
        // 2009/1/1 to 2011/1/1 shows 24 months, 1/1 to 1/20 shows 1, 1/31 to 2/1 shows 0, and an
        // end that is not a date leaves the number blank between the two spaces.
        QTest::newRow("two years") << "Kn1TxT" << QStringList{"2009/1/1", "2011/1/1"} << 3 << 2 << "共 24 个月";
        QTest::newRow("part of a month") << "Kn1TxT" << QStringList{"2009/1/1", "2009/1/20"} << 3 << 2 << "共 1 个月";
        QTest::newRow("across a month end") << "Kn1TxT" << QStringList{"2009/1/31", "2009/2/1"} << 3 << 2 << "共 0 个月";
        QTest::newRow("not a date") << "Kn1TxT" << QStringList{"2009/1/1", "明年"} << 3 << 2 << "共  个月";
        // Kn1TxT(5) to (7) hold 10, 20.5 and "abc"; the text adds nothing, so label 17 shows 30.5.
        // Kn1TxT(8) to (13) hold 1 to 5 and 6.25, so label 18 shows 21.25.
        QTest::newRow("yearly plan") << "Kn1TxT" << QStringList{"10", "20.5", "abc"} << 5 << 17 << "30.5";
        QTest::newRow("fund sources") << "Kn1TxT" << QStringList{"1", "2", "3", "4", "5", "6.25"} << 8 << 18 << "21.25";
    }
    void monthsAndSums()
    {
        QFETCH(QString, array);
        QFETCH(QStringList, values);
        QFETCH(int, first);
        QFETCH(int, label);
        QFETCH(QString, shown);
        KindFixture f(5);
        f.ctl.Load();
        for (int i = 0; i < values.size(); ++i)
            f.model.setText(f.model.slot(array, first + i), values[i]);
        QCOMPARE(f.text("Kn1LAB", label), shown);
        QVERIFY(f.changed());
        // A computed label keeps its text until one of its own sources changes.
        f.type("Kn1TxT", label == 2 ? 5 : 3, "7");
        QCOMPARE(f.text("Kn1LAB", label), shown);
    }

    // The change marks: every data control, but the disabled boxes of the arrays that mark only
    // while enabled (extremes, the approving office's boxes).
    void changeMarks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("marks");
        // Rows give a data control and whether setting it marks the form changed. The false rows
        // are disabled boxes of arrays that mark only while enabled.
        QTest::newRow("survey cover") << 5 << "KnData" << 2 << true;
        QTest::newRow("survey workload") << 5 << "Kn2TxT" << 0 << true;
        QTest::newRow("survey extreme") << 5 << "Kn2TxT" << 3 << false;
        QTest::newRow("work kind") << 5 << "Kn1COM" << 0 << true;
        QTest::newRow("economic type") << 5 << "Kn1COM" << 2 << true;
        QTest::newRow("transferee") << 6 << "Kn2TxT" << 18 << true;
        QTest::newRow("transferee type") << 6 << "Kn2COM" << 0 << true;
        QTest::newRow("superior's opinion") << 6 << "KN3TxT" << 0 << true;
        QTest::newRow("first review date") << 6 << "KN3TxT" << 1 << true;
        QTest::newRow("approval") << 6 << "KN3TxT" << 2 << false;
        QTest::newRow("approval date") << 6 << "KN3TxT" << 3 << false;
        QTest::newRow("end type") << 7 << "Kn1COM" << 1 << true;
        QTest::newRow("stage") << 7 << "Kn1COM" << 2 << true;
        QTest::newRow("reason") << 7 << "Kn1TxT" << 4 << true;
    }
    void changeMarks()
    {
        QFETCH(int, kind);
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(bool, marks);
        KindFixture f(kind);
        f.ctl.Load();
        const int s = f.model.slot(array, index);
        QVERIFY(s >= 0);
        // Combos get their first entry and text boxes "x". Either is a change from the empty state
        // after Load.
        if (f.model.controlDesign(s).kind == ControlKind::ComboBox)
            f.model.setListIndex(s, 0);
        else
            f.model.setText(s, QStringLiteral("x"));
        QCOMPARE(f.changed(), marks);
        // The Save button is enabled exactly when the form is marked changed.
        QCOMPARE(f.rec.buttons.value("SAVE"), marks);
    }

    // The sketch page's extremes follow the grid; writing them marks nothing.
    void surveyExtremes()
    {
        KindFixture f(5);
        // The recorder's services with gridOutline replaced: it always gives four fixed extremes,
        // and reports success only when the grid has a valid row.
        FormServices services = f.rec.services(f.state);
        services.gridOutline = [](FormModel& m, QStringList& ex) {
            ex = {"116°30′00″", "116°35′00″", "40°05′00″", "40°10′00″"};
            return m.grid()->nValidRows() > 0;
        };
        FormController ctl(f.model, f.state, f.prompter, services, *FormRulesOfKind(5));
        ctl.Load();
        // The four values go to Kn2TxT(2) to (5) in order, so the second lands in (3). Writing
        // them does not mark the form.
        ctl.showExtremes("a", "b", "c", "d");
        QCOMPARE(f.text("Kn2TxT", 3), QStringLiteral("b"));
        QVERIFY(!f.changed());
        // The grid edit triggers gridOutline, so Kn2TxT(2) and (5) get the first and fourth fixed
        // extremes.
        f.model.grid()->setDataRows({{"116.3000", "40.1000"}, {"116.3500", "40.0500"}});
        QCOMPARE(f.text("Kn2TxT", 2), QStringLiteral("116°30′00″"));
        QCOMPARE(f.text("Kn2TxT", 5), QStringLiteral("40°10′00″"));
        QVERIFY(f.changed());  // by the grid edit
        // Clear_Tab(false) empties all four extremes.
        QVERIFY(ctl.Clear_Tab(false));
        for (int i = 2; i <= 5; ++i)
            QCOMPARE(f.text("Kn2TxT", i), QString());
    }

    // The cancellation form's mineral combo is filled by the picker only.
    void cancellationMineralPicker()
    {
        KindFixture f(7);
        f.ctl.Load();
        // The picker needs a non-empty mineral tree, and the drop-down shows it as TreeView2.
        QVERIFY(!f.ctl.mineralTree().isEmpty());
        f.ctl.mineralDropDown();
        QVERIFY(f.model.visible(f.slot("TreeView2")));
        // Clicking node 3 writes its entry into Kn1COM(0) and marks the form changed.
        f.ctl.mineralNodeClicked(3);
        QCOMPARE(f.text("Kn1COM", 0), QStringLiteral("201 铁"));
        QVERIFY(f.changed());
    }
};

// Creates no application object, so the test runs without Qt's application layer.
QTEST_APPLESS_MAIN(TestSurveyTransferCancelRules)
#include "tst_survey_transfer_cancel_rules.moc"
