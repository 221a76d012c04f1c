// The real program run as root (as sudo runs it) from a program folder that another user owns, on an X
// display of the test's own, driven as a user drives it: it opens a stored submission from a removable
// disk and stores it, and is killed with the success message open. Everything it wrote in the program
// folder (the lock, the working folders, the error list, the storage folder with its documents, records
// and stamps) is the owner's. The owner's own start then takes the killed run's lock over, opens the
// submission and stores it again. Both for an owner with an account and for a user number without one
// (a folder unpacked with the numbers it had elsewhere), which gets the folder's group.
#include "AnotherUser.h"
#include "EndToEndProgram.h"
#include "FolderState.h"
#include "ProgramCopy.h"
#include "ProgramOnScreen.h"
#include "TestFiles.h"
#include "XDisplay.h"

#include "app/ApplicationLook.h"
#include "app/SingleCopy.h"
#include "attachments/AttachmentManager.h"
#include "attachments/AttachmentServiceImpl.h"
#include "forms/FormModel.h"
#include "shell/views/TabMain.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>

#include <csignal>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString storageName = u"新立(甲地铜矿普查)"_s;

// Gives `root` and everything below it to the user `uid` and the group `gid`, links not followed.
bool giveTree(const QString& root, uid_t uid, gid_t gid)
{
    bool ok = ::lchown(QFile::encodeName(root).constData(), uid, gid) == 0;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), uid, gid) == 0 && ok;
    return ok;
}

// Every entry at and below `root` that is not the user `uid`'s and the group `gid`'s, with its owner.
QStringList notOwnedBy(const QString& root, uid_t uid, gid_t gid)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_uid != uid || st.st_gid != gid))
            found << QDir(root).relativeFilePath(path) + u" (%1:%2)"_s.arg(st.st_uid).arg(st.st_gid);
    }
    return found;
}

// The files below `folder`, by path below it, sorted.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

ino_t fileNumber(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

class TestEndToEndRootRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rootRunLeavesTheOwnersFiles_data();
    void rootRunLeavesTheOwnersFiles();

private:
    QTemporaryDir m_disk;  // the removable disk
    QString m_copyOnDisk;  // the stored submission on it
    QStringList m_stored;  // the files of a stored submission, by path below its folder
    e2e::ProgramOnScreen::Layout m_layout;
};

void TestEndToEndRootRun::initTestCase()
{
    VELMORA_REQUIRE_X_DISPLAY();
    QVERIFY(m_disk.isValid());
    // Every user may read the disk, as a stick mounted for everyone.
    QVERIFY(QFile::setPermissions(m_disk.path(), QFileDevice::Permissions(0x7555)));
    ApplyApplicationLook();

    // The stored submission, made by the program's own classes: a complete application with two
    // documents linked in the manager and stored. Its validity period is two weeks, a fault that only
    // the full check finds: each store writes the error list, and stores all the same.
    e2e::Program p;
    QVERIFY(e2e::openCompleteApplication(p));
    p.model().setText(u"Kn1TxT"_s, 2, u"2027-01-15"_s);
    QVERIFY(testing::writeFile(p.file(u"docs/登记书.pdf"_s), "%PDF-1.4 registration"));
    QVERIFY(testing::writeFile(p.file(u"docs/执照.pdf"_s), "%PDF-1.4 licence"));
    QString managerTitle;
    p.program().attachments().runManagerWindow = [&](attachments::AttachmentManager& m) {
        managerTitle = m.caption;
        for (const auto& [material, source] : {std::pair{0, u"登记书.pdf"_s}, std::pair{6, u"执照.pdf"_s}}) {
            m.selectMaterial(material);
            p.prompter.fileAnswers.enqueue(p.file(u"docs/"_s + source));
            m.clickEntry(0, 4);
        }
        m.save();
    };
    p.main().Toolbar_ButtonClick(u"annex"_s);
    QVERIFY2(p.prompter.lastText().startsWith(u"保存成功!\r\n但申请表单内容有错误"_s), qPrintable(p.prompter.lastText()));
    QVERIFY(QFileInfo::exists(p.file(u"错误信息.txt"_s)));
    m_copyOnDisk = m_disk.filePath(storageName);
    QVERIFY(QDir().rename(p.file(u"申报附件/"_s + storageName), m_copyOnDisk));
    m_stored = filesBelow(m_copyOnDisk);
    QVERIFY(m_stored.contains(u"VLMRN.xck"_s));
    m_layout = e2e::ProgramOnScreen::layoutOf(p.main(), managerTitle);
    QVERIFY(!m_layout.openButton.isNull() && !m_layout.annexButton.isNull());
}

void TestEndToEndRootRun::rootRunLeavesTheOwnersFiles_data()
{
    QTest::addColumn<bool>("account");
    QTest::newRow("an owner with an account") << true;
    QTest::newRow("a user number without an account") << false;
}

void TestEndToEndRootRun::rootRunLeavesTheOwnersFiles()
{
    QFETCH(bool, account);
    std::optional<testing::UserAccount> user;
    uid_t uid = testing::kUser;
    gid_t gid = testing::kUser;
    if (account) {
        user.emplace();
        QVERIFY(user->made());
        uid = user->uid();
        gid = user->gid();
    }
    testing::XDisplay display;
    QVERIFY(display.start());
    testing::ProgramCopy copy;
    QVERIFY(copy.lay());
    QVERIFY(QFile::setPermissions(copy.folder.path(), QFileDevice::Permissions(0x7755)));
    QVERIFY(giveTree(copy.folder.path(), uid, gid));
    e2e::ProgramOnScreen screen(display, copy, m_layout);
    const QString storage = copy.folder.file(u"申报附件/"_s + storageName);
    const QString xck = u"/VLMRN.xck"_s;

    // Root's run: a store, killed with its success message open.
    QString fault = screen.start();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = screen.open(m_copyOnDisk + xck);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = screen.annexAndStore();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(screen.window(u"提示"_s, &fault), qPrintable(fault));
    copy.process.kill();
    QVERIFY(copy.process.waitForFinished(60000));
    for (const QString& written : {SingleCopy::lockFileName(), u"tempZip/VLMRNXL/VLMRNXL.xml"_s, u"错误信息.txt"_s})
        QVERIFY2(QFileInfo::exists(copy.folder.file(written)), qPrintable(written));
    QCOMPARE(filesBelow(storage), m_stored);
    // The stamps and records beside the storage folder too.
    QVERIFY(testing::entryNames(copy.folder.file(u"申报附件"_s)).size() > 1);
    QCOMPARE(notOwnedBy(copy.folder.path(), uid, gid), QStringList());

    // The owner's own start takes the lock over; its store replaces the storage folder.
    copy.process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            std::_Exit(9);
    });
    fault = screen.start();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(copy.lockNames(copy.process));
    const ino_t before = fileNumber(storage);
    fault = screen.open(m_copyOnDisk + xck);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = screen.annexAndStore();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(screen.window(u"提示"_s, &fault), qPrintable(fault));
    QVERIFY(fileNumber(storage) != before);
    QCOMPARE(filesBelow(storage), m_stored);
    QCOMPARE(notOwnedBy(copy.folder.path(), uid, gid), QStringList());
    copy.process.kill();
    copy.process.waitForFinished(60000);
}

int main(int argc, char** argv)
{
    // The test runs again as the owner of the clipboard from which the program's dialog takes a path.
    if (const std::optional<int> offered = testing::XDisplay::offerOnClipboard(argc, argv))
        return *offered;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestEndToEndRootRun test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_endtoend_rootrun.moc"
