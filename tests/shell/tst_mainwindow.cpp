// The main window offscreen: toolbar and status bar at start, the click rules, the kind buttons with
// stand-in forms, the close sequence, the working folders, and the commands that need a form.
#include "AnotherUser.h"
#include "AttributeTools.h"
#include "ShellFakes.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "FolderState.h"
#include "TestFiles.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/OthersEntries.h"
#include "shell/Dictionary.h"
#include "shell/HelpPages.h"
#include "shell/StatusPanels.h"
#include "shell/SubmissionOpener.h"
#include "shell/ToolbarModel.h"
#include "shell/views/ErrorListWindow.h"
#include "shell/views/HelpWindow.h"
#include "shell/views/TabMain.h"
#include "shell/views/ToolButtonLook.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

using namespace testing;

namespace {

// One main window with its fakes, in a temporary program folder.
struct Fixture {
    // Each fixture owns a fresh temporary program folder, and the constructor points
    // state.programFolder at it, so every working folder the window makes at load lands inside it
    // and goes away with it.
    TempProgramFolder folder;
    // One AppState shared by reference with the window and the form factory, so the test reads and
    // changes the very state the window acts on, before and after any click.
    AppState state;
    // Records every message and file request the window makes and answers them from its queue; the
    // tests check `asked`, `fileRequests` and `lastText()` to see what the user would have been
    // shown.
    ScriptedPrompter prompter;
    FakeSubmission submission;
    FakePrint print;
    FakeAttachments attachments;
    // Built from `state`, which is declared above it and so already constructed, because members
    // initialize in declaration order.
    StandInFactory forms{state};
    // Declared last so it is destroyed first, before the fakes and the factory it was given
    // pointers to, and before the program folder is removed.
    std::unique_ptr<TabMain> window;

    // `before` lays files into the program folder before the window loads; `answers` answer its
    // messages.
    explicit Fixture(const std::function<void(const TempProgramFolder&)>& before = {},
                     const QList<std::optional<core::MsgAnswer>>& answers = {})
    {
        // `before` runs ahead of the window's construction, so the files it lays are already there
        // when the window loads; an empty function is skipped.
        if (before)
            before(folder);
        // The answers are queued before the window exists because the load itself may show a
        // message, and each message takes the next answer in order.
        for (const std::optional<core::MsgAnswer>& answer : answers)
            prompter.answers.enqueue(answer);
        // Filled in before the window is made, because the load reads these fields.
        state.programFolder = folder.path();
        state.ShowPointLabels = true;
        // The error list file sits inside the temporary folder, so nothing is written outside it.
        submission.errorListFile = folder.file(QStringLiteral("错误信息.txt"));
        // The print fake gets the same state object the window uses.
        print.state = &state;
        // The window receives the state, the prompter, the factory that makes its forms and the
        // three services by pointer; none of them are owned by it, which is why the fixture keeps
        // them alive.
        window = std::make_unique<TabMain>(state, prompter, &forms,
                                           ShellServices{&submission, &print, &attachments});
        // Shown at once, so the tests that check visibility, centring and key presses work on a
        // real offscreen window.
        window->show();
    }
    // Null when no form of that kind is open, or when the open form is not a StandInForm.
    StandInForm* form(int kind) { return dynamic_cast<StandInForm*>(window->form(kind)); }
    // Goes through `Toolbar_ButtonClick` with the kind's key rather than a widget click, then
    // looks the form up, so it returns null if the click opened nothing.
    StandInForm* open(int kind)
    {
        window->Toolbar_ButtonClick(kindButtonKey(kind));
        return form(kind);
    }
};

}  // namespace

// Every slot builds its own Fixture, so no window, folder or answer carries over from one test to
// the next; each `_data` slot supplies rows to the slot of the same name.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void toolbarKeysInOrder();
    void startLook_data();
    void startLook();
    void startMenusAndStatusBar();
    void dateWithoutLeadingZeros();
    void offButtonsIgnored_data();
    void offButtonsIgnored();
    void proWorksWhileOff();
    void kindButtonShowsThenReactivates();
    void kindWithoutAFormSaysSo();
    void openerReactivatesAnOpenForm();
    void workingFoldersMadeAtLoad();
    void storeCutShortPutRightAtLoad();
    void leftoverSetAsideAtLoadIsTold();
    void anotherUsersLeftoverAtLoadIsNamedWithItsOwner();
    void leftoversStandingAtLoadAreTold_data();
    void leftoversStandingAtLoadAreTold();
    void editKeptByAKilledStoreIsToldAtLoad_data();
    void editKeptByAKilledStoreIsToldAtLoad();
    void setAsideByTheRemovalIsToldWhenItEnds_data();
    void setAsideByTheRemovalIsToldWhenItEnds();
    void iconAndPictureFollowTheFirstPaint();
    void closeStopsAtARefusingForm();
    void annexContext_data();
    void annexContext();
    void testShowsErrorListOrPasses();
    void editMenuGoesToTheGrid_data();
    void editMenuGoesToTheGrid();
    void printMenuAfterTheDialog();
    void clearKeepsBindingWhenSaveFails();
    void helpPages();
    void overlaysFollowTheLook();
};

void TestMainWindow::toolbarKeysInOrder()
{
    Fixture f;
    // The toolbar is found by its object name, and each button's key is its object name.
    auto* bar = f.window->findChild<QToolBar*>(QStringLiteral("Toolbar"));
    QVERIFY(bar);
    QStringList keys;
    // Only actions whose widget is a QToolButton are counted; separators and other widgets give
    // null from qobject_cast and are skipped, so the list holds keys alone, in toolbar order.
    for (QAction* a : bar->actions())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            keys << button->objectName();
    // Seventeen buttons: the seven kind buttons first, then the command buttons, with EXIT and
    // HELP last.
    QCOMPARE(keys, (QStringList{"NEW", "CHANGE", "CHANGE1", "CHANGE2", "DEL", "CESSION", "DING", "OPEN", "SAVE",
                                "TEST", "annex", "PSET", "PRINT", "PRO", "WIN", "EXIT", "HELP"}));
    QCOMPARE(f.window->toolButton(QStringLiteral("PRO"))->toolTip(), QStringLiteral("开/关图形拐点号"));
    QCOMPARE(f.window->toolButton(QStringLiteral("DING"))->text(), QStringLiteral("地调"));
}

void TestMainWindow::startLook_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("off");
    // Kinds 1 to 4 show the image of their own number, while 5, 6 and 7 show images 7, 5 and 6;
    // for example kind 5 expects image 7. All seven kind buttons start switched on.
    for (int kind = 1; kind <= 7; ++kind)
        QTest::newRow(qPrintable(kindButtonKey(kind))) << kindButtonKey(kind) << (kind == 5 ? 7 : kind == 6 ? 5 : kind == 7 ? 6 : kind) << false;
    QTest::newRow("OPEN") << "OPEN" << 8 << false;
    // The buttons that need an open form (SAVE, TEST, annex, PSET, PRO, WIN) start switched off;
    // OPEN, PRINT, EXIT and HELP start on.
    QTest::newRow("SAVE") << "SAVE" << 19 << true;
    QTest::newRow("TEST") << "TEST" << 20 << true;
    QTest::newRow("annex") << "annex" << 21 << true;
    QTest::newRow("PSET") << "PSET" << 22 << true;
    QTest::newRow("PRINT") << "PRINT" << 13 << false;
    QTest::newRow("PRO") << "PRO" << 24 << true;
    QTest::newRow("WIN") << "WIN" << 25 << true;
    QTest::newRow("EXIT") << "EXIT" << 16 << false;
    QTest::newRow("HELP") << "HELP" << 17 << false;
}

