// The assembled program with the geological-survey, transfer and cancellation forms: their kind
// buttons open them with their pages and toolbar, and OPEN of a stored text or exchange file of each
// kind opens its form with every field the file carries; the transfer form's third page is as its
// help page describes it.
#include "EndToEndProgram.h"
#include "HelpPage.h"

#include "area/AreaGrid.h"
#include "core/Codec.h"
#include "forms/FormModel.h"
#include "forms/views/FormView.h"
#include "forms/views/FormWindow.h"
#include "shell/ToolbarModel.h"
#include "shell/views/TabMain.h"
#include "submission/FieldTables.h"
#include "submission/SaveSubmissionFile.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using core::MsgAnswer;

namespace {

QString kindKey(int kind) { return kind == 5 ? u"DING"_s : kind == 6 ? u"CESSION"_s : u"DEL"_s; }

FormWindow* formOf(e2e::Program& p, int kind) { return dynamic_cast<FormWindow*>(p.main().form(kind)); }

// Every enabled field given a value, every combo an entry (the mineral one the dictionary's first
// mineral), the survey form an area.
void fillEverything(FormModel& m, const AppState& state)
{
    int n = 0;
    for (int s = 0; s < m.controlCount(); ++s) {
        const ControlDesign& d = m.controlDesign(s);
        if (!m.enabled(s) || d.array == u"KsData"_s)
            continue;
        if (d.kind == ControlKind::TextBox)
            m.setText(s, d.has(FlagMultiLine) ? u"第%1行\r\n下一行"_s.arg(++n) : u"值%1"_s.arg(++n));
        else if (d.kind == ControlKind::ComboBox && d.has(FlagEditable))
            m.setText(s, u"%1 %2"_s.arg(state.MineralCodes.value(0).Code).arg(state.MineralCodes.value(0).Name));
        else if (d.kind == ControlKind::ComboBox)
            m.setListIndex(s, 1);
    }
    if (AreaGrid* grid = m.grid()) {
        m.setChecked(m.slot(u"Coor_Type"_s, 1), true);
        grid->setDataRows({{u"116.3000"_s, u"40.1000"_s}, {u"116.3530"_s, u"40.1000"_s},
                           {u"116.3530"_s, u"40.0445"_s}, {u"0"_s, u"0"_s}});
    }
}

}  // namespace

