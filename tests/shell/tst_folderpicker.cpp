// The folder picker: where it opens, OK and quit, and a drive that cannot be read.
#include "ScriptedPrompter.h"
#include "shell/AppState.h"
#include "shell/views/FolderPicker.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using testing::ScriptedPrompter;

class TestFolderPicker : public QObject {
    Q_OBJECT

private slots:
    void opensAtCurrentFolderFirst();
    void okReturnsTheFolderShown();
    void quitChangesNothing();
    void unreadableDrive();
};

void TestFolderPicker::opensAtCurrentFolderFirst()
{
    AppState state;
    // PickerResult starts at 1; okReturnsTheFolderShown shows an accepted picker sets it to 0.
    state.PickerResult = 1;
    ScriptedPrompter prompter;
    FolderPicker picker(state, prompter);
    QCOMPARE(picker.windowTitle(), QStringLiteral("指定数据目录"));
    // With PickedFolder unset the picker opens at the process's current directory, shown with
    // native separators in a read-only field.
    QCOMPARE(picker.label()->text(), QDir::toNativeSeparators(QDir::currentPath()));
    QVERIFY(picker.label()->isReadOnly());
}

void TestFolderPicker::okReturnsTheFolderShown()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("资料")));
    AppState state;
    state.PickerResult = 1;
    state.PickedFolder = dir.path();
    ScriptedPrompter prompter;
    {
        FolderPicker picker(state, prompter);
        QCOMPARE(picker.label()->text(), QDir::toNativeSeparators(dir.path()));
        picker.setFolder(dir.filePath(QStringLiteral("资料")));
        // Command1_Click with 0 is OK; quitChangesNothing uses 1 to quit.
        picker.Command1_Click(0);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }
    QCOMPARE(state.PickerResult, 0);
    QCOMPARE(state.PickedFolder, dir.filePath(QStringLiteral("资料")));
    // The next showing opens at the folder confirmed last.
    FolderPicker again(state, prompter);
    QCOMPARE(again.currentFolder(), dir.filePath(QStringLiteral("资料")));
}

void TestFolderPicker::quitChangesNothing()
{
    QTemporaryDir dir;
    AppState state;
    state.PickerResult = 1;
    state.PickedFolder = dir.path();
    ScriptedPrompter prompter;
    FolderPicker picker(state, prompter);
    // Moving to the root first shows that quitting discards the folder chosen in the dialog.
    picker.setFolder(QDir::rootPath());
    picker.Command1_Click(1);
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    QCOMPARE(state.PickerResult, 1);
    QCOMPARE(state.PickedFolder, dir.path());
}

void TestFolderPicker::unreadableDrive()
{
    QTemporaryDir dir;
    AppState state;
    state.PickedFolder = dir.path();
    ScriptedPrompter prompter;
    FolderPicker picker(state, prompter);
    // A path that does not exist stands for an unreadable drive: one exclamation box titled 错误,
    // and the folder shown stays where it was.
    picker.Drive1_Change(dir.filePath(QStringLiteral("no-such-drive")));
    QCOMPARE(prompter.asked.size(), 1);
    QCOMPARE(prompter.lastText(), QStringLiteral("驱动器选择错误..."));
    QCOMPARE(prompter.asked.first().caption, QStringLiteral("错误"));
    QCOMPARE(prompter.asked.first().icon, core::MsgIcon::Exclamation);
    QCOMPARE(picker.label()->text(), QDir::toNativeSeparators(dir.path()));
    // A readable drive moves the picker there without another prompt.
    picker.Drive1_Change(QDir::rootPath());
    QCOMPARE(picker.currentFolder(), QDir::rootPath());
    QCOMPARE(prompter.asked.size(), 1);
}

QTEST_MAIN(TestFolderPicker)
#include "tst_folderpicker.moc"