void TestMainWindow::startLook()
{
    QFETCH(QString, key);
    QFETCH(int, image);
    QFETCH(bool, off);
    Fixture f;
    QCOMPARE(f.window->toolbar().image(key), image);
    QCOMPARE(f.window->toolbar().isOff(key), off);
    // Only some keys have a text overlay; where one exists it is visible exactly when the button
    // is off, and a key with no overlay must be a button that starts on.
    if (ToolTextOverlay* overlay = f.window->overlay(key))
        QCOMPARE(overlay->isHidden(), !off);
    else
        QVERIFY(!off);
    // The drawn icon is compared pixel for pixel with the toolbar image of the expected number;
    // both sides are converted to ARGB32 first, so a difference in pixel format alone does not
    // fail the comparison.
    const QImage shown = f.window->toolButton(key)->icon().pixmap(32, 32).toImage();
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
             toolbarImage(image).toImage().convertToFormat(QImage::Format_ARGB32));
}

void TestMainWindow::startMenusAndStatusBar()
{
    Fixture f;
    // Menu commands are looked up by object name; a missing name would give null and crash the
    // test rather than fail it.
    const auto action = [&](const char* key) { return f.window->findChild<QAction*>(QString::fromLatin1(key)); };
    // With no form open the commands that save or print a form start disabled, while AREA does not
    // need a form and starts enabled.
    QVERIFY(!action("SAVETXT")->isEnabled());
    QVERIFY(!action("SAVEXML")->isEnabled());
    QVERIFY(!action("TAB")->isEnabled());
    QVERIFY(action("AREA")->isEnabled());
    QCOMPARE(action("SAVETXT")->text(), QStringLiteral("报盘文本文件(&T)"));
    QCOMPARE(action("AREA")->text(), QStringLiteral("区块图表(&A)"));

    // Panel 1 shows the idle text, panel 2 the current file name (none yet), and panel 3 today's
    // date in the long form.
    QCOMPARE(f.window->statusPanel(1)->text(), QStringLiteral("待命..."));
    QCOMPARE(f.window->statusPanel(2)->text(), QStringLiteral("无"));
    QCOMPARE(f.window->statusPanel(3)->text(), longDateText(QDate::currentDate()));
    QCOMPARE(f.window->statusPanel(2)->toolTip(), QStringLiteral("文件名称"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("探矿权登记【Varnholt】-V5.6.3"));

    // A separator is recorded as "-", so the check covers the position of the separator as well as
    // the item texts.
    QStringList items;
    for (QAction* a : f.window->editMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"追加(&A)", "插入(&I)", "删除(&Y)", "-", "剪切(&T)", "复制(&C)", "粘贴(&P)"}));
}

void TestMainWindow::dateWithoutLeadingZeros()
{
    // No leading zeros: 5 March gives 3月5日, while two-digit months and days, as in 12 and 14, are
    // written in full.
    QCOMPARE(longDateText(QDate(2026, 3, 5)), QStringLiteral("2026年3月5日"));
    QCOMPARE(longDateText(QDate(2026, 12, 14)), QStringLiteral("2026年12月14日"));
}

void TestMainWindow::offButtonsIgnored_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("SAVE") << "SAVE";
    QTest::newRow("TEST") << "TEST";
    QTest::newRow("annex") << "annex";
    QTest::newRow("WIN") << "WIN";
    QTest::newRow("PSET") << "PSET";
}

void TestMainWindow::offButtonsIgnored()
{
    QFETCH(QString, key);
    Fixture f;
    // A form is open and its cover has a project and an applicant, so if the button were on, annex
    // would pass its checks and open the manager; every command here has what it needs, and only
    // the off state stops it.
    StandInForm* form = f.open(KindNew);
    QVERIFY(form);
    form->cover = {QStringLiteral("项目"), QStringLiteral("申请人")};
    // The button is switched off by hand, because SAVE and the others may be switched on once a
    // form opens.
    f.window->toolbar().SetToolButtonState(key, false);
    // Set beforehand so the test can see that even an ignored click clears the pending path.
    f.state.PendingPath = QStringLiteral("/somewhere.txt");

    f.window->toolButton(key)->click();

    // The ignored click clears the pending path, and the remaining checks show no command ran: no
    // submission call, no attachment manager, no form call, no message and no file dialog.
    QVERIFY(f.state.PendingPath.isEmpty());
    QVERIFY(f.submission.calls.isEmpty());
    QCOMPARE(f.attachments.managerShown, 0);
    QVERIFY(form->calls.isEmpty());
    QVERIFY(f.prompter.asked.isEmpty());
    QVERIFY(f.prompter.fileRequests.isEmpty());

    // The same click on the button switched on runs its command.
    f.window->toolbar().SetToolButtonState(key, true);
    f.window->toolButton(key)->click();
    // A command counts as run if any fake recorded something; PSET is let through by name because
    // none of these fakes records its command.
    const bool ran = !f.submission.calls.isEmpty() || f.attachments.managerShown || !form->calls.isEmpty()
                     || !f.prompter.asked.isEmpty() || key == QLatin1String("PSET");
    QVERIFY(ran);
}

void TestMainWindow::proWorksWhileOff()
{
    Fixture f;
    // PRO starts off, and opening a form leaves it off.
    StandInForm* form = f.open(KindChange);
    QVERIFY(f.window->toolbar().isOff(QStringLiteral("PRO")));
    QVERIFY(f.state.ShowPointLabels);

    // Unlike other off buttons, PRO still toggles: the first click turns labels off and keeps the
    // button off.
    f.window->toolButton(QStringLiteral("PRO"))->click();
    QVERIFY(!f.state.ShowPointLabels);
    QVERIFY(f.window->toolbar().isOff(QStringLiteral("PRO")));
    // The active form is asked to repaint its sketch once, and is asked nothing else.
    QCOMPARE(form->calls, QStringList{QStringLiteral("repaintSketch")});

    // The second click turns labels back on and switches the button on, with image 14 in place of
    // the off image 24.
    f.window->toolButton(QStringLiteral("PRO"))->click();
    QVERIFY(f.state.ShowPointLabels);
    QVERIFY(!f.window->toolbar().isOff(QStringLiteral("PRO")));
    QCOMPARE(f.window->toolbar().image(QStringLiteral("PRO")), 14);
}

void TestMainWindow::kindWithoutAFormSaysSo()
{
    Fixture f;
    // The factory is told it cannot make a KindCancel form, which is the kind the DEL button
    // opens.
    f.forms.unavailable = {KindCancel};
    f.state.PendingPath = QStringLiteral("x.txt");
    // Clicking DEL then creates nothing and shows exactly one information message, captioned 提示,
    // naming the kind; the pending path set above is cleared as well.
    f.window->toolButton(QStringLiteral("DEL"))->click();
    QVERIFY(f.forms.created.isEmpty());
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.asked.first().text, QStringLiteral("暂不提供【注销】申请表,无法打开..."));
    QCOMPARE(f.prompter.asked.first().caption, QStringLiteral("提示"));
    QCOMPARE(f.prompter.asked.first().icon, core::MsgIcon::Information);
    QCOMPARE(f.state.PendingPath, QString());
}

