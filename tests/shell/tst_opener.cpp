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

// Records the calls. The form it shows or re-activates takes the pending file as a form's activation
// does, or keeps its unsaved edits (its save question closed, or its save not completed), or is
// not activated at all (the file stays pending).
class RecordingHost : public CommandHost {
public:
    enum class Form { TakesFile, KeepsEdits, NotActivated };
    explicit RecordingHost(AppState& state) : m_state(state) {}
    QStringList calls;
    Form form = Form::TakesFile;
    void openKindForm(int kind) override
    {
        calls << QStringLiteral("open %1").arg(kind);
        activate(kind);
    }
    void focusKindForm(int kind) override { calls << QStringLiteral("focus %1").arg(kind); }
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
    void activate(int kind)
    {
        if (form == Form::NotActivated)
            return;
        const QString path = m_state.PendingPath;
        m_state.PendingPath.clear();
        if (m_state.PendingKind != kind || path.isEmpty())
            return;
        if (form == Form::KeepsEdits) {
            m_state.DocChanged[kind] = true;
            return;
        }
        m_state.DocPath[kind] = path;
        m_state.DocChanged[kind] = false;
    }
    AppState& m_state;
};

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
        state.programFolder = folder.path();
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
    void storedManifestStaysWithAFormThatKeepsItsEdits_data();
    void storedManifestStaysWithAFormThatKeepsItsEdits();
    void storedManifestWithoutItsTextFile();
    void storedManifestThatCannotBeCopied();
    void deleteKindManifest();
    void openCommand();
};

void TestOpener::openByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("textKind");
    QTest::addColumn<int>("xmlKind");
    QTest::addColumn<bool>("loaded");         // the form of the kind is open already
    QTest::addColumn<bool>("storedManifest"); // VLMRN.xck beside the file
    QTest::addColumn<QStringList>("calls");   // submission calls
    QTest::addColumn<QStringList>("host");
    QTest::addColumn<bool>("manifestTaken");

    using L = QStringList;
    QTest::newRow("text file, form closed") << "a.txt" << 1 << 0 << false << false << L{"kind-txt a.txt"}
                                            << L{"open 1"} << false;
    QTest::newRow("text file in upper case, manifest beside") << "a.TXT" << 2 << 0 << false << true
                                                              << L{"kind-txt a.TXT"} << L{"open 2"} << true;
    QTest::newRow("xml file, form open") << "a.xml" << 0 << 5 << true << true << L{"kind-xml a.xml"}
                                         << L{"reactivate 5"} << false;
    QTest::newRow("refused text file") << "a.txt" << 0 << 0 << false << true << L{"kind-txt a.txt"} << L{} << false;
    QTest::newRow("stored manifest opens its text file") << "VLMRN.xck" << 3 << 0 << false << true
                                                         << L{"kind-txt stored.txt"} << L{"open 3"} << true;
    QTest::newRow("other extension") << "a.doc" << 1 << 1 << false << false << L{} << L{} << false;
}

void TestOpener::openByExtension()
{
    QFETCH(QString, name);
    QFETCH(int, textKind);
    QFETCH(int, xmlKind);
    QFETCH(bool, loaded);
    QFETCH(bool, storedManifest);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, host);
    QFETCH(bool, manifestTaken);
    Fixture f;
    const QString dir = f.folder.file(QStringLiteral("申报附件/新立(x)"));
    const QString path = dir + QLatin1Char('/') + name;
    QVERIFY(writeFile(path, "content"));
    QVERIFY(writeFile(dir + QStringLiteral("/stored.txt"), "text"));
    if (storedManifest)
        QVERIFY(writeFile(dir + QStringLiteral("/VLMRN.xck"), "<manifest/>"));
    f.attachments.storedFile = dir + QStringLiteral("/stored.txt");
    f.submission.textKind = textKind;
    f.submission.xmlKind = xmlKind;
    const int kind = textKind ? textKind : xmlKind;
    if (kind)
        f.state.FormLoaded[kind] = loaded;

    f.opener.OpenSubmissionFile(path);

    QStringList expected;
    for (const QString& c : calls)
        expected << c.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + dir + QLatin1Char('/')
                        + c.section(QLatin1Char(' '), 1);
    QCOMPARE(f.submission.calls, expected);
    QCOMPARE(f.host.calls, host);
    QVERIFY(f.prompter.asked.isEmpty());
    QVERIFY(f.state.PendingPath.isEmpty());
    if (!host.isEmpty())
        QCOMPARE(f.state.DocPath[kind], expected.first().section(QLatin1Char(' '), 1));
    for (int k = 1; k <= 7; ++k) {
        const QString working = SubmissionOpener::workingManifestPath(f.state, k);
        QCOMPARE(QFileInfo::exists(working), manifestTaken && k == kind);
    }
    if (manifestTaken) {
        QCOMPARE(readFile(SubmissionOpener::workingManifestPath(f.state, kind)), QByteArray("<manifest/>"));
        QCOMPARE(f.state.AnnexFolder, dir);
    } else {
        QVERIFY(f.state.AnnexFolder.isEmpty());
    }
}

// A form that keeps its unsaved edits instead of loading the file keeps its attachments too: the
// stored manifest does not replace its working one.
void TestOpener::storedManifestStaysWithAFormThatKeepsItsEdits_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text file") << "a.txt";
    QTest::newRow("stored manifest") << "VLMRN.xck";
}

