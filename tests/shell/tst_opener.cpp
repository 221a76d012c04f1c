// Opening stored submissions: the kind test by extension, the form shown or re-activated, the stored
// manifest taken over, the refusals; and the OPEN command around it.
#include "ShellFakes.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "shell/CommandHost.h"
#include "shell/StatusPanels.h"
#include "shell/SubmissionOpener.h"
#include "shell/ToolbarCommands.h"
#include "shell/ToolbarModel.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace testing;

namespace {

// Its forms' activation consumes PendingPath and binds the file when `loads` is set, as a form does.
class RecordingHost : public CommandHost {
public:
    // Holds a reference to the fixture's AppState, so activation reads and changes the same
    // PendingPath, PendingKind and DocPath that the opener uses.
    explicit RecordingHost(AppState& state) : m_state(state) {}
    // Every host call in order, as "open N", "focus N" or "reactivate N"; the data rows compare
    // against this list.
    QStringList calls;
    // When false, activation leaves DocPath unbound, as a form does when it keeps its own
    // contents.
    bool loads = true;
    // Opening a closed form records the call and then activates the form, which is where a pending
    // file gets bound.
    void openKindForm(int kind) override
    {
        calls << QStringLiteral("open %1").arg(kind);
        activate(kind);
    }
    // Focusing only records the call; it neither binds nor clears the pending file.
    void focusKindForm(int kind) override { calls << QStringLiteral("focus %1").arg(kind); }
    // Re-activating an open form runs the same activation as opening, so both routes bind and
    // clear the pending file in the same way.
    void reactivateKindForm(int kind) override
    {
        calls << QStringLiteral("reactivate %1").arg(kind);
        activate(kind);
    }
    bool clearKindForm(int) override { return true; }
    void repaintKindSketch(int) override {}
    void focusKindAreaGrid(int) override {}
    QString kindCoverText(int, int) const override { return QString(); }
    void closeMainWindow() override {}
    void showHelpIndex() override {}
    void showErrorList(const QString&, const QString&) override {}

private:
    // Binds only when loads is set and the pending file was meant for this kind; PendingPath and
    // PendingKind are reset either way, so nothing stays pending after any activation.
    void activate(int kind)
    {
        if (loads && m_state.PendingKind == kind)
            m_state.DocPath[kind] = m_state.PendingPath;
        m_state.PendingPath.clear();
        m_state.PendingKind = KindNone;
    }
    AppState& m_state;
};

// Members are built in declaration order, so state, prompter and the fakes exist before host and
// opener take references to them.
struct Fixture {
    TempProgramFolder folder;
    AppState state;
    ScriptedPrompter prompter;
    FakeSubmission submission;
    FakeAttachments attachments;
    FakePrint print;
    RecordingHost host{state};
    ToolbarModel toolbar;
    StatusPanels status;
    SubmissionOpener opener{state, prompter, submission, attachments, host};

    Fixture()
    {
        // The program folder is the temporary folder, so every path the opener derives from it
        // lands there.
        state.programFolder = folder.path();
        // Index 0 is never read, because the loop fills KindKey for kinds 1 to 7 only.
        const char* keys[] = {"", "VLMRNXL", "VLMRNBG", "VLMRNYX", "VLMRNBL", "VLMRNDD", "VLMRNZR", "VLMRNZX"};
        for (int k = 1; k <= 7; ++k)
            state.KindKey[k] = QString::fromLatin1(keys[k]);
    }
};

}  // namespace

class TestOpener : public QObject {
    Q_OBJECT

private slots:
    void openByExtension_data();
    void openByExtension();
    void storedManifestWithoutItsTextFile();
    void formKeepingItsEditsTakesNothing();
    void deleteKindManifest();
    void openCommand();
};