void TestMainWindow::kindButtonShowsThenReactivates()
{
    Fixture f;
    QToolButton* button = f.window->toolButton(QStringLiteral("CESSION"));
    // The first click on a kind button creates its form, shows it and makes its subwindow the
    // active one.
    button->click();
    QCOMPARE(f.forms.created, QList<int>{KindTransfer});
    StandInForm* form = f.form(KindTransfer);
    QVERIFY(form && form->isVisible());
    QCOMPARE(f.window->mdiArea()->activeSubWindow()->widget(), form);
    // The pressed look belongs to the active form's activation, not to the click.
    QVERIFY(!button->isChecked());
    f.window->setKindButtonPressed(QStringLiteral("CESSION"), true);
    QVERIFY(button->isChecked());
    // The kind buttons are exclusive: pressing NEW releases CESSION.
    f.window->setKindButtonPressed(QStringLiteral("NEW"), true);
    QVERIFY(!button->isChecked());
    QVERIFY(f.window->toolButton(QStringLiteral("NEW"))->isChecked());

    // A second form is opened; the subwindow list keeps creation order, so its first entry is
    // still the transfer form.
    f.open(KindNew);
    QMdiSubWindow* sub = f.window->mdiArea()->subWindowList().first();
    QCOMPARE(sub->widget(), form);
    // With the form minimized, a click on its button makes no new form (the created list keeps
    // only the two kinds) but restores the subwindow and activates it.
    sub->showMinimized();
    button->click();
    QCOMPARE(f.forms.created, (QList<int>{KindTransfer, KindNew}));
    QVERIFY(!sub->isMinimized());
    QCOMPARE(f.window->mdiArea()->activeSubWindow(), sub);
}

void TestMainWindow::openerReactivatesAnOpenForm()
{
    Fixture f;
    f.open(KindNew);
    f.open(KindChange);
    // The spy is attached after both forms are open, so it records only the activations caused by
    // the dispatch.
    QSignalSpy activated(f.window->mdiArea(), &QMdiArea::subWindowActivated);
    // The submission fake reports the file as a KindNew file.
    f.submission.textKind = KindNew;
    const QString file = f.folder.file(QStringLiteral("a.txt"));
    // The dispatch returns that kind, leaves the file pending for the form, and reuses the form
    // already open instead of creating another.
    QCOMPARE(f.window->commands().opener().DispatchSubmissionFile(file), int(KindNew));
    QCOMPARE(f.state.PendingPath, file);
    QCOMPARE(f.forms.created, (QList<int>{KindNew, KindChange}));
    QVERIFY(!activated.isEmpty());
    QCOMPARE(activated.last().first().value<QMdiSubWindow*>()->widget(), f.form(KindNew));

    // Re-activating the form that is active already still runs its activation.
    activated.clear();
    // The KindNew form is active already, yet a second dispatch still emits `subWindowActivated`
    // for it.
    QVERIFY(f.window->commands().opener().DispatchSubmissionFile(file));
    QVERIFY(!activated.isEmpty());
    QCOMPARE(activated.last().first().value<QMdiSubWindow*>()->widget(), f.form(KindNew));

    // A refused file leaves nothing pending and opens nothing.
    f.submission.textKind = 0;
    QCOMPARE(f.window->commands().opener().DispatchSubmissionFile(file), 0);
    QVERIFY(f.state.PendingPath.isEmpty());
}

// The window shows first; its icon and the background picture follow right after its first paint.
void TestMainWindow::iconAndPictureFollowTheFirstPaint()
{
    Fixture f;
    // The spy is attached before the window is exposed, so the first paint cannot be missed.
    QSignalSpy painted(f.window.get(), &TabMain::firstPainted);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // QTRY_COMPARE runs the event loop until the signal has come, because the icon and picture are
    // set after the paint.
    QTRY_COMPARE(painted.count(), 1);
    QVERIFY(!f.window->windowIcon().isNull());
    // A forced repaint plus event processing must not emit the signal again: only the first paint
    // counts.
    f.window->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(painted.count(), 1);
}

void TestMainWindow::workingFoldersMadeAtLoad()
{
    // A run that was killed left its working manifests and a store's records behind.
    Fixture f([](const TempProgramFolder& folder) {
        // These three files stand for what the killed run left: a manifest, a hidden temporary
        // record, and a PDF in a subfolder with no kind's name.
        QVERIFY(writeFile(folder.file(QStringLiteral("tempZip/VLMRNXL/VLMRNXL.xml")), "<fjxx/>"));
        QVERIFY(writeFile(folder.file(QStringLiteral("tempZip/VLMRNZX/.velmora-w0000000a-VLMRNZX.xml.tmp")), "x"));
        QVERIFY(writeFile(folder.file(QStringLiteral("tempZip/other/left.pdf")), "%PDF"));
    });
    // Hidden and system files are included and subfolders are walked, so a dot-named record left
    // behind would be found too.
    QDirIterator left(f.folder.file(QStringLiteral("tempZip")), QDir::Files | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    // On failure the message names the first leftover file.
    QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
    QVERIFY(!QFileInfo::exists(f.folder.file(QStringLiteral("tempZip/other"))));
    // The seven kind keys, in kind order, which kinds 1 to 7 must get along with their working
    // folders.
    const QStringList keys = {"VLMRNXL", "VLMRNBG", "VLMRNYX", "VLMRNBL", "VLMRNDD", "VLMRNZR", "VLMRNZX"};
    for (int kind = 1; kind <= 7; ++kind) {
        QCOMPARE(f.state.KindKey[kind], keys[kind - 1]);
        QVERIFY(QFileInfo(f.state.KindWorkFolder[kind]).isDir());
        // Canonical paths are compared, so a symbolic link in the temporary folder's path cannot
        // make equal folders look different.
        QCOMPARE(QDir(f.state.KindWorkFolder[kind]).canonicalPath(),
                 QDir(f.folder.file(QStringLiteral("tempZip/") + keys[kind - 1])).canonicalPath());
    }
}

void TestMainWindow::storeCutShortPutRightAtLoad()
{
    // A run killed between the two renames that swap a new storage folder in: the new folder waits
    // under its own name, the old one aside, and no folder has the storage folder's name.
    QString storage;
    Fixture f([&storage](const TempProgramFolder& folder) {
        // The storage folder itself is never created; only its places beside it are.
        storage = folder.file(QStringLiteral("申报附件/新立(某项目)"));
        // The places the program uses around one storage folder: `next` for the new folder, `old`
        // for the folder set aside, `record` holding the folder's name, and `known` holding what
        // the store knew of the old folder.
        const core::FolderPlaces places = core::folderPlacesFor(storage);
        QVERIFY(writeFile(places.next + QStringLiteral("/VLMRN.xck"), "new"));
        QVERIFY(writeFile(places.old + QStringLiteral("/VLMRN.xck"), "old"));
        // The name record holds the storage folder's name as UTF-8.
        QVERIFY(writeFile(places.record, places.name.toUtf8()));
        // With the record of what it knew of the old folder, written before the first rename.
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(places.old + QStringLiteral("/VLMRN.xck")).constData(), &st) == 0);
        struct stat replacement {};
        QVERIFY(::lstat(QFile::encodeName(places.next).constData(), &replacement) == 0);
        // The known record names the device and inode of the new folder, and the device, inode,
        // size and modification time of the old folder's one file, with the time in nanoseconds as
        // seconds × 1000000000 + nanoseconds; a time of 12 s and 5 ns is written as 12000000005.
        QVERIFY(writeFile(places.known, "velmora-known 4\nroot " + QByteArray::number(replacement.st_dev) + ' '
                                            + QByteArray::number(replacement.st_ino) + " none\nold 0 0 none\nfile " + QByteArray::number(st.st_dev) + ' '
                                            + QByteArray::number(st.st_ino) + ' ' + QByteArray::number(st.st_size) + ' '
                                            + QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
                                            + " 0 VLMRN.xck\nfolder \nend\n"));
        // A second, unrelated storage folder, which the load must leave as it is.
        QVERIFY(writeFile(folder.file(QStringLiteral("申报附件/变更(其他项目)/VLMRN.xck")), "other"));
    });
    // After the load the storage folder holds the new content, so the interrupted swap was
    // completed.
    QCOMPARE(readFile(storage + QStringLiteral("/VLMRN.xck")), QByteArray("new"));
    // Hidden entries are listed too, so an old folder, next folder or record left behind would
    // show up in the comparison.
    const QStringList beside = QDir(QFileInfo(storage).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(beside, (QStringList{QStringLiteral("变更(其他项目)"), QStringLiteral("新立(某项目)")}));
    QCOMPARE(readFile(f.folder.file(QStringLiteral("申报附件/变更(其他项目)/VLMRN.xck"))), QByteArray("other"));
}

