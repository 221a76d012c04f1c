// The two save commands as a decision table: bound file or dialog, the overwrite questions, the
// extension rule, the writer's failure, and what a completed or stopped save leaves behind.
#include "HelpPage.h"
#include "ShellFakes.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "shell/SaveCommands.h"
#include "shell/StatusPanels.h"
#include "shell/ToolbarModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using testing::FakeSubmission;
using testing::ScriptedPrompter;

namespace {

// Records what status panel 1 showed while the save dialog was open.
class DialogPrompter : public ScriptedPrompter {
public:
    // Has to be set before any save dialog opens, because saveFile reads it.
    StatusPanels* status = nullptr;
    QStringList panelDuringDialog;
    // Logs panel 1 at the moment the dialog opens, then answers as the scripted prompter would.
    QString saveFile(const core::FileDialogRequest& r) override
    {
        panelDuringDialog << status->text(1);
        return ScriptedPrompter::saveFile(r);
    }
};

}  // namespace

class TestSaveCommands : public QObject {
    Q_OBJECT

private slots:
    void decisionTable_data();
    void decisionTable();
    void failedCheckAsksNothing();
    void noCurrentKindDoesNothing();
    void extensionRule_data();
    void extensionRule();
    void namesAsTheHelpPageShowsThem_data();
    void namesAsTheHelpPageShowsThem();
    void textMessageNamesStorageFolder();
};

