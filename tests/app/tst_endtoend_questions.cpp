// The questions that stand between the user's edits and an action that would throw them away, in the
// assembled program: closing the save question with Esc or its close box stops the action (closing the
// form, leaving the program, opening a file over the form, clearing it) with everything as it was; and
// switching to another program and back while a question is open loads nothing and asks nothing.
#include "EndToEndProgram.h"
#include "TestFiles.h"

#include "forms/FormModel.h"
#include "shell/Dictionary.h"
#include "shell/SubmissionOpener.h"
#include "forms/views/FormWindow.h"
#include "shell/ToolbarModel.h"
#include "shell/views/TabMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using core::MsgAnswer;
using testing::ScriptedPrompter;
using Answers = QList<std::optional<MsgAnswer>>;

Q_DECLARE_METATYPE(Answers)

namespace {

const QString saveQuestion = u"[探矿权新立申请]已经发生改变,保存吗?"_s;
const QString kindQuestion = u"此文件为勘查【新立】项目内容,确认吗?"_s;

const QByteArray storedManifest = "<offer kind=\"\xe6\x96\xb0\xe7\xab\x8b\" textName=\"\xe4\xbe\x8b\"><attachments/></offer>";
const QByteArray ownManifest = "<own/>";

// The example application in a storage folder, its stored attachment manifest beside it; the new-grant
// form's working manifest holds attachments of its own.
QString exampleFile(e2e::Program& p)
{
    const QString path = p.file(u"存储/例.txt"_s);
    const QByteArray text = testing::readFile(QStringLiteral(VELMORA_SOURCE_DIR "/tests/submission/data/newtab_example.txt"));
    const bool written = !text.isEmpty() && testing::writeFile(path, text)
                         && testing::writeFile(p.file(u"存储/VLMRN.xck"_s), storedManifest)
                         && testing::writeFile(SubmissionOpener::workingManifestPath(p.state, KindNew), ownManifest);
    return written ? path : QString();
}

QByteArray workingManifest(e2e::Program& p)
{
    return testing::readFile(SubmissionOpener::workingManifestPath(p.state, KindNew));
}

// What the user does when the question shows: switch to another program and come back. The
// application is deactivated and activated again, and the area activates its active window anew, as
// it does on a desktop.
void switchToAnotherProgramAndBack(QMdiArea* area)
{
    QMdiSubWindow* active = area->activeSubWindow();
    QEvent away(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &away);
    area->setActiveSubWindow(nullptr);
    QEvent back(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(qApp, &back);
    if (active)
        area->setActiveSubWindow(active);
    QCoreApplication::processEvents();
}

int count(const testing::ScriptedPrompter& prompter, const QString& text)
{
    return int(std::count_if(prompter.asked.begin(), prompter.asked.end(),
                             [&](const testing::AskedMessage& a) { return a.text == text; }));
}

}  // namespace

class TestQuestions : public QObject {
    Q_OBJECT

private slots:
    void closedSaveQuestionStopsTheAction_data();
    void closedSaveQuestionStopsTheAction();
    void switchingProgramsWhileAsked_data();
    void switchingProgramsWhileAsked();
};

void TestQuestions::closedSaveQuestionStopsTheAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("closing the form") << u"close form"_s;
    QTest::newRow("leaving the program") << u"EXIT"_s;
    QTest::newRow("opening a file over the form") << u"OPEN"_s;
    QTest::newRow("clearing the form") << u"WIN"_s;
}