void TestMainWindow::leftoverSetAsideAtLoadIsTold()
{
    // An old storage folder aside with no record of what its store knew: it is not the program's to
    // remove. It is set aside under a visible name, whole, and the user is told where.
    QString storage;
    Fixture f([&storage](const TempProgramFolder& folder) {
        storage = folder.file(QStringLiteral("申报附件/新立(某项目)"));
        const core::FolderPlaces places = core::folderPlacesFor(storage);
        // The current storage folder with its content in place; only the old folder beside it is
        // in question.
        QVERIFY(writeFile(storage + QStringLiteral("/VLMRN.xck"), "current"));
        // The old folder holds a file of the user's, and there is no known record to show it was
        // the store's.
        QVERIFY(writeFile(places.old + QStringLiteral("/我的资料.txt"), "mine"));
        QVERIFY(writeFile(places.record, places.name.toUtf8()));
    });
    // The first free suffix number is 1, so the old folder comes back under the storage name
    // followed by .未整理1.
    const QString aside = storage + QStringLiteral(".未整理1");
    QCOMPARE(readFile(aside + QStringLiteral("/我的资料.txt")), QByteArray("mine"));
    QCOMPARE(readFile(storage + QStringLiteral("/VLMRN.xck")), QByteArray("current"));
    const QStringList beside = QDir(QFileInfo(storage).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Only the storage folder and the renamed one remain; the old folder and its name record are
    // gone under their hidden names.
    QCOMPARE(beside, (QStringList{QStringLiteral("新立(某项目)"), QStringLiteral("新立(某项目).未整理1")}));
    // The message starts with the set-aside heading and contains the new path; on failure the
    // whole text is printed.
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("整理存储目录时以下文件或目录无法确认,已改名保留"))
                 && f.prompter.lastText().contains(aside),
             qPrintable(f.prompter.lastText()));
}

namespace {

// The exact first line of every set-aside message, used both to parse messages and to build the
// expected texts.
const QString setAsideHeading = QStringLiteral("整理存储目录时以下文件或目录无法确认,已改名保留,请查看后自行处理：");
// What a removal moved into the storage folder `folder`.
QString movedInHeading(const QString& folder)
{
    // The heading line put before the files a removal moved into `folder`.
    return QStringLiteral("以下文件在保存读取原存储目录之后、删除原存储目录之前写入,已移入存储目录【") + folder + QStringLiteral("】：");
}

// The paths a set-aside message names, in order.
QStringList namedAside(const QString& message)
{
    // Lines are split on CRLF, the separator the messages use.
    QStringList lines = message.split(QStringLiteral("\r\n"));
    // A message that does not start with the heading gives an empty list, so the size comparison
    // in the caller fails; for "heading\r\n/a\r\n/b" the result is {"/a", "/b"}.
    if (lines.value(0) != setAsideHeading)
        return {};
    lines.removeFirst();
    return lines;
}

}  // namespace

void TestMainWindow::leftoversStandingAtLoadAreTold_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("closed");  // the message closed with Esc or its close box, not 确定
    // Five situations, each with the message closed by Esc and by 确定, giving ten rows.
    for (const char* situation : {"standing", "set aside now beside one standing", "beside a linked folder", "another user's",
                                  "linked to no storage folder"})
        for (const bool closed : {false, true})
            QTest::addRow("%s, %s", situation, closed ? "closed" : "确定") << QString::fromLatin1(situation) << closed;
}

void TestMainWindow::leftoversStandingAtLoadAreTold()
{
    // What an earlier run set aside under a visible name beside a storage folder ("<name>.未整理N", or
    // "存储目录.未整理N" where the name record was not valid) is named at every start while it is there,
    // whoever's folder it is, each once; entries under other names are not, nor another user's entries,
    // nor what lies beside a folder a link leads to that is no storage folder.
    QFETCH(QString, situation);
    QFETCH(bool, closed);
    // Giving files to another user needs chown, which only root may do, so that row is skipped for
    // other users.
    if (situation == QStringLiteral("another user's") && ::geteuid() != 0)
        QSKIP("another user's entries are made as root");
    QString annex;
    QString elsewhere;
    Fixture f(
            [&](const TempProgramFolder& folder) {
                annex = folder.file(QStringLiteral("申报附件"));
                elsewhere = folder.file(QStringLiteral("别处"));
                // Every row starts from a storage folder and its .未整理1 leftover, which must be
                // named, and from two names that must not be: a suffix with no number after it,
                // and a plain file ending in .未整理.
                QVERIFY(writeFile(annex + QStringLiteral("/新立(某项目)/VLMRN.xck"), "current"));
                QVERIFY(writeFile(annex + QStringLiteral("/新立(某项目).未整理1/我的资料.txt"), "mine"));
                QVERIFY(writeFile(annex + QStringLiteral("/新立(某项目).未整理未完/a.txt"), "not a leftover"));
                QVERIFY(writeFile(annex + QStringLiteral("/笔记.未整理"), "not a leftover"));
                if (situation == QStringLiteral("standing")) {
                    // A file, not just a folder, with the suffix is named, and so are the numbered
                    // entries of the generic name 存储目录; numbers 9 and 10 are both named, whatever
                    // their order.
                    QVERIFY(writeFile(annex + QStringLiteral("/变更(其他项目).未整理2"), "a file set aside"));
                    QVERIFY(writeFile(annex + QStringLiteral("/存储目录.未整理10/a.txt"), "a"));
                    QVERIFY(writeFile(annex + QStringLiteral("/存储目录.未整理9/b.txt"), "b"));
                }
                if (situation == QStringLiteral("set aside now beside one standing")) {
                    // An old folder with a name record and no known record is set aside during
                    // this very load; since .未整理1 is taken, it becomes .未整理2, and it is named
                    // alongside the leftover.
                    const core::FolderPlaces places = core::folderPlacesFor(annex + QStringLiteral("/新立(某项目)"));
                    QVERIFY(writeFile(places.old + QStringLiteral("/我的资料.txt"), "mine too"));
                    QVERIFY(writeFile(places.record, places.name.toUtf8()));
                }
                if (situation == QStringLiteral("beside a linked folder")) {
                    QVERIFY(writeFile(elsewhere + QStringLiteral("/真目录/VLMRN.xck"), "stored"));
                    QVERIFY(writeFile(elsewhere + QStringLiteral("/真目录.未整理1/a.txt"), "a"));
                    QVERIFY(writeFile(elsewhere + QStringLiteral("/其他.未整理1/a.txt"), "not beside it"));
                    // The annex holds a link to a real storage folder elsewhere; the leftover
                    // beside the link's target is named, while 其他.未整理1, beside neither, is not.
                    QVERIFY(QFile::link(elsewhere + QStringLiteral("/真目录"), annex + QStringLiteral("/变更(链接)")));
                }
                if (situation == QStringLiteral("another user's")) {
                    QVERIFY(writeFile(annex + QStringLiteral("/变更(他人).未整理1/a.txt"), "theirs"));
                    QVERIFY(writeFile(annex + QStringLiteral("/他人笔记.未整理2"), "theirs"));
                    // The entries and the folder are handed to the other user, so only the current
                    // user's leftover is expected.
                    for (const QString& path : {QStringLiteral("/变更(他人).未整理1/a.txt"), QStringLiteral("/变更(他人).未整理1"),
                                                QStringLiteral("/他人笔记.未整理2")})
                        QVERIFY(::chown(QFile::encodeName(annex + path).constData(), kOtherUser, kOtherUser) == 0);
                }
                if (situation == QStringLiteral("linked to no storage folder")) {
                    QVERIFY(writeFile(elsewhere + QStringLiteral("/照片/a.jpg"), "a"));
                    QVERIFY(writeFile(elsewhere + QStringLiteral("/照片.未整理2/b.jpg"), "b"));
                    QVERIFY(writeFile(elsewhere + QStringLiteral("/已删.未整理1/c.jpg"), "c"));
                    // Links to folders that are no storage folder; the second link's target is
                    // never made. Entries beside their targets must not be named.
                    QVERIFY(QFile::link(elsewhere + QStringLiteral("/照片"), annex + QStringLiteral("/照片")));
                    QVERIFY(QFile::link(elsewhere + QStringLiteral("/已删"), annex + QStringLiteral("/已删")));
                }
            },
            {closed ? ScriptedPrompter::Escape : std::optional(core::MsgAnswer::Ok)});
    // The leftover named in every row; the situations add their own entries to it.
    QStringList expected{annex + QStringLiteral("/新立(某项目).未整理1")};
    if (situation == QStringLiteral("standing"))
        expected = QStringList{annex + QStringLiteral("/变更(其他项目).未整理2"), annex + QStringLiteral("/存储目录.未整理9"),
                               annex + QStringLiteral("/存储目录.未整理10")}
                   + expected;
    if (situation == QStringLiteral("set aside now beside one standing"))
        expected = QStringList{annex + QStringLiteral("/新立(某项目).未整理2")} + expected;
    if (situation == QStringLiteral("beside a linked folder"))
        expected << elsewhere + QStringLiteral("/真目录.未整理1");
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.asked[0].caption, QStringLiteral("提示"));
    QCOMPARE(f.prompter.asked[0].icon, core::MsgIcon::Exclamation);
    // Named paths are parsed from the last message, and an unexpected first line yields none.
    QStringList named = namedAside(f.prompter.lastText());
    QCOMPARE(named.size(), expected.size());  // each once
    // Both lists are sorted, so the message's order is not checked here, only that each path is
    // there.
    named.sort();
    expected.sort();
    QCOMPARE(named, expected);
    // Nothing of them changed; the window runs on.
    QCOMPARE(readFile(annex + QStringLiteral("/新立(某项目).未整理1/我的资料.txt")), QByteArray("mine"));
    QVERIFY(f.window->isVisible());
}