void TestSaveCommands::decisionTable_data()
{
    QTest::addColumn<QString>("bound");        // file bound to the kind; "gone.txt" is bound but missing
    QTest::addColumn<bool>("xml");             // SaveXml instead of SaveText
    QTest::addColumn<QStringList>("answers");  // Yes / No to the questions, in order
    QTest::addColumn<QString>("typed");        // name typed in the dialog; "" = cancelled
    // When set, the typed file is written with "old" first, so the overwrite question comes up.
    QTest::addColumn<bool>("typedExists");
    // Whether the fake writer reports success.
    QTest::addColumn<bool>("writerOk");
    // The YesNo questions expected, in order.
    QTest::addColumn<QStringList>("questions");
    // Whether a save dialog is expected.
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("written");      // file the writer was asked for; "" none
    // The expected return value of the command.
    QTest::addColumn<bool>("completed");

    const QString reuse = QStringLiteral("是否覆盖当前文件内容?");
    const QString exists = QStringLiteral("文件已经存在,是否覆盖?");
    using L = QStringList;
    // An unbound form goes straight to the dialog, and a fresh name is written with no question.
    QTest::newRow("unbound, new name") << "" << false << L{} << "a.txt" << false << true << L{} << true << "text a.txt" << true;
    QTest::newRow("unbound, dialog cancelled") << "" << false << L{} << "" << false << true << L{} << true << "" << false;
    // A bound txt file answered with Yes is written in place, without a dialog.
    QTest::newRow("bound txt, Yes") << "bound.txt" << false << L{"Yes"} << "" << false << true << L{reuse} << false
                                    << "text bound.txt" << true;
    // Answering No to reusing the bound file falls through to the dialog.
    QTest::newRow("bound txt, No, new name") << "bound.txt" << false << L{"No"} << "b.txt" << false << true << L{reuse}
                                             << true << "text b.txt" << true;
    QTest::newRow("bound txt, No, cancelled") << "bound.txt" << false << L{"No"} << "" << false << true << L{reuse}
                                              << true << "" << false;
    // Closing the question stops the save outright, whereas No still offers the dialog.
    QTest::newRow("bound txt, question closed") << "bound.txt" << false << L{"Esc"} << "" << false << true << L{reuse}
                                                << false << "" << false;
    // The reuse question is asked only when the bound file has the extension of the command's
    // format, and the typed "c" gains .txt.
    QTest::newRow("text save of an xml-bound form asks no question")
        << "bound.xml" << false << L{} << "c" << false << true << L{} << true << "text c.txt" << true;
    QTest::newRow("bound xml, SaveXml, Yes") << "bound.xml" << true << L{"Yes"} << "" << false << true << L{reuse}
                                             << false << "xml bound.xml" << true;
    QTest::newRow("xml save of a txt-bound form asks no question")
        << "bound.txt" << true << L{} << "d" << false << true << L{} << true << "xml d.xml" << true;
    // A bound file that no longer exists is not offered for reuse.
    QTest::newRow("bound file deleted meanwhile") << "gone.txt" << false << L{} << "e.txt" << false << true << L{}
                                                  << true << "text e.txt" << true;
    // For a chosen file that exists, the overwrite question comes after the dialog.
    QTest::newRow("chosen file exists, Yes") << "" << false << L{"Yes"} << "f.txt" << true << true << L{exists} << true
                                             << "text f.txt" << true;
    // Answering No to the overwrite question, or closing it, stops without writing, and the old
    // file stays.
    QTest::newRow("chosen file exists, No") << "" << false << L{"No"} << "f.txt" << true << true << L{exists} << true
                                            << "" << false;
    QTest::newRow("chosen file exists, question closed") << "" << false << L{"Esc"} << "f.txt" << true << true
                                                         << L{exists} << true << "" << false;
    // The writer is called but reports failure, so the save is not completed and the state is left
    // as it was.
    QTest::newRow("writer fails") << "" << false << L{} << "g.txt" << false << false << L{} << true << "text g.txt"
                                  << false;
    QTest::newRow("writer fails on the bound file") << "bound.txt" << false << L{"Yes"} << "" << false << false
                                                    << L{reuse} << false << "text bound.txt" << false;
    // In the text dialog, an xml extension in any case switches the save to the exchange format.
    QTest::newRow("xml name in the text dialog gives the exchange file")
        << "" << false << L{} << "h.xml" << false << true << L{} << true << "xml h.xml" << true;
    QTest::newRow("XML name in upper case in the text dialog") << "" << false << L{} << "H.XML" << false << true
                                                               << L{} << true << "xml H.XML" << true;
    QTest::newRow("xml name in the text dialog, file exists, Yes")
        << "" << false << L{"Yes"} << "j.Xml" << true << true << L{exists} << true << "xml j.Xml" << true;
    QTest::newRow("xml name in the text dialog, file exists, No")
        << "" << false << L{"No"} << "j.Xml" << true << true << L{exists} << true << "" << false;
    // Any other extension is kept, and .txt is appended after it.
    QTest::newRow("other extension in the text dialog gets .txt")
        << "" << false << L{} << "k.doc" << false << true << L{} << true << "text k.doc.txt" << true;
    QTest::newRow("extension in another case is kept") << "" << true << L{} << "i.XML" << false << true << L{} << true
                                                       << "xml i.XML" << true;
}