void TestOpener::storedManifestStaysWithAFormThatKeepsItsEdits()
{
    QFETCH(QString, name);
    Fixture f;
    const QString dir = f.folder.file(QStringLiteral("申报附件/新立(x)"));
    QVERIFY(writeFile(dir + QStringLiteral("/a.txt"), "text"));
    QVERIFY(writeFile(dir + QStringLiteral("/VLMRN.xck"), "<manifest/>"));
    const QString working = SubmissionOpener::workingManifestPath(f.state, KindNew);
    QVERIFY(writeFile(working, "<own/>"));
    f.attachments.storedFile = dir + QStringLiteral("/a.txt");
    f.submission.textKind = KindNew;
    f.state.FormLoaded[KindNew] = true;
    f.state.DocChanged[KindNew] = true;
    f.state.AnnexFolder = QStringLiteral("before");
    f.host.form = RecordingHost::Form::KeepsEdits;

    f.opener.OpenSubmissionFile(dir + QLatin1Char('/') + name);

    QCOMPARE(f.host.calls, QStringList{QStringLiteral("reactivate 1")});
    QCOMPARE(readFile(working), QByteArray("<own/>"));
    QCOMPARE(f.state.AnnexFolder, QStringLiteral("before"));
    QVERIFY(f.state.DocPath[KindNew].isEmpty());
}

void TestOpener::storedManifestWithoutItsTextFile()
{
    Fixture f;
    const QString xck = f.folder.file(QStringLiteral("VLMRN.xck"));
    QVERIFY(writeFile(xck, "<manifest/>"));
    f.attachments.storedFile = f.folder.file(QStringLiteral("missing.txt"));
    f.opener.OpenSubmissionFile(xck);
    QCOMPARE(f.prompter.lastText(),
             QStringLiteral("缺少报盘文件【") + f.folder.file(QStringLiteral("missing.txt")) + QStringLiteral("】,无法完成读入..."));
    QCOMPARE(f.prompter.asked.first().caption, QStringLiteral("错误"));
    QCOMPARE(f.prompter.asked.first().icon, core::MsgIcon::Exclamation);
    QVERIFY(f.submission.calls.isEmpty());
    QVERIFY(f.host.calls.isEmpty());
}

void TestOpener::storedManifestThatCannotBeCopied()
{
    Fixture f;
    const QString dir = f.folder.file(QStringLiteral("申报附件/新立(x)"));
    QVERIFY(writeFile(dir + QStringLiteral("/a.txt"), "text"));
    QVERIFY(writeFile(dir + QStringLiteral("/VLMRN.xck"), "<manifest/>"));
    // A folder where the working manifest should go: the copy fails.
    const QString working = SubmissionOpener::workingManifestPath(f.state, KindNew);
    QVERIFY(QDir().mkpath(working));
    f.submission.textKind = KindNew;
    f.state.AnnexFolder = QStringLiteral("before");

    f.opener.OpenSubmissionFile(dir + QStringLiteral("/a.txt"));

    QCOMPARE(f.host.calls, QStringList{QStringLiteral("open 1")});
    QVERIFY(QFileInfo(working).isDir());
    QCOMPARE(f.state.AnnexFolder, QStringLiteral("before"));
    QVERIFY(f.prompter.asked.isEmpty());
}

void TestOpener::deleteKindManifest()
{
    Fixture f;
    for (int k = 1; k <= 7; ++k)
        QVERIFY(writeFile(SubmissionOpener::workingManifestPath(f.state, k), "m"));
    DeleteKindManifest(f.state, KindGeoSurvey);
    for (int k = 1; k <= 7; ++k)
        QCOMPARE(QFileInfo::exists(SubmissionOpener::workingManifestPath(f.state, k)), k != KindGeoSurvey);
    DeleteKindManifest(f.state, KindGeoSurvey);  // a missing file is no fault
    DeleteKindManifest(f.state, 0);
}

void TestOpener::openCommand()
{
    Fixture f;
    f.host.form = RecordingHost::Form::NotActivated;  // the file stays pending
    ToolbarCommands commands(f.state, f.prompter, ShellServices{&f.submission, &f.print, &f.attachments}, f.toolbar,
                             f.status, f.host);
    commands.Toolbar_ButtonClick(QStringLiteral("OPEN"));
    QCOMPARE(f.status.text(1), QString());
    QCOMPARE(f.prompter.fileRequests.size(), 1);
    // Each filter label shows its pattern once.
    QCOMPARE(f.prompter.fileRequests.first().filter, QStringLiteral("报盘文本文件(*.txt);;交换标准文件(*.xml)"));
    QVERIFY(f.prompter.fileRequests.first().fileName.isEmpty());
    QVERIFY(f.prompter.fileRequests.first().startFolder.isEmpty());
    QVERIFY(f.submission.calls.isEmpty());

    const QString file = f.folder.file(QStringLiteral("b.txt"));
    QVERIFY(writeFile(file, "x"));
    f.submission.textKind = KindNew;
    f.prompter.fileAnswers.enqueue(file);
    commands.Toolbar_ButtonClick(QStringLiteral("OPEN"));
    QCOMPARE(f.host.calls, QStringList{QStringLiteral("open 1")});
    QCOMPARE(f.state.PendingPath, file);

    // The click itself empties PendingPath first.
    commands.Toolbar_ButtonClick(QStringLiteral("OPEN"));
    QVERIFY(f.state.PendingPath.isEmpty());
}

QTEST_GUILESS_MAIN(TestOpener)
#include "tst_opener.moc"