void TestMainWindow::anotherUsersLeftoverAtLoadIsNamedWithItsOwner()
{
    // Another user's folder under the program's name for a storage folder's replacement, which this
    // user cannot move (here: nobody may change it, not even root): nothing beside it is settled, and
    // the start names it with its owner and who must remove it.
    QTemporaryDir probe;
    // The probe sets the immutable flag on a fresh folder and clears it again; if that fails, the
    // file system lacks the flag and the test is skipped. The folder's path is passed to the shell
    // as $1.
    if (!runShell(QStringLiteral("mkdir \"$1\" && chattr +i \"$1\" && chattr -i \"$1\""), {probe.path() + QStringLiteral("/probe")}))
        QSKIP("the file system of the temporary folder has no immutable flag");
    QString storage;
    QString next;
    Fixture f(
            [&](const TempProgramFolder& folder) {
                storage = folder.file(QStringLiteral("申报附件/新立(某项目)"));
                const core::FolderPlaces places = core::folderPlacesFor(storage);
                next = places.next;
                QVERIFY(writeFile(storage + QStringLiteral("/VLMRN.xck"), "current"));
                // The replacement folder already exists under the program's name for a
                // replacement, holding someone else's content.
                QVERIFY(writeFile(places.next + QStringLiteral("/VLMRN.xck"), "theirs"));
                // The folder and its content are given to the other user and made immutable, so
                // not even root can move or change it.
                QVERIFY(runShell(QStringLiteral("chown -R %1:%1 \"$1\" && chattr +i \"$1\"").arg(kOtherUser), {places.next}));
            },
            {std::optional(core::MsgAnswer::Ok)});
    // (Changeable again for the program folder's removal.)
    const struct Changeable {
        QString folder;
        ~Changeable() { runShell(QStringLiteral("chattr -i \"$1\" 2>/dev/null; true"), {folder}); }
    } changeable{next};
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.asked[0].caption, QStringLiteral("提示"));
    // The message carries the reason text built for that one entry with its owner.
    QVERIFY2(f.prompter.lastText().contains(core::othersEntriesReason({core::OthersEntry{next, kOtherUser}})),
             qPrintable(f.prompter.lastText()));
    // Nothing was renamed aside, since nothing beside the locked folder was settled.
    QVERIFY2(!f.prompter.lastText().contains(QStringLiteral("已改名保留")), qPrintable(f.prompter.lastText()));
    // Both the storage folder and the locked folder keep their content.
    QCOMPARE(readFile(storage + QStringLiteral("/VLMRN.xck")), QByteArray("current"));
    QCOMPARE(readFile(next + QStringLiteral("/VLMRN.xck")), QByteArray("theirs"));
}

void TestMainWindow::editKeptByAKilledStoreIsToldAtLoad_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("closed");  // the message closed with Esc or its close box, not 确定
    // Three situations, each with both ways of closing the message, giving six rows.
    for (const char* situation : {"kept", "kept beside a leftover", "removed by the user since"})
        for (const bool closed : {false, true})
            QTest::addRow("%s, %s", situation, closed ? "closed" : "确定") << QString::fromLatin1(situation) << closed;
}

void TestMainWindow::editKeptByAKilledStoreIsToldAtLoad()
{
    // A store that kept the user's edit of a stored document out of the folder, in a folder beside it,
    // and was killed before its message (or since): the start names that folder as what is set aside is
    // named (with the rest of it, in one message), whichever way the message is closed, never its file
    // as an edit; a folder the user removed since is not named.
    QFETCH(QString, situation);
    QFETCH(bool, closed);
    QString annex;
    QString storage;
    QString keptFolder;
    Fixture f(
            [&](const TempProgramFolder& folder) {
                annex = folder.file(QStringLiteral("申报附件"));
                storage = annex + QStringLiteral("/新立(某项目)");
                QVERIFY(writeFile(storage + QStringLiteral("/VLMRN.xck"), "stored"));
                // The storage folder holds the stored version of the document, and the kept edit
                // beside it has the same relative path.
                QVERIFY(writeFile(storage + QStringLiteral("/其他材料/其他新增材料1.pdf"), "new"));
                keptFolder = storage + QStringLiteral(".未整理1");
                if (situation == QStringLiteral("kept beside a leftover")) {
                    QVERIFY(writeFile(keptFolder + QStringLiteral("/我的资料.txt"), "mine"));
                    // With .未整理1 taken by a leftover, the kept edit's folder is .未整理2.
                    keptFolder = storage + QStringLiteral(".未整理2");
                }
                QVERIFY(writeFile(keptFolder + QStringLiteral("/其他材料/其他新增材料1.pdf"), "the user's edit"));
                // This stands for the user deleting the kept folder before this start.
                if (situation == QStringLiteral("removed by the user since"))
                    QVERIFY(QDir(keptFolder).removeRecursively());
            },
            {closed ? ScriptedPrompter::Escape : std::optional(core::MsgAnswer::Ok)});
    if (situation == QStringLiteral("removed by the user since")) {
        // With the kept folder gone, nothing is left to name and no message is shown.
        QCOMPARE(f.prompter.asked.size(), 0);
    } else {
        QCOMPARE(f.prompter.asked.size(), 1);
        QCOMPARE(f.prompter.asked[0].caption, QStringLiteral("提示"));
        QCOMPARE(f.prompter.asked[0].icon, core::MsgIcon::Exclamation);
        // In the leftover case both folders are named in one message, the leftover first, then the
        // kept folder; the text is compared exactly, lines joined by CRLF.
        const QString leftover = situation == QStringLiteral("kept beside a leftover") ? storage + QStringLiteral(".未整理1\r\n") : QString();
        QCOMPARE(f.prompter.lastText(), setAsideHeading + QStringLiteral("\r\n") + leftover + keptFolder);
        // The kept edit stays where it is, unchanged.
        QCOMPARE(readFile(keptFolder + QStringLiteral("/其他材料/其他新增材料1.pdf")), QByteArray("the user's edit"));
    }
    // Nothing of it comes into the folder; the stamps are not the start's.
    QVERIFY(!QFileInfo::exists(storage + QStringLiteral("/其他材料/其他新增材料1(2).pdf")));
    QVERIFY(f.window->isVisible());
}