class TestEndToEndSurveyTransferCancel : public QObject {
    Q_OBJECT
private slots:
    void kindButtonsOpenTheirForms_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<bool>("pro");
        QTest::addColumn<bool>("annex");
        QTest::newRow("DING") << 5 << "探矿权地质调查申请" << 5 << true << true;
        QTest::newRow("CESSION") << 6 << "探矿权转让申请" << 5 << true << false;
        QTest::newRow("DEL") << 7 << "探矿权注销申请" << 3 << false << true;
    }
    void kindButtonsOpenTheirForms()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, tabs);
        QFETCH(bool, pro);
        QFETCH(bool, annex);
        e2e::Program p;
        QVERIFY(p.started());
        p.main().Toolbar_ButtonClick(kindKey(kind));
        FormWindow* form = formOf(p, kind);
        QVERIFY(form);
        QVERIFY(p.prompter.asked.isEmpty());
        QCOMPARE(form->parentWidget()->windowTitle(), caption);
        QCOMPARE(form->view().tabStrip()->count(), tabs);
        QCOMPARE(p.state.CurrentKind, kind);
        QVERIFY(p.state.FormLoaded[kind]);
        const ToolbarModel& bar = p.main().toolbar();
        QVERIFY(bar.isPressed(kindKey(kind)));
        QCOMPARE(bar.isOff(u"PRO"_s), !pro);
        QCOMPARE(bar.isOff(u"annex"_s), !annex);
        QVERIFY(!bar.isOff(u"TEST"_s));
        QVERIFY(!bar.isOff(u"WIN"_s));
        QVERIFY(bar.isOff(u"SAVE"_s));
        QVERIFY(bar.isMenuEntryEnabled(u"TAB"_s));

        // The kind button again brings the same form back.
        p.main().Toolbar_ButtonClick(kindKey(kind));
        QCOMPARE(p.main().mdiArea()->subWindowList().size(), 1);
    }

    void openStoredSubmission_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("exchange");
        for (int kind : {5, 6, 7}) {
            QTest::addRow("kind %d text", kind) << kind << false;
            QTest::addRow("kind %d exchange", kind) << kind << true;
        }
    }
    void openStoredSubmission()
    {
        QFETCH(int, kind);
        QFETCH(bool, exchange);
        e2e::Program p;
        QVERIFY(p.started());
        p.main().Toolbar_ButtonClick(kindKey(kind));
        FormWindow* form = formOf(p, kind);
        QVERIFY(form);
        fillEverything(*form->model(), p.state);
        QMap<QString, QString> saved = e2e::snapshot(*form->model());
        const QString path = p.file(exchange ? u"stored.xml"_s : u"stored.txt"_s);
        QVERIFY(SaveSubmission(p.state, kind, *form->model(), path,
                               exchange ? SubmissionFormat::Exchange : SubmissionFormat::Text, p.prompter));

        // Closed without saving, then opened from the file.
        p.prompter.answers.enqueue(MsgAnswer::No);
        QVERIFY(p.main().mdiArea()->subWindowList().first()->close());
        e2e::Program::settle();
        QVERIFY(!formOf(p, kind));
        p.prompter.asked.clear();
        p.prompter.fileAnswers.enqueue(path);
        p.prompter.answers.enqueue(MsgAnswer::Yes);  // the file's kind confirmed
        p.main().Toolbar_ButtonClick(u"OPEN"_s);
        form = formOf(p, kind);
        QVERIFY(form);
        QCOMPARE(p.prompter.asked.size(), 1);
        QVERIFY(p.prompter.asked.first().text.startsWith(u"此文件为勘查【"_s));
        // Only the office boxes the transfer writer leaves out (they are disabled) do not travel.
        const QStringList diffs = e2e::differences(saved, e2e::snapshot(*form->model()));
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
        QCOMPARE(p.state.DocPath[kind], path);
        QVERIFY(!p.state.DocChanged[kind]);
        QVERIFY(p.main().toolbar().isOff(u"SAVE"_s));
    }

    // The transfer help page marks the boxes of the third page that can be filled in and saved, and
    // those the approving office fills, which are closed and not written.
    void transferThirdPageAsItsHelpPageSays()
    {
        const QString page = testing::helpPage(u"3135.htm"_s);
        const QStringList open = testing::helpMarkedWords(page, u"open"_s);
        const QStringList closed = testing::helpMarkedWords(page, u"closed"_s);
        QVERIFY2(!open.isEmpty() && !closed.isEmpty(), "the page marks the boxes of the third page");

        e2e::Program p;
        QVERIFY(p.started());
        p.main().Toolbar_ButtonClick(kindKey(KindTransfer));
        FormWindow* form = formOf(p, KindTransfer);
        QVERIFY(form);
        FormModel& m = *form->model();
        QStringList onThePage;
        for (int s = 0; s < m.controlCount(); ++s) {
            const ControlDesign& d = m.controlDesign(s);
            if (d.kind == ControlKind::TextBox && m.design().pages.value(d.page).caption == u"第三页"_s)
                onThePage << d.label;
        }
        QStringList named = open + closed;
        named.sort();
        onThePage.sort();
        QCOMPARE(named, onThePage);

        for (const QString& label : std::as_const(named)) {
            const int slot = m.slotByLabel(label);
            QVERIFY2(m.enabled(slot) == open.contains(label), qPrintable(label));
            m.setText(slot, u"2009-6-10"_s);
        }
        const QString path = p.file(u"transfer.txt"_s);
        QVERIFY(SaveSubmission(p.state, KindTransfer, m, path, SubmissionFormat::Text, p.prompter));
        const QStringList lines = core::fromGbk(testing::readFile(path)).split(u"\r\n"_s);
        for (const QString& label : std::as_const(named))
            QVERIFY2(lines.contains(label + u"=2009-6-10"_s) == open.contains(label), qPrintable(label));
    }
};

QTEST_MAIN(TestEndToEndSurveyTransferCancel)
#include "tst_endtoend_survey_transfer_cancel.moc"