void TestSaveCommands::decisionTable()
{
    QFETCH(QString, bound);
    QFETCH(bool, xml);
    QFETCH(QStringList, answers);
    QFETCH(QString, typed);
    QFETCH(bool, typedExists);
    QFETCH(bool, writerOk);
    QFETCH(QStringList, questions);
    QFETCH(bool, dialog);
    QFETCH(QString, written);
    QFETCH(bool, completed);

    QTemporaryDir dir;
    // An empty name maps to an empty path, so "" leaves DocPath unbound and no typed file is
    // written.
    const auto at = [&](const QString& name) { return name.isEmpty() ? QString() : dir.filePath(name); };
    AppState state;
    // The current kind has changed edits, so there is something to save.
    state.CurrentKind = KindChange;
    state.DocChanged[KindChange] = true;
    state.DocPath[KindChange] = at(bound);
    // Both bound files exist in every row, while gone.txt never does.
    for (const QString& name : {QStringLiteral("bound.txt"), QStringLiteral("bound.xml")})
        QVERIFY(testing::writeFile(dir.filePath(name), "old"));
    if (typedExists)
        QVERIFY(testing::writeFile(at(typed), "old"));

    ToolbarModel toolbar;
    StatusPanels status;
    // Panel 1 and the SAVE button are set beforehand, so the checks below can see what the save
    // restores or switches off.
    status.setText(1, QStringLiteral("编辑中"));
    toolbar.SetToolButtonState(QStringLiteral("SAVE"), true);
    DialogPrompter prompter;
    prompter.status = &status;
    for (const QString& a : answers)
        if (a == QLatin1String("Esc"))
            prompter.answers.enqueue(ScriptedPrompter::Escape);  // Esc or the close box
        else
            prompter.answers.enqueue(a == QLatin1String("Yes") ? core::MsgAnswer::Yes : core::MsgAnswer::No);
    // With nothing queued, the dialog gets no file, which the rows treat as cancelled.
    if (!typed.isEmpty())
        prompter.fileAnswers.enqueue(at(typed));
    FakeSubmission submission;
    submission.writerSucceeds = writerOk;
    SaveCommands save(state, prompter, submission, toolbar, status);

    const bool result = xml ? save.SaveXml() : save.SaveText();

    QCOMPARE(result, completed);
    QStringList asked;
    // Only YesNo questions count, so the closing information message is left out.
    for (const auto& m : prompter.asked)
        if (m.buttons == core::MsgButtons::YesNo)
            asked << m.text;
    QCOMPARE(asked, questions);
    QCOMPARE(prompter.fileRequests.size(), dialog ? 1 : 0);
    if (dialog) {
        // Panel 1 shows the forming text while the dialog is open and goes back to its earlier
        // text afterwards, as checked below.
        QCOMPARE(prompter.panelDuringDialog, QStringList{QStringLiteral("形成Quellspar文件...")});
        QVERIFY(prompter.fileRequests.first().fileName.isEmpty());
        QVERIFY(prompter.fileRequests.first().filter.contains(xml ? QLatin1String("*.xml") : QLatin1String("*.txt")));
    }
    // Only write calls, those starting with "text " or "xml ", are kept; check calls and the rest
    // drop out.
    QStringList writes = submission.calls.filter(QRegularExpression(QStringLiteral("^(text|xml) ")));
    if (written.isEmpty()) {
        QVERIFY(writes.isEmpty());
    } else {
        // The fake logs the format, a number and the full path, while the rows give only the
        // format and the file name, so the number 2 and the folder are filled in here.
        const QString kindAndPath = written.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" 2 ")
                                    + at(written.section(QLatin1Char(' '), 1));
        QCOMPARE(writes, QStringList{kindAndPath});
    }
    // No outcome leaves a pending file or a changed panel 1.
    QVERIFY(state.PendingPath.isEmpty());
    QCOMPARE(status.text(1), QStringLiteral("编辑中"));

    // A completed save binds the kind to the written file, shows that file in panel 2, marks the
    // kind unchanged, and turns off the save button and both save menu entries.
    if (completed) {
        const QString target = at(written.section(QLatin1Char(' '), 1));
        QCOMPARE(state.DocPath[KindChange], target);
        QCOMPARE(status.text(2), target);
        QVERIFY(!state.DocChanged[KindChange]);
        QVERIFY(toolbar.isOff(QStringLiteral("SAVE")));
        QCOMPARE(toolbar.image(QStringLiteral("SAVE")), 19);
        QVERIFY(!toolbar.isMenuEntryEnabled(QStringLiteral("SAVETXT")));
        QVERIFY(!toolbar.isMenuEntryEnabled(QStringLiteral("SAVEXML")));
        QCOMPARE(prompter.asked.last().caption, QStringLiteral("提示"));
        QCOMPARE(prompter.asked.last().icon, core::MsgIcon::Information);
        // The two formats give different success texts.
        QCOMPARE(prompter.lastText(), xml ? QStringLiteral("保存成功...") : QStringLiteral("保存成功!"));
    } else {
        // A stopped or failed save keeps the old binding and the changed flag, and leaves the old
        // files untouched.
        QCOMPARE(state.DocPath[KindChange], at(bound));
        QCOMPARE(status.text(2), QStringLiteral("无"));
        QVERIFY(state.DocChanged[KindChange]);
        QVERIFY(!toolbar.isOff(QStringLiteral("SAVE")));
        if (typedExists)
            QCOMPARE(testing::readFile(at(typed)), QByteArray("old"));
        QCOMPARE(testing::readFile(dir.filePath(QStringLiteral("bound.txt"))), QByteArray("old"));
    }
}