void TestMainWindow::setAsideByTheRemovalIsToldWhenItEnds_data()
{
    QTest::addColumn<bool>("writtenMeanwhile");  // a program wrote files into the folder during the store
    QTest::addColumn<bool>("closed");  // the message closed with Esc or its close box, not 确定
    // Two causes times two closings make four rows.
    for (const bool written : {false, true})
        for (const bool closed : {false, true})
            QTest::addRow("%s, %s", written ? "files written into the folder meanwhile" : "the record garbled",
                          closed ? "closed" : "确定")
                    << written << closed;
}

void TestMainWindow::setAsideByTheRemovalIsToldWhenItEnds()
{
    // The removal of an old storage folder runs on after a store's message. What it cannot settle (here
    // an old folder whose record no longer checks out, or one a program goes on writing into) is set
    // aside, and the main window tells it as soon as the removal ends, with no further store or start;
    // once. What it moved into the folder (written into it after the store read it) is told after it, in
    // its own words, by path below the folder and in order: however many there are, the folder set aside
    // is named.
    QFETCH(bool, writtenMeanwhile);
    QFETCH(bool, closed);
    // A plain start with no leftovers shows no message.
    Fixture f;
    QVERIFY(f.prompter.asked.isEmpty());
    const QString storage = f.folder.file(QStringLiteral("申报附件/新立(某项目)"));
    QVERIFY(writeFile(storage + QStringLiteral("/VLMRN.xck"), "stored"));
    const core::FolderPlaces places = core::folderPlacesFor(storage);
    {
        // A replacement made, filled with the stored file, synced and committed, as a store does;
        // it goes out of scope before the removal starts, and the test later writes into
        // `places.old`, so the old folder is still there to be removed.
        core::FolderReplacement next(storage);
        QCOMPARE(next.open(), core::FolderOutcome::Done);
        QCOMPARE(next.take(core::EntryPath::fromText(QStringLiteral("VLMRN.xck")), core::EntryPath::fromText(QStringLiteral("VLMRN.xck"))), core::FolderOutcome::Done);
        QVERIFY(next.sync());
        QCOMPARE(next.commit(), core::FolderOutcome::Done);
    }
    // More files than the twenty the message lists, so the count line is needed.
    constexpr int kWritten = 25;
    if (writtenMeanwhile) {
        // Written through the old folder while the message was open, and on while it is removed: what
        // comes after the removal listed it keeps it from going.
        for (int n = 1; n <= kWritten; ++n)
            QVERIFY(writeFile(places.old + QStringLiteral("/写入%1.txt").arg(n, 2, 10, QLatin1Char('0')), "meanwhile"));
        // The counter is shared, so every copy of the observer numbers its files the same way.
        auto later = std::make_shared<int>(0);
        const QByteArray old = QFile::encodeName(places.old);
        // Called as the removal works on files, each call creates one more file in the old folder;
        // O_EXCL makes it fail rather than overwrite, and a failed open is ignored.
        core::setFileOperationObserver([later, old] {
            const QByteArray name = old + "/后写" + QByteArray::number(++*later) + ".txt";
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        });
    } else {
        // A known record that cannot be parsed, so the removal cannot confirm the old folder and
        // sets it aside.
        QVERIFY(writeFile(places.known, "garbled"));
    }
    // The answer for the message the removal will raise is queued only now, after the load has
    // run.
    f.prompter.answers.enqueue(closed ? ScriptedPrompter::Escape : std::optional(core::MsgAnswer::Ok));

    core::startFolderRemovals();
    const QString aside = storage + QStringLiteral(".未整理1");
    // Waits up to 30 seconds for the message, running the event loop meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(f.prompter.asked.size(), 1, 30000);
    // Then the removal is waited for, before the observer is cleared, so it cannot create files
    // after the observer is gone.
    core::waitForFolderRemovals();
    // Cleared so no later file operation creates files in the old folder.
    core::setFileOperationObserver({});
    QCOMPARE(f.prompter.asked[0].caption, QStringLiteral("提示"));
    QCOMPARE(f.prompter.asked[0].icon, core::MsgIcon::Exclamation);
    QVERIFY(QFileInfo(aside).isDir());
    QCOMPARE(readFile(storage + QStringLiteral("/VLMRN.xck")), QByteArray("stored"));
    // With the record garbled, nothing was moved in, and the message is the heading and the
    // set-aside folder alone.
    if (!writtenMeanwhile) {
        QCOMPARE(f.prompter.lastText(), setAsideHeading + QStringLiteral("\r\n") + aside);
    } else {
        // The folder set aside first; then every file moved in is in the folder, the first 20 in order
        // named below it and all of them counted.
        QStringList lines = f.prompter.lastText().split(QStringLiteral("\r\n"));
        // The heading, the folder set aside, then the heading for what was moved into the storage
        // folder.
        QCOMPARE(lines.mid(0, 3), (QStringList{setAsideHeading, aside, movedInHeading(storage)}));
        // Three heading lines, twenty names and one count line: 24 lines, however many files were
        // moved.
        QCOMPARE(lines.size(), 3 + 20 + 1);
        // The moved files are the .txt entries now in the storage folder; there are at least the
        // 25 written ones, and more if the observer's files were moved too.
        QStringList moved = entryNames(storage).filter(QStringLiteral(".txt"));
        moved.sort();
        QVERIFY2(moved.size() >= kWritten, qPrintable(moved.join(QLatin1Char(' '))));
        QCOMPARE(lines.last(), QStringLiteral("……等共%1个文件").arg(moved.size()));
        // The twenty names shown are the first twenty in sorted order.
        QCOMPARE(lines.mid(3, 20), moved.mid(0, 20));
        // What was not moved stays in the folder set aside.
        QVERIFY(!entryNames(aside).isEmpty());
    }
    // Told once: nothing waits for the next store.
    QCoreApplication::processEvents();
    QCOMPARE(f.prompter.asked.size(), 1);
    QVERIFY(core::takeSetAsideNotes().isEmpty());
    QVERIFY(f.window->isVisible());
}