void TestQuestions::closedSaveQuestionStopsTheAction()
{
    QFETCH(QString, action);
    e2e::Program p;
    QVERIFY(p.started());
    p.main().Toolbar_ButtonClick(u"NEW"_s);
    QVERIFY(p.newForm());
    e2e::fillCompleteApplication(*p.newForm());
    p.state.DocPath[KindNew] = p.file(u"已绑定.txt"_s);
    const QMap<QString, QString> before = e2e::snapshot(p.model());
    const QString tempZip = p.file(u"tempZip"_s);

    if (action == QLatin1String("OPEN")) {
        const QString file = exampleFile(p);
        QVERIFY(!file.isEmpty());
        p.prompter.fileAnswers.enqueue(file);
        p.prompter.answers.enqueue(MsgAnswer::Yes);  // the file's kind confirmed
    }
    p.prompter.answers.enqueue(ScriptedPrompter::Escape);
    if (action == QLatin1String("close form"))
        QVERIFY(!p.main().mdiArea()->subWindowList().first()->close());
    else
        p.main().Toolbar_ButtonClick(action);
    e2e::Program::settle();

    QCOMPARE(count(p.prompter, saveQuestion), 1);
    QVERIFY(p.prompter.answers.isEmpty());
    QVERIFY(p.prompter.fileRequests.size() <= 1);  // the open dialog only; no save dialog
    QVERIFY(p.main().isVisible());
    QVERIFY(p.newForm());
    const QStringList diffs = e2e::differences(before, e2e::snapshot(p.model()));
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
    QVERIFY(p.state.DocChanged[KindNew]);
    QVERIFY(!p.main().toolbar().isOff(u"SAVE"_s));
    QCOMPARE(p.state.DocPath[KindNew], p.file(u"已绑定.txt"_s));
    QCOMPARE(p.state.PendingPath, QString());
    QCOMPARE(p.state.CurrentKind, KindNew);
    QVERIFY(QFileInfo(tempZip).isDir());
    QVERIFY(p.state.DictConnection && p.state.DictConnection->isOpen());
    if (action == QLatin1String("OPEN"))
        QCOMPARE(workingManifest(p), ownManifest);  // the form keeps its attachments with its edits
}

void TestQuestions::switchingProgramsWhileAsked_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("during");  // the question open while the user switches away and back
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("kind question, No") << false << kindQuestion << Answers{MsgAnswer::No} << false;
    QTest::newRow("kind question closed") << false << kindQuestion << Answers{ScriptedPrompter::Escape} << false;
    QTest::newRow("kind question, Yes") << false << kindQuestion << Answers{MsgAnswer::Yes} << true;
    QTest::newRow("kind question of an edited form, No") << true << kindQuestion << Answers{MsgAnswer::No} << false;
    QTest::newRow("save question, No") << true << saveQuestion << Answers{MsgAnswer::Yes, MsgAnswer::No} << true;
    QTest::newRow("save question closed") << true << saveQuestion << Answers{MsgAnswer::Yes, ScriptedPrompter::Escape}
                                          << false;
}

void TestQuestions::switchingProgramsWhileAsked()
{
    QFETCH(bool, edited);
    QFETCH(QString, during);
    QFETCH(Answers, answers);
    QFETCH(bool, loaded);
    e2e::Program p;
    QVERIFY(p.started());
    p.main().Toolbar_ButtonClick(u"NEW"_s);
    QVERIFY(p.newForm());
    if (edited)
        p.model().setText(u"KnData"_s, 0, u"未保存的项目"_s);
    const QMap<QString, QString> before = e2e::snapshot(p.model());
    const QString file = exampleFile(p);
    QVERIFY(!file.isEmpty());
    // The program is the active one, as when the user works in it.
    QApplication::setActiveWindow(&p.main());
    QVERIFY(QTest::qWaitForWindowActive(&p.main()));

    int switches = 0;
    p.prompter.whileShown = [&](const testing::AskedMessage& shown) {
        if (shown.text == during && switches++ == 0)
            switchToAnotherProgramAndBack(p.main().mdiArea());
    };
    for (const auto& a : answers)
        p.prompter.answers.enqueue(a);
    p.prompter.fileAnswers.enqueue(file);
    p.main().Toolbar_ButtonClick(u"OPEN"_s);
    e2e::Program::settle();
    // And once more after everything was answered.
    switchToAnotherProgramAndBack(p.main().mdiArea());

    QCOMPARE(switches, 1);
    QCOMPARE(count(p.prompter, kindQuestion), 1);
    QCOMPARE(count(p.prompter, saveQuestion), edited && answers.size() > 1 ? 1 : 0);
    QVERIFY(p.prompter.answers.isEmpty());
    QCOMPARE(p.prompter.asked.size(), answers.size());  // nothing else was asked
    QVERIFY(p.newForm());
    QCOMPARE(p.state.PendingPath, QString());
    if (loaded) {
        QCOMPARE(p.model().text(u"KnData"_s, 0), u"甲地铜矿普查"_s);
        QCOMPARE(p.state.DocPath[KindNew], file);
        QVERIFY(!p.state.DocChanged[KindNew]);
        QCOMPARE(workingManifest(p), storedManifest);
    } else {
        const QStringList diffs = e2e::differences(before, e2e::snapshot(p.model()));
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
        QCOMPARE(p.state.DocPath[KindNew], QString());
        QCOMPARE(p.state.DocChanged[KindNew], edited);
        QCOMPARE(workingManifest(p), ownManifest);
    }
}

QTEST_MAIN(TestQuestions)
#include "tst_endtoend_questions.moc"