void TestSaveCommands::failedCheckAsksNothing()
{
    QTemporaryDir dir;
    AppState state;
    state.CurrentKind = KindNew;
    state.DocChanged[KindNew] = true;
    ToolbarModel toolbar;
    StatusPanels status;
    ScriptedPrompter prompter;
    prompter.fileAnswers.enqueue(dir.filePath(QStringLiteral("x.txt")));
    FakeSubmission submission;
    // The check fails before anything else happens.
    submission.checkPasses = false;
    SaveCommands save(state, prompter, submission, toolbar, status);

    QVERIFY(!save.SaveText());
    // Only the check is called; no dialog opens and no question is asked.
    QCOMPARE(submission.calls, QStringList{QStringLiteral("check 1")});
    QVERIFY(prompter.asked.isEmpty());
    QVERIFY(prompter.fileRequests.isEmpty());
    QVERIFY(state.DocChanged[KindNew]);
}

void TestSaveCommands::noCurrentKindDoesNothing()
{
    // CurrentKind is left at its default, so SaveXml returns false before it calls the submission
    // or opens a dialog.
    AppState state;
    ToolbarModel toolbar;
    StatusPanels status;
    ScriptedPrompter prompter;
    FakeSubmission submission;
    SaveCommands save(state, prompter, submission, toolbar, status);
    QVERIFY(!save.SaveXml());
    QVERIFY(submission.calls.isEmpty());
    QVERIFY(prompter.fileRequests.isEmpty());
}

void TestSaveCommands::extensionRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("xml");        // the dialog of SaveXml instead of SaveText
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("savedXml");  // written as the exchange XML file
    // Only the last suffix of the file name counts, in any case, and dots in folder names are
    // ignored.
    QTest::newRow("text, no extension") << "/d/a" << false << "/d/a.txt" << false;
    QTest::newRow("text, has it") << "/d/a.txt" << false << "/d/a.txt" << false;
    QTest::newRow("text, upper case") << "/d/a.TXT" << false << "/d/a.TXT" << false;
    QTest::newRow("text, other extension") << "/d/a.doc" << false << "/d/a.doc.txt" << false;
    // In the text dialog a .xml name in any case switches to the exchange format, while .doc, or a
    // name that only contains xml, gets .txt appended.
    QTest::newRow("text, xml name") << "/d/a.xml" << false << "/d/a.xml" << true;
    QTest::newRow("text, XML name") << "/d/X.XML" << false << "/d/X.XML" << true;
    QTest::newRow("text, Xml name") << "/d/a.Xml" << false << "/d/a.Xml" << true;
    QTest::newRow("text, xml only inside the name") << "/d/a.xml.doc" << false << "/d/a.xml.doc.txt" << false;
    QTest::newRow("text, xml folder") << "/d.xml/a" << false << "/d.xml/a.txt" << false;
    // The exchange dialog never switches to text, so a .txt name gains .xml.
    QTest::newRow("xml, no extension") << "/d/a" << true << "/d/a.xml" << true;
    QTest::newRow("xml, has it") << "/d/a.Xml" << true << "/d/a.Xml" << true;
    QTest::newRow("xml, txt name") << "/d/a.txt" << true << "/d/a.txt.xml" << true;
    QTest::newRow("dot in a folder name only") << "/d.txt/a" << false << "/d.txt/a.txt" << false;
    // A trailing dot is kept, and .xml follows it.
    QTest::newRow("trailing dot") << "/d/a." << true << "/d/a..xml" << true;
}