void TestMainWindow::closeStopsAtARefusingForm()
{
    Fixture f;
    // A dictionary connection is set so the test can see whether closing drops it.
    f.state.DictConnection = std::make_shared<Dictionary>();
    const QString tempZip = f.folder.file(QStringLiteral("tempZip"));
    f.open(KindNew);
    StandInForm* refusing = f.open(KindCancel);
    // This form answers "no" when asked whether it may close.
    refusing->closeAnswer = false;

    // The close is refused as a whole: the window stays, the working folder stays, and the
    // dictionary is kept.
    QVERIFY(!f.window->close());
    QVERIFY(f.window->isVisible());
    QVERIFY(QFileInfo(tempZip).isDir());
    QVERIFY(f.state.DictConnection);
    // Posted deferred deletions are run, so the form that did close is actually destroyed before
    // FormLoaded is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The form asked before the refusing one is closed; the refusing one stays.
    QVERIFY(!f.state.FormLoaded[KindNew]);
    QVERIFY(f.state.FormLoaded[KindCancel]);
    QCOMPARE(refusing->calls, QStringList{QStringLiteral("confirmClose")});

    refusing->closeAnswer = true;
    // Once the form agrees, EXIT closes the window, removes the working folder and drops the
    // dictionary.
    f.window->toolButton(QStringLiteral("EXIT"))->click();
    QVERIFY(!f.window->isVisible());
    QVERIFY(!QFileInfo::exists(tempZip));
    QVERIFY(!f.state.DictConnection);
}

void TestMainWindow::annexContext_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("cover");
    // An empty message means the checks pass and the attachment manager opens.
    QTest::addColumn<QString>("message");   // "" when the manager opens
    QTest::addColumn<QString>("folder");    // expected storage folder name

    // Kind 5 asks for the exploration unit where the other kinds ask for the applicant.
    const QString applicant = QStringLiteral("请先完整填写【项目名称】和【申请人】信息后,执行此操作...");
    const QString unit = QStringLiteral("请先完整填写【项目名称】和【勘查单位】信息后,执行此操作...");
    using L = QStringList;
    QTest::newRow("new grant complete") << 1 << L{"某矿普查", "甲公司"} << "" << "新立(某矿普查)";
    QTest::newRow("new grant without applicant") << 1 << L{"某矿普查", ""} << applicant << "";
    QTest::newRow("new grant without project") << 1 << L{"", "甲公司"} << applicant << "";
    // For kind 5 the third cover field is read as the unit, and the folder name uses the project.
    QTest::newRow("survey reads the exploration unit") << 5 << L{"调查", "", "乙队", ""} << "" << "地质调查(调查)";
    QTest::newRow("survey without unit") << 5 << L{"调查", "甲公司", "", "2026-1-1"} << unit << "";
    QTest::newRow("transfer applicant") << 6 << L{"转让项目", "丙公司"} << "" << "转让(转让项目)";
    // A project of spaces still passes the check, and the spaces are dropped from the folder name,
    // leaving empty brackets.
    QTest::newRow("blank project passes") << 2 << L{"  ", "甲公司"} << "" << "变更()";
    // The project is trimmed and unsafe characters replaced: "/" becomes "╱", ":" becomes "：" and
    // "*" becomes "-", so " a/b:c*d " gives a╱b：c-d.
    QTest::newRow("unsafe characters") << 7 << L{" a/b:c*d ", "甲"} << "" << "注销(a╱b：c-d)";
}

void TestMainWindow::annexContext()
{
    QFETCH(int, kind);
    QFETCH(QStringList, cover);
    QFETCH(QString, message);
    QFETCH(QString, folder);
    Fixture f;
    // Today is fixed, so the annex date can be compared exactly.
    f.window->commands().today = [] { return QDate(2026, 3, 5); };
    StandInForm* form = f.open(kind);
    form->cover = cover;
    f.window->toolbar().SetToolButtonState(QStringLiteral("annex"), true);
    // Preset so the test can see whether a failed check leaves the folder untouched.
    f.state.AnnexFolder = QStringLiteral("before");

    f.window->Toolbar_ButtonClick(QStringLiteral("annex"));

    // The date, kind word, project and applicant are filled in before the checks, so they are set
    // even when a message is shown.
    QCOMPARE(f.state.AnnexDate, QStringLiteral("2026年3月5日"));
    QCOMPARE(f.state.AnnexKindWord, kindWord(kind));
    QCOMPARE(f.state.AnnexProject, cover.value(0));
    // The applicant comes from the third field for kind 5 and the second for every other kind.
    QCOMPARE(f.state.AnnexApplicant, cover.value(kind == 5 ? 2 : 1));
    if (message.isEmpty()) {
        QCOMPARE(f.attachments.managerShown, 1);
        QVERIFY(f.prompter.asked.isEmpty());
        // The folder is the program folder, then 申报附件, then the name built from the kind word and
        // project.
        QCOMPARE(f.state.AnnexFolder, f.folder.path() + QStringLiteral("/申报附件/") + folder);
    } else {
        QCOMPARE(f.attachments.managerShown, 0);
        QCOMPARE(f.prompter.asked.size(), 1);
        QCOMPARE(f.prompter.lastText(), message);
        QCOMPARE(f.prompter.asked.first().caption, QStringLiteral("提示"));
        QCOMPARE(f.prompter.asked.first().icon, core::MsgIcon::Exclamation);
        QCOMPARE(f.state.AnnexFolder, QStringLiteral("before"));
    }
}

void TestMainWindow::testShowsErrorListOrPasses()
{
    Fixture f;
    f.open(KindNew);
    // TEST starts off and must be switched on for the click to run.
    f.window->toolbar().SetToolButtonState(QStringLiteral("TEST"), true);
    f.window->Toolbar_ButtonClick(QStringLiteral("TEST"));
    // A quick check, then the full report, both for kind 1; an empty report means the form passed,
    // and no error list is shown.
    QCOMPARE(f.submission.calls, (QStringList{"check 1", "report 1"}));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("检查通过..."));
    QVERIFY(!f.window->findChild<ErrorListWindow*>());

    // Errors are reported with CRLF line ends.
    f.submission.errorReport = QStringLiteral("【项目名称】不能为空\r\n【勘查面积】必须是数字\r\n");
    f.window->Toolbar_ButtonClick(QStringLiteral("TEST"));
    // The report is kept in the state, and the list shows it with LF line ends.
    QCOMPARE(f.state.LastErrorReport, f.submission.errorReport);
    auto* list = f.window->findChild<ErrorListWindow*>();
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->text(), QStringLiteral("【项目名称】不能为空\n【勘查面积】必须是数字\n"));
    // Over the main window, centred; Esc closes it.
    QVERIFY((list->geometry().center() - f.window->frameGeometry().center()).manhattanLength() <= 2);
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!list->isVisible());

    // A failed quick check stops before the full check.
    f.submission.calls.clear();
    f.submission.checkPasses = false;
    // A failed quick check stops there: only one call is recorded and no report follows.
    f.window->Toolbar_ButtonClick(QStringLiteral("TEST"));
    QCOMPARE(f.submission.calls, QStringList{"check 1"});
}

void TestMainWindow::editMenuGoesToTheGrid_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("toGrid");
    // The rows show that item numbers count the separator at item 3 and commands do not: item 0
    // gives command 1 and item 2 gives 3, while items 4 and 6 give 4 and 6.
    QTest::newRow("paste on the change form") << 2 << 6 << 6 << true;
    QTest::newRow("append on the new grant") << 1 << 0 << 1 << true;
    QTest::newRow("cut on the survey form") << 5 << 4 << 4 << true;
    QTest::newRow("delete on the transfer form, which has no grid") << 6 << 2 << 3 << false;
}