void TestOpener::openByExtension_data()
{
    QTest::addColumn<QString>("name");
    // The kind the fake submission reports for a text file or an exchange file; 0 makes it refuse
    // the file.
    QTest::addColumn<int>("textKind");
    QTest::addColumn<int>("xmlKind");
    QTest::addColumn<bool>("loaded");         // the form of the kind is open already
    QTest::addColumn<bool>("loads");          // the form's activation loads the file
    QTest::addColumn<QStringList>("calls");   // submission calls
    // Host calls expected, in order.
    QTest::addColumn<QStringList>("host");
    QTest::addColumn<QStringList>("taken");   // stored manifests taken over

    using L = QStringList;
    // Expected submission calls and taken manifests are written as a word and a bare file name,
    // and openByExtension puts the test folder before the name; "1 VLMRN.xck" therefore means kind
    // 1 with the manifest beside the text file.
    QTest::newRow("text file, form closed") << "a.txt" << 1 << 0 << false << true << L{"kind-txt a.txt"}
                                            << L{"open 1"} << L{"1 VLMRN.xck"};
    QTest::newRow("text file in upper case") << "a.TXT" << 2 << 0 << false << true << L{"kind-txt a.TXT"}
                                             << L{"open 2"} << L{"2 VLMRN.xck"};
    // The form is already open, so it is re-activated rather than opened; because it does not
    // load, no manifest is taken.
    QTest::newRow("text file the form does not load") << "a.txt" << 2 << 0 << true << false << L{"kind-txt a.txt"}
                                                      << L{"reactivate 2"} << L{};
    // An xml file takes no stored manifest, even when its form is re-activated and loads.
    QTest::newRow("xml file, form open") << "a.xml" << 0 << 5 << true << true << L{"kind-xml a.xml"}
                                         << L{"reactivate 5"} << L{};
    // Both kinds are 0, so the submission refuses the file, no form is touched and nothing is
    // taken.
    QTest::newRow("refused text file") << "a.txt" << 0 << 0 << false << true << L{"kind-txt a.txt"} << L{} << L{};
    // A file named exactly VLMRN.xck is not checked itself; the stored text file named by the
    // attachments fake is checked and opened instead.
    QTest::newRow("stored manifest opens its text file") << "VLMRN.xck" << 3 << 0 << false << true
                                                         << L{"kind-txt stored.txt"} << L{"open 3"} << L{"3 VLMRN.xck"};
    QTest::newRow("stored manifest whose text file does not load")
        << "VLMRN.xck" << 3 << 0 << false << false << L{"kind-txt stored.txt"} << L{"open 3"} << L{};
    // The name match is case-sensitive, so the lower-case name is checked as an exchange file, and
    // xmlKind 0 refuses it.
    QTest::newRow("stored manifest in lower case is an exchange file")
        << "vlmrn.xck" << 3 << 0 << false << true << L{"kind-xml vlmrn.xck"} << L{} << L{};
    // A .xck extension in upper case counts as an exchange file here, and kind 6 accepts and opens
    // it.
    QTest::newRow("another .xck name is an exchange file")
        << "a.XCK" << 0 << 6 << false << true << L{"kind-xml a.XCK"} << L{"open 6"} << L{};
    // Both kinds are non-zero, yet a .doc file is never offered to the submission, so the kinds
    // make no difference here.
    QTest::newRow("other extension") << "a.doc" << 1 << 1 << false << true << L{} << L{} << L{};
}

void TestOpener::openByExtension()
{
    QFETCH(QString, name);
    QFETCH(int, textKind);
    QFETCH(int, xmlKind);
    QFETCH(bool, loaded);
    QFETCH(bool, loads);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, host);
    QFETCH(QStringList, taken);
    Fixture f;
    // The folder name carries non-ASCII characters and parentheses, so the expected paths check
    // that such names pass through intact.
    const QString dir = f.folder.file(QStringLiteral("申报附件/新立(x)"));
    const QString path = dir + QLatin1Char('/') + name;
    QVERIFY(writeFile(path, "content"));
    // stored.txt and VLMRN.xck are written in every row, so a manifest is present whichever file
    // is opened.
    QVERIFY(writeFile(dir + QStringLiteral("/stored.txt"), "text"));
    QVERIFY(writeFile(dir + QStringLiteral("/VLMRN.xck"), "<manifest/>"));
    f.attachments.storedFile = dir + QStringLiteral("/stored.txt");
    f.submission.textKind = textKind;
    f.submission.xmlKind = xmlKind;
    f.host.loads = loads;
    // The kind that receives the file; its FormLoaded flag decides between opening the form and
    // re-activating it.
    const int kind = textKind ? textKind : xmlKind;
    if (kind)
        f.state.FormLoaded[kind] = loaded;

    f.opener.OpenSubmissionFile(path);

    // Puts the folder before the second word of each expected line, so "kind-txt a.txt" becomes
    // "kind-txt <dir>/a.txt"; an empty list stays empty.
    auto inDir = [&dir](const QStringList& lines) {
        QStringList out;
        for (const QString& c : lines)
            out << c.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + dir + QLatin1Char('/')
                       + c.section(QLatin1Char(' '), 1);
        return out;
    };
    QCOMPARE(f.submission.calls, inDir(calls));
    QCOMPARE(f.host.calls, host);
    QCOMPARE(f.attachments.taken, inDir(taken));
    // No row asks the user anything, refusals included.
    QVERIFY(f.prompter.asked.isEmpty());
    // Whether the file was bound, refused or not loaded, no pending path survives the call.
    QVERIFY(f.state.PendingPath.isEmpty());
}

void TestOpener::storedManifestWithoutItsTextFile()
{
    Fixture f;
    // The manifest sits alone in the folder, and the fake names a text file that was never
    // written.
    const QString xck = f.folder.file(QStringLiteral("VLMRN.xck"));
    QVERIFY(writeFile(xck, "<manifest/>"));
    f.attachments.storedFile = f.folder.file(QStringLiteral("missing.txt"));
    f.opener.OpenSubmissionFile(xck);
    QCOMPARE(f.prompter.lastText(),
             QStringLiteral("缺少报盘文件【") + f.folder.file(QStringLiteral("missing.txt")) + QStringLiteral("】,无法完成读入..."));
    QCOMPARE(f.prompter.asked.first().caption, QStringLiteral("错误"));
    QCOMPARE(f.prompter.asked.first().icon, core::MsgIcon::Exclamation);
    // The refusal comes before any kind check, so neither the submission nor the host is called.
    QVERIFY(f.submission.calls.isEmpty());
    QVERIFY(f.host.calls.isEmpty());

    // A manifest the service refuses names nothing; the service has said why, the opener adds nothing.
    f.prompter.asked.clear();
    // With no stored file named, the fake refuses the manifest.
    f.attachments.storedFile.clear();
    f.opener.OpenSubmissionFile(xck);
    QVERIFY(f.prompter.asked.isEmpty());
    QVERIFY(f.host.calls.isEmpty());
    QVERIFY(f.attachments.taken.isEmpty());
}