void TestSaveCommands::extensionRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, xml);
    QFETCH(QString, saved);
    QFETCH(bool, savedXml);
    // chosenTarget is static, so the rule is tested without any state or dialog.
    const SaveCommands::Target target = SaveCommands::chosenTarget(typed, xml ? SaveFormat::Xml : SaveFormat::Text);
    QCOMPARE(target.path, saved);
    QCOMPARE(target.format, savedXml ? SaveFormat::Xml : SaveFormat::Text);
}

// The main window's help page shows in a table what a typed name becomes in each of the two dialogs:
// the kind of file written and its name.
void TestSaveCommands::namesAsTheHelpPageShowsThem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("xml");      // the dialog of SaveXml instead of SaveText
    QTest::addColumn<QString>("shown"); // the page's cell: the file kind, a blank, the name
    // The rows come from the table named save-names on the help page.
    const QVector<QStringList> rows = testing::helpTableRows(testing::helpPage(QStringLiteral("3001.htm")),
                                                             QStringLiteral("save-names"));
    QVERIFY2(!rows.isEmpty(), "the page has the table of typed names");
    for (const QStringList& cells : rows) {
        // Each table row needs three cells (the typed name, the text dialog's cell and the
        // exchange dialog's cell) and yields two test rows.
        QCOMPARE(cells.size(), 3);
        QTest::addRow("%s, text dialog", qPrintable(cells[0])) << cells[0] << false << cells[1];
        QTest::addRow("%s, exchange dialog", qPrintable(cells[0])) << cells[0] << true << cells[2];
    }
}

void TestSaveCommands::namesAsTheHelpPageShowsThem()
{
    QFETCH(QString, typed);
    QFETCH(bool, xml);
    QFETCH(QString, shown);
    // A folder is put before the typed name, and only the file name is compared, with the kind
    // label in front of it as on the page.
    const SaveCommands::Target target =
        SaveCommands::chosenTarget(QStringLiteral("/d/") + typed, xml ? SaveFormat::Xml : SaveFormat::Text);
    const QString kind = target.format == SaveFormat::Xml ? QStringLiteral("交换标准文件") : QStringLiteral("报盘文本文件");
    QCOMPARE(kind + QLatin1Char(' ') + QFileInfo(target.path).fileName(), shown);
}

void TestSaveCommands::textMessageNamesStorageFolder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("新立(abc).txt"));
    // With no folder named after the file's base name beside it, the message is the plain one.
    QCOMPARE(SaveCommands::textSavedMessage(file), QStringLiteral("保存成功!"));
    // Once the folder 新立(abc) exists, the message adds a sentence naming it, and the expected
    // path, folder included, is upper-cased as a whole.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("新立(abc)")));
    QCOMPARE(SaveCommands::textSavedMessage(file),
             QStringLiteral("保存成功!\r\n可将【") + dir.filePath(QStringLiteral("新立(ABC)")).toUpper()
                 + QStringLiteral("】目录(不含)下所有目录和文件刻录成光盘做为电子申报资料上报..."));
    // An exchange file written from the text dialog names no storage folder, not even itself.
    const QString exchange = dir.filePath(QStringLiteral("新立(abc).xml"));
    // The 新立(abc) folder still exists here, yet the xml file gets the plain message.
    QVERIFY(testing::writeFile(exchange, "<xml/>"));
    QCOMPARE(SaveCommands::textSavedMessage(exchange), QStringLiteral("保存成功!"));
}

QTEST_GUILESS_MAIN(TestSaveCommands)
#include "tst_savecommands.moc"