void TestMainWindow::editMenuGoesToTheGrid()
{
    QFETCH(int, kind);
    QFETCH(int, item);
    QFETCH(int, command);
    QFETCH(bool, toGrid);
    Fixture f;
    StandInForm* form = f.open(kind);
    // Menu items are found by the object name E_MENU followed by their position.
    f.window->findChild<QAction*>(QStringLiteral("E_MENU%1").arg(item))->trigger();
    // The command is stored in the state in every row, and a form is asked to focus its area grid
    // only when it has one.
    QCOMPARE(f.state.GridEditCommand, command);
    QCOMPARE(form->calls, toGrid ? QStringList{QStringLiteral("focusAreaGrid %1").arg(command)} : QStringList{});
}

void TestMainWindow::printMenuAfterTheDialog()
{
    Fixture f;
    // With no printer installed, printing shows an error captioned 错误 and no print dialog opens.
    f.window->ButtonMenuClick(QStringLiteral("AREA"));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("没有安装任何打印机，无法执行打印操作..."));
    QCOMPARE(f.prompter.asked.last().caption, QStringLiteral("错误"));
    QVERIFY(f.print.shownModes.isEmpty());

    f.state.PrinterCount = 1;
    // TAB needs a form; with none open it does nothing, even with a printer.
    f.window->ButtonMenuClick(QStringLiteral("TAB"));  // no form: nothing
    QVERIFY(f.print.shownModes.isEmpty());
    f.window->ButtonMenuClick(QStringLiteral("AREA"));
    // AREA needs no form and opens the dialog in mode 2.
    QCOMPARE(f.print.shownModes, QList<int>{2});

    f.open(KindNew);
    // Buttons switched on by hand, to see which of them the print sets back afterwards.
    for (const char* key : {"WIN", "PRO", "SAVE"})
        f.window->setToolButtonState(QString::fromLatin1(key), true);
    // TAB is enabled by hand, since it starts disabled.
    f.window->setCommandEnabled(QStringLiteral("TAB"), true);
    f.window->ButtonMenuClick(QStringLiteral("TAB"));
    // With a form open, TAB opens the dialog in mode 1; afterwards TAB is disabled again, WIN and
    // PRO are off, SAVE stays on, and the status text is back to idle.
    QCOMPARE(f.print.shownModes, (QList<int>{2, 1}));
    QVERIFY(!f.window->toolbar().isMenuEntryEnabled(QStringLiteral("TAB")));
    QVERIFY(f.window->toolbar().isOff(QStringLiteral("WIN")));
    QVERIFY(f.window->toolbar().isOff(QStringLiteral("PRO")));
    QVERIFY(!f.window->toolbar().isOff(QStringLiteral("SAVE")));
    QCOMPARE(f.window->statusPanel(1)->text(), QStringLiteral("待命..."));
}

void TestMainWindow::clearKeepsBindingWhenSaveFails()
{
    Fixture f;
    StandInForm* form = f.open(KindNew);
    f.window->setToolButtonState(QStringLiteral("WIN"), true);
    // The form is bound to a document path, also shown in status panel 2.
    f.state.DocPath[KindNew] = QStringLiteral("/d/a.txt");
    f.window->setStatusText(2, QStringLiteral("/d/a.txt"));

    form->clearAnswer = false;
    // WIN asks the form to clear kind 1; when the clear fails, the path and the status text are
    // both kept.
    f.window->Toolbar_ButtonClick(QStringLiteral("WIN"));
    QCOMPARE(form->calls, QStringList{QStringLiteral("clear 1")});
    QCOMPARE(f.state.DocPath[KindNew], QStringLiteral("/d/a.txt"));
    QCOMPARE(f.window->statusPanel(2)->text(), QStringLiteral("/d/a.txt"));

    form->clearAnswer = true;
    // When the clear succeeds, the binding and the file name in the status bar are removed.
    f.window->Toolbar_ButtonClick(QStringLiteral("WIN"));
    QVERIFY(f.state.DocPath[KindNew].isEmpty());
    QCOMPARE(f.window->statusPanel(2)->text(), QString());
}

void TestMainWindow::helpPages()
{
    Fixture f;
    // With no help pages in the program folder, HELP shows a message naming the missing index
    // page, and no help window opens.
    f.window->Toolbar_ButtonClick(QStringLiteral("HELP"));
    QCOMPARE(f.prompter.lastText(), help::missingMessage(help::indexPath(f.folder.path())));
    QVERIFY(!f.window->findChild<HelpWindow*>());

    // The help pages as the build lays them into the program folder.
    QDir().mkpath(f.folder.file(QStringLiteral("help")));
    // The pages are copied from the source tree's data/help folder into the program folder's help
    // folder.
    const QDir source(QStringLiteral(VELMORA_SOURCE_DIR "/data/help"));
    for (const QString& name : source.entryList(QDir::Files))
        QVERIFY(QFile::copy(source.filePath(name), f.folder.file(QStringLiteral("help/") + name)));
    f.window->Toolbar_ButtonClick(QStringLiteral("HELP"));
    auto* window = f.window->findChild<HelpWindow*>();
    QVERIFY(window && window->isVisible());
    // HELP opens the index page in a window centred over the main window, and Esc hides it.
    QCOMPARE(QFileInfo(window->currentPage()).fileName(), QStringLiteral("index.htm"));
    QVERIFY((window->geometry().center() - f.window->frameGeometry().center()).manhattanLength() <= 2);
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());

    f.open(KindTransfer);
    // The main window is made active so the F1 key reaches it.
    QApplication::setActiveWindow(f.window.get());
    // With the transfer form active, F1 turns the same help window to that form's page.
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    QCOMPARE(QFileInfo(window->currentPage()).fileName(), QStringLiteral("3135.htm"));
    // Every context id has a page file in the copied help folder.
    for (int id : help::contextIds())
        QVERIFY2(QFileInfo(help::pagePath(f.folder.path(), id)).isFile(), qPrintable(QString::number(id)));
}

void TestMainWindow::overlaysFollowTheLook()
{
    Fixture f;
    ToolTextOverlay* save = f.window->overlay(QStringLiteral("SAVE"));
    ToolTextOverlay* test = f.window->overlay(QStringLiteral("TEST"));
    QToolButton* saveButton = f.window->toolButton(QStringLiteral("SAVE"));
    QToolButton* testButton = f.window->toolButton(QStringLiteral("TEST"));
    QVERIFY(!save->isHidden());
    // The overlay stays disabled and lets mouse events through, so a click on it reaches the
    // button underneath.
    QVERIFY(!save->isEnabled());
    QVERIFY(save->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Drop-down overlays leave the arrow free: 250 twips narrower than the button, others 60.
    QCOMPARE(save->width(), (saveButton->width() * 15 - 250) / 15);
    QCOMPARE(test->width(), (testButton->width() * 15 - 60) / 15);
    // Placed 210 + 20 twips above the button's bottom and 190 high: its bottom 40 twips up.
    QCOMPARE(save->geometry().bottom() + 1, (saveButton->height() * 15 - 40) / 15);

    // Switching SAVE on hides its overlay and shows image 9; switching it off brings back the
    // overlay and the off image 19 it had at start.
    f.window->setToolButtonState(QStringLiteral("SAVE"), true);
    QVERIFY(save->isHidden());
    QCOMPARE(f.window->toolbar().image(QStringLiteral("SAVE")), 9);
    f.window->setToolButtonState(QStringLiteral("SAVE"), false);
    QVERIFY(!save->isHidden());
    QCOMPARE(f.window->toolbar().image(QStringLiteral("SAVE")), 19);
}

// QTEST_MAIN creates the application and runs every private slot; the moc file is included because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