void TestOpener::formKeepingItsEditsTakesNothing()
{
    // The form is bound to the file already but keeps its unsaved edits (its save question was closed):
    // it did not load the file, so the stored manifest is not taken over.
    Fixture f;
    const QString dir = f.folder.file(QStringLiteral("store"));
    const QString text = dir + QStringLiteral("/a.txt");
    QVERIFY(writeFile(text, "text"));
    QVERIFY(writeFile(dir + QStringLiteral("/VLMRN.xck"), "<manifest/>"));
    // The KindNew form is open, bound to this very file, and has unsaved changes.
    f.submission.textKind = KindNew;
    f.state.FormLoaded[KindNew] = true;
    f.state.DocPath[KindNew] = text;
    f.state.DocChanged[KindNew] = true;
    f.host.loads = false;
    f.opener.OpenSubmissionFile(text);
    // Only re-activation happens, and with loads false the form's DocPath stays as it was.
    QCOMPARE(f.host.calls, QStringList{QStringLiteral("reactivate 1")});
    QVERIFY(f.attachments.taken.isEmpty());
}

void TestOpener::deleteKindManifest()
{
    Fixture f;
    for (int k = 1; k <= 7; ++k) {
        // Every kind gets a working manifest and a source folder, so the test can show that only
        // one kind is cleared.
        QVERIFY(writeFile(SubmissionOpener::workingManifestPath(f.state, k), "m"));
        f.state.AnnexSourceFolder[k] = QStringLiteral("/stored");
    }
    // Only the given kind loses its working manifest file and its AnnexSourceFolder; the other six
    // kinds keep both.
    DeleteKindManifest(f.state, KindGeoSurvey);
    for (int k = 1; k <= 7; ++k) {
        QCOMPARE(QFileInfo::exists(SubmissionOpener::workingManifestPath(f.state, k)), k != KindGeoSurvey);
        QCOMPARE(f.state.AnnexSourceFolder[k].isEmpty(), k == KindGeoSurvey);
    }
    // No result is checked for this call or the next; they only have to run through.
    DeleteKindManifest(f.state, KindGeoSurvey);  // a missing file is no fault
    DeleteKindManifest(f.state, 0);
}

void TestOpener::openCommand()
{
    Fixture f;
    // ShellServices hands the command set the same fakes that the opener fixture uses.
    ToolbarCommands commands(f.state, f.prompter, ShellServices{&f.submission, &f.print, &f.attachments}, f.toolbar,
                             f.status, f.host);
    // No file answer is queued yet, so this first click shows the dialog but opens nothing.
    commands.Toolbar_ButtonClick(QStringLiteral("OPEN"));
    // Once the dialog is done, panel 1 is blank.
    QCOMPARE(f.status.text(1), QString());
    QCOMPARE(f.prompter.fileRequests.size(), 1);
    // Each filter label shows its pattern once.
    QCOMPARE(f.prompter.fileRequests.first().filter, QStringLiteral("报盘文本文件(*.txt);;交换标准文件(*.xml);;存储的申报资料(VLMRN.xck)"));
    // The dialog starts with no file name and no start folder.
    QVERIFY(f.prompter.fileRequests.first().fileName.isEmpty());
    QVERIFY(f.prompter.fileRequests.first().startFolder.isEmpty());
    QVERIFY(f.submission.calls.isEmpty());

    const QString file = f.folder.file(QStringLiteral("b.txt"));
    QVERIFY(writeFile(file, "x"));
    f.submission.textKind = KindNew;
    // On the second click the queued answer is the file chosen, and kind 1 accepts it.
    f.prompter.fileAnswers.enqueue(file);
    commands.Toolbar_ButtonClick(QStringLiteral("OPEN"));
    QCOMPARE(f.host.calls, QStringList{QStringLiteral("open 1")});
    // The binding is made by RecordingHost's activation, so it shows that the click set
    // PendingPath and PendingKind for kind 1 before it opened the form.
    QCOMPARE(f.state.DocPath[KindNew], file);

    // The click itself empties PendingPath first.
    f.state.PendingPath = QStringLiteral("left over");
    commands.Toolbar_ButtonClick(QStringLiteral("OPEN"));
    QVERIFY(f.state.PendingPath.isEmpty());
    // The third request still ends with the stored-manifest filter.
    QVERIFY(f.prompter.fileRequests.last().filter.endsWith(QStringLiteral(";;存储的申报资料(VLMRN.xck)")));
}

QTEST_GUILESS_MAIN(TestOpener)
#include "tst_opener.moc"
