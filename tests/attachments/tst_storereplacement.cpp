// The storage folder changes as a whole: a store builds the new folder beside it and swaps it in. What
// ordinary media and ordinary use bring is judged here: a stored submission opened from a disk that is
// then removed, a file shaped like an earlier version's store journal in a folder that is opened, a
// file system without hard links that is nearly full, a sub-folder that is a mount point, and the
// user's own files and folders in the storage folder.
#include "AnotherUser.h"
#include "AttributeTools.h"
#include "FileSizeLimit.h"
#include "MountedDisk.h"
#include "StoreSequence.h"
#include "folderreplacement/EntryPath.h"
#include "folderreplacement/OthersEntries.h"
#include "core/FileOperationHooks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing;
using namespace Qt::Literals::StringLiterals;

namespace {

// Adds to a stored manifest a material 我的资料 with one entry, linked to `url` ("" for none).
bool addMaterial(const QString& manifestPath, const QString& url)
{
    attachments::XmlDocument doc;
    if (!doc.load(manifestPath))
        return false;
    attachments::XmlNode* attachments = doc.root()->firstDescendant(u"attachments"_s);
    if (!attachments)
        return false;
    attachments::XmlNode* material = attachments->appendElement(u"attachment"_s);
    material->setAttribute(u"fjid"_s, u"ZZ01"_s);
    material->appendElement(u"fjxh"_s)->setText(u"99"_s);
    material->appendElement(u"fjmc"_s)->setText(u"我的资料"_s);
    material->appendElement(u"dzjs"_s)->setText(url.isEmpty() ? u"0"_s : u"1"_s);
    material->appendElement(u"fjms"_s);
    attachments::XmlNode* file = material->appendElement(u"fileList"_s)->appendElement(u"file"_s);
    file->appendElement(u"fileXh"_s)->setText(u"1"_s);
    file->appendElement(u"fileName"_s)->setText(u"资料一"_s);
    file->appendElement(u"fileTitle"_s)->setText(u"资料一"_s);
    file->appendElement(u"fileUrl"_s)->setText(url);
    file->appendElement(u"filems"_s);
    return doc.save(manifestPath);
}


}  // namespace

class TestStoreReplacement : public QObject {
    Q_OBJECT

private slots:
    void storedFromARemovedDisk();
    void openingWritesNothing();
    void nearlyFullWithoutHardLinks();
    void subFolderOnAnotherDisk_data();
    void subFolderOnAnotherDisk();
    void usersOwnFilesStay_data();
    void usersOwnFilesStay();
    void linkedFilesInsideTheFolderStay_data();
    void linkedFilesInsideTheFolderStay();
    void storedNameThatIsALink();
    void usersFolderUnderADocumentsName_data();
    void usersFolderUnderADocumentsName();
    void newFolderCannotBeMade_data();
    void newFolderCannotBeMade();
    void unreadableFolderOfTheUser();
    void writtenDuringTheStore();
    void namesNoTextWrittenDuringTheStore_data();
    void namesNoTextWrittenDuringTheStore();
    void linkedStorageFolder_data();
    void linkedStorageFolder();
    void usersFolderNamedByAnOpenedManifest_data();
    void usersFolderNamedByAnOpenedManifest();
    void anotherUsersEntries();
    void documentLinkedInAnotherUsersFolder_data();
    void documentLinkedInAnotherUsersFolder();
};

// The storage folder's copy on a removable disk is opened, the disk removed, and 保 存 pressed: its
// documents cannot be read, so nothing is stored, and the storage folder keeps all three.
void TestStoreReplacement::storedFromARemovedDisk()
{
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.storeThree();
    QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
    QVERIFY(s.reopen(true));
    s.removeCopy();
    const StoreSequence::Tree before = StoreSequence::treeOf(s.folder());
    s.state.DocPath[KindNew] = u"/somewhere/探矿权新立申请登记书.txt"_s;
    s.prompter.asked.clear();
    s.save();
    QCOMPARE(StoreSequence::treeOf(s.folder()), before);
    QCOMPARE(s.besideFolder(), QStringList());
    const QString text = s.prompter.allTexts();
    QVERIFY2(text.contains(s.copyFolder()) && text.contains(u"没有保存任何内容"_s), qPrintable(text));
    QVERIFY2(text.contains(u"其他材料/"_s), qPrintable(text));
    QCOMPARE(s.state.DocPath[KindNew], u"/somewhere/探矿权新立申请登记书.txt"_s);
}

// A stored submission laid out at the root of a stick beside the user's own files, with a file named
// and shaped like an earlier version's store journal that names them as a store's new copies: opening
// it changes nothing there.
void TestStoreReplacement::openingWritesNothing()
{
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.storeThree();
    const QString stick = dir.path() + u"/stick"_s;
    QDir().mkpath(stick);
    for (const QString& rel : QDir(s.folder()).entryList(QDir::Files))
        QFile::copy(s.folder() + u'/' + rel, stick + u'/' + rel);
    QDir().mkpath(stick + u"/其他材料"_s);
    for (const QString& rel : QDir(s.folder() + u"/其他材料"_s).entryList(QDir::Files))
        QFile::copy(s.folder() + u"/其他材料/"_s + rel, stick + u"/其他材料/"_s + rel);
    writeFile(stick + u"/其他材料/家庭照片.jpg"_s, "the user's photo");
    writeFile(stick + u"/申请登记书/旧照片.jpg"_s, "another photo");
    struct stat folder {};
    QVERIFY(::stat(QFile::encodeName(stick).constData(), &folder) == 0);
    QJsonArray files;
    QJsonArray copies;
    for (const QString& material : {u"其他材料"_s, u"申请登记书"_s})
        for (const QString& name : QDir(stick + u'/' + material).entryList(QDir::Files)) {
            struct stat st {};
            ::stat(QFile::encodeName(stick + u'/' + material + u'/' + name).constData(), &st);
            // The stored documents as the files a store found, the user's photos as its new copies.
            if (name.endsWith(u".jpg"_s))
                copies.append(QJsonObject{{u"material"_s, material}, {u"name"_s, name}});
            else
                files.append(QJsonObject{{u"material"_s, material}, {u"name"_s, name},
                                         {u"device"_s, QString::number(st.st_dev)}, {u"number"_s, QString::number(st.st_ino)}});
        }
    const QJsonObject journal{{u"folderDevice"_s, QString::number(folder.st_dev)},
                              {u"folderNumber"_s, QString::number(folder.st_ino)},
                              {u"storedManifest"_s, QString::fromLatin1(readFile(stick + u"/VLMRN.xck"_s).toBase64())},
                              {u"files"_s, files},
                              {u"copies"_s, copies}};
    writeFile(stick + u"/.velmora-store-journal"_s, QJsonDocument(journal).toJson(QJsonDocument::Compact));
    const StoreSequence::Tree before = StoreSequence::treeOf(stick);

    QVERIFY(s.opener.takeStoredManifest(KindNew, stick + u"/VLMRN.xck"_s));
    QCOMPARE(StoreSequence::treeOf(stick), before);
}

// Without hard links the documents an entry keeps are copied into the new folder, or, where no copy
// fits, moved into it once it is swapped in: on a disk with no room even for the material list, nothing
// is stored and the folder keeps every document.
void TestStoreReplacement::nearlyFullWithoutHardLinks()
{
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.storeThree();
    QVERIFY(s.reopen(false));
    const StoreSequence::Tree before = StoreSequence::treeOf(s.folder());
    core::refuseHardLinks(true);
    s.prompter.asked.clear();
    {
        FileSizeLimit full(40);
        s.save();
    }
    core::refuseHardLinks(false);
    QCOMPARE(StoreSequence::treeOf(s.folder()), before);
    QCOMPARE(s.besideFolder(), QStringList());
    const QString text = s.prompter.allTexts();
    QVERIFY2(text.contains(u"没有保存任何内容"_s) && text.contains(u"材料清单.txt"_s), qPrintable(text));

    // With room again, the same store goes through.
    core::refuseHardLinks(true);
    s.store();
    core::refuseHardLinks(false);
    QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
    QVERIFY2(s.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(s.prompter.lastText()));
}

void TestStoreReplacement::subFolderOnAnotherDisk_data()
{
    QTest::addColumn<bool>("nothingLinked");
    QTest::newRow("a document linked") << false;
    QTest::newRow("nothing linked (the folder would go)") << true;
}

// A sub-folder of the storage folder that is a mount point cannot be taken into the new folder, nor
// removed with it: the store says so and changes nothing.
void TestStoreReplacement::subFolderOnAnotherDisk()
{
    QFETCH(bool, nothingLinked);
    if (::geteuid() != 0)
        QSKIP("mounting a file system needs root");
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.storeThree();
    const QString mounted = s.folder() + u"/扫描件"_s;
    QDir().mkpath(mounted);
    QVERIFY(::mount("tmpfs", QFile::encodeName(mounted).constData(), "tmpfs", 0, "size=1m") == 0);
    writeFile(mounted + u"/a.pdf"_s, "scan");
    const StoreSequence::Tree before = StoreSequence::treeOf(s.folder());
    if (nothingLinked) {
        s.clear(StoreSequence::Fixed, 0);
        s.clear(StoreSequence::Other, 0);
        s.clear(StoreSequence::Other, 1);
    } else {
        s.link(StoreSequence::Other, 0, u"doc"_s);
    }
    s.prompter.asked.clear();
    s.save();
    const StoreSequence::Tree after = StoreSequence::treeOf(s.folder());
    ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
    QCOMPARE(after, before);
    QCOMPARE(s.besideFolder(), QStringList());
    const QString text = s.prompter.allTexts();
    QVERIFY2(text.contains(u"挂载点"_s) && text.contains(u"没有保存任何内容"_s), qPrintable(text));
}

void TestStoreReplacement::usersOwnFilesStay_data()
{
    QTest::addColumn<bool>("hardLinks");
    QTest::newRow("with hard links") << true;
    QTest::newRow("without") << false;
}

// The user's own files, folders and links in the storage folder and in its material sub-folders are
// the same after a store that renumbers and replaces documents; a link is not followed.
void TestStoreReplacement::usersOwnFilesStay()
{
    QFETCH(bool, hardLinks);
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.storeThree();
    const QString outside = dir.path() + u"/outside"_s;
    writeFile(outside + u"/keep.txt"_s, "outside");
    writeFile(s.folder() + u"/说明.txt"_s, "notes");
    writeFile(s.folder() + u"/扫描件/深/a.pdf"_s, "scan");
    writeFile(s.folder() + u"/其他材料/草稿.docx"_s, "draft");
    // Hidden files, and names shaped like a temporary file of the program's, are the user's too.
    writeFile(s.folder() + u"/.说明.txt.backup"_s, "backup");
    writeFile(s.folder() + u"/其他材料/.velmora-s0000000a-a.pdf.tmp"_s, "left by an earlier version");
    QFile::link(outside, s.folder() + u"/外部"_s);
    const StoreSequence::Tree outsideBefore = StoreSequence::treeOf(outside);
    QVERIFY(s.reopen(false));
    s.remove(0);
    s.link(StoreSequence::Other, 0, u"doc"_s);
    core::refuseHardLinks(!hardLinks);
    s.prompter.asked.clear();
    s.save();
    core::refuseHardLinks(false);
    QVERIFY2(s.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(s.prompter.allTexts()));
    const StoreSequence::Tree after = StoreSequence::treeOf(s.folder());
    QCOMPARE(after.value(u"说明.txt"_s), QByteArray("file:notes"));
    QCOMPARE(after.value(u"扫描件/深/a.pdf"_s), QByteArray("file:scan"));
    QCOMPARE(after.value(u"其他材料/草稿.docx"_s), QByteArray("file:draft"));
    QCOMPARE(after.value(u".说明.txt.backup"_s), QByteArray("file:backup"));
    QCOMPARE(after.value(u"其他材料/.velmora-s0000000a-a.pdf.tmp"_s), QByteArray("file:left by an earlier version"));
    QVERIFY(QFileInfo(s.folder() + u"/外部"_s).isSymLink());
    QCOMPARE(StoreSequence::treeOf(outside), outsideBefore);
    QVERIFY(after.contains(u"其他材料/其他新增材料1.doc"_s));
    QCOMPARE(s.besideFolder(), QStringList());
}

void TestStoreReplacement::linkedFilesInsideTheFolderStay_data()
{
    // The file an entry of 其他材料 is linked to, inside the storage folder.
    QTest::addColumn<QString>("linked");
    QTest::newRow("the entry's own stored copy") << u"其他材料/其他新增材料1.pdf"_s;
    QTest::newRow("deep in a material's folder that holds no document") << u"勘查资质证书/扫描/a.pdf"_s;
}

// A document linked from inside the storage folder stays where it is after the store, and the entry's
// stored copy holds its bytes.
void TestStoreReplacement::linkedFilesInsideTheFolderStay()
{
    QFETCH(QString, linked);
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.add();
    s.link(StoreSequence::Other, 0);
    s.store();
    const QString path = s.folder() + u'/' + linked;
    if (!QFileInfo::exists(path))
        writeFile(path, "entry 2 version 9\nscanned");
    const QByteArray bytes = readFile(path);
    s.manager.selectMaterial(15);
    s.manager.entryRow = 0;
    s.prompter.fileAnswers.enqueue(path);
    s.manager.clickEntry(0, 4);
    s.prompter.asked.clear();
    s.save();
    QVERIFY2(s.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(s.prompter.allTexts()));
    QCOMPARE(readFile(path), bytes);
    const QString claim = s.claims()[StoreSequence::Other].value(0);
    QVERIFY(!claim.isEmpty());
    QCOMPARE(readFile(s.folder() + u"/其他材料/"_s + claim), bytes);
}

// A stored document replaced by a link to another file of the folder: the link is no copy of the
// entry's own, so nothing is stored for it; the link is the user's and stays, nothing is made under its
// name, and the file it names stays.
void TestStoreReplacement::storedNameThatIsALink()
{
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.add();
    s.link(StoreSequence::Other, 0);
    s.store();
    QVERIFY(s.reopen(false));
    const QString stored = s.folder() + u"/其他材料/其他新增材料1.pdf"_s;
    writeFile(s.folder() + u"/扫描/a.pdf"_s, "scan");
    QVERIFY(QFile::remove(stored));
    QVERIFY(QFile::link(s.folder() + u"/扫描/a.pdf"_s, stored));
    s.prompter.asked.clear();
    s.save();
    QVERIFY(!QFileInfo(stored).isDir());
    QCOMPARE(readFile(s.folder() + u"/扫描/a.pdf"_s), QByteArray("scan"));
    QCOMPARE(s.claims()[StoreSequence::Other].value(0), QString());
    QVERIFY2(s.prompter.allTexts().contains(u"其他材料/其他新增材料1"_s), qPrintable(s.prompter.allTexts()));
}

void TestStoreReplacement::usersFolderUnderADocumentsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    QTest::newRow("in another letter case") << u"其他新增材料1.DOC"_s << false;
    QTest::newRow("the name itself") << u"其他新增材料1.doc"_s << false;
}

// A folder of the user's in a material's folder, named like the document the store writes there, in
// any letter case (the disc's reader sees one name): nothing is saved, the message names the folder,
// and it stays with what it holds.
void TestStoreReplacement::usersFolderUnderADocumentsName()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.storeThree();
    QVERIFY(s.reopen(false));
    s.remove(0);
    s.link(StoreSequence::Other, 0, u"doc"_s);
    writeFile(s.folder() + u"/其他材料/"_s + name + u"/mine.txt"_s, "mine");
    const StoreSequence::Tree before = StoreSequence::treeOf(s.folder());
    s.prompter.asked.clear();
    s.save();
    const StoreSequence::Tree after = StoreSequence::treeOf(s.folder());
    QCOMPARE(after.value(u"其他材料/"_s + name + u"/mine.txt"_s), QByteArray("file:mine"));
    if (saved) {
        QVERIFY2(s.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(s.prompter.allTexts()));
        QVERIFY(after.value(u"其他材料/其他新增材料1.doc"_s).startsWith("file:"));
    } else {
        QCOMPARE(after, before);
        QVERIFY2(s.prompter.allTexts().contains(u"没有保存任何内容"_s) && s.prompter.allTexts().contains(u"其他材料/"_s + name),
                 qPrintable(s.prompter.allTexts()));
    }
    QCOMPARE(s.besideFolder(), QStringList());
}

void TestStoreReplacement::newFolderCannotBeMade_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("mounted");  // the folder of the storage folder mounted on its own
    QTest::addColumn<QString>("how");      // "bind": the same disk bound there; "tmpfs": another disk there
    QTest::addColumn<QStringList>("texts");  // what the message says besides "没有保存任何内容"
    QTest::newRow("a full disk") << false << QString() << QString() << QStringList{u"建立新的存储目录"_s, u"磁盘空间不足"_s};
    QTest::newRow("a read-only disk") << true << QString() << QString()
                                      << QStringList{u"建立新的存储目录"_s, u"只读文件系统"_s};
    QTest::newRow("the storage folder read-only on its own")
        << true << u"."_s << u"bind"_s << QStringList{u"挂载点"_s, u"原因：只读文件系统"_s};
    QTest::newRow("a read-only material folder mounted on its own")
        << true << u"其他材料"_s << u"bind"_s << QStringList{u"挂载点"_s, u"原因：文件夹【其他材料】是挂载点,只读文件系统"_s};
    QTest::newRow("another disk, read-only, on the storage folder")
        << true << u"."_s << u"tmpfs"_s << QStringList{u"挂载点"_s, u"原因：只读文件系统"_s};
    // (A mount point that takes writes is reason enough: no reason line.)
    QTest::newRow("another disk, writable, on the storage folder") << false << u"."_s << u"tmpfs"_s << QStringList{u"挂载点"_s};
    QTest::newRow("a writable material folder mounted on its own")
        << false << u"其他材料"_s << u"bind"_s << QStringList{u"挂载点"_s};
}

// The disk of the storage folder full (no byte free) or read-only: the new folder cannot be made beside
// the storage folder, and the store says so, with the reason; nothing changes. The storage folder, or a
// folder in it, mounted on its own (a bind mount, or another disk): the store says it is a mount point
// and, where it takes no writes, why it cannot be written, once for the folder rather than for each
// file; nothing changes.
void TestStoreReplacement::newFolderCannotBeMade()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, mounted);
    QFETCH(QString, how);
    QFETCH(QStringList, texts);
    if (::geteuid() != 0)
        QSKIP("mounting a file system needs root");
    MountedDisk disk(8 << 20);
    QVERIFY(disk.active());
    StoreSequence s(disk.path());
    s.storeThree();
    QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
    const QByteArray bound = mounted.isEmpty() ? QByteArray() : QFile::encodeName(s.folder() + u'/' + mounted);
    const struct Unbound {
        QByteArray path;
        ~Unbound()
        {
            if (!path.isEmpty())
                ::umount2(path.constData(), MNT_DETACH);
        }
    } unbound{bound};
    if (how == u"bind"_s) {
        QVERIFY(::mount(bound.constData(), bound.constData(), nullptr, MS_BIND, nullptr) == 0);
        if (readOnly)
            QVERIFY(::mount(nullptr, bound.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0);
    } else if (how == u"tmpfs"_s) {
        QVERIFY(::mount("tmpfs", bound.constData(), "tmpfs", 0, "size=1m") == 0);
        QVERIFY(writeFile(s.folder() + u"/VLMRN.xck"_s, "on the other disk"));
        if (readOnly)
            QVERIFY(::mount(nullptr, bound.constData(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m") == 0);
    } else {
        QVERIFY(readOnly ? disk.makeReadOnly() : disk.fill());
    }
    const StoreSequence::Tree before = StoreSequence::treeOf(s.folder());
    s.prompter.asked.clear();
    s.save();
    QCOMPARE(StoreSequence::treeOf(s.folder()), before);
    QCOMPARE(s.besideFolder(), QStringList());
    const QString text = s.prompter.allTexts();
    QVERIFY2(text.contains(u"没有保存任何内容"_s) && !text.contains(u"保存成功"_s) && !text.contains(u"没有访问权限"_s),
             qPrintable(text));
    for (const QString& part : std::as_const(texts))
        QVERIFY2(text.contains(part), qPrintable(text));
    if (!mounted.isEmpty())
        QVERIFY2(text.contains(u"【"_s + s.folder() + u"】"_s), qPrintable(text));
    if (!mounted.isEmpty() && !readOnly)
        QVERIFY2(!text.contains(u"原因："_s), qPrintable(text));
}

// A folder of the user's in the storage folder that the user running the program cannot read: nothing
// is saved, and the message lists it among what cannot be read, not among what cannot be written. (As
// root every folder can be read: the store runs as another user.)
void TestStoreReplacement::unreadableFolderOfTheUser()
{
    if (::geteuid() != 0)
        QSKIP("the test changes to another user");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString root = dir.path() + u"/run"_s;
    QDir().mkpath(root);
    QVERIFY(::chown(QFile::encodeName(root).constData(), 65534, 65534) == 0);
    const QString messages = root + u"/messages.txt"_s;
    const pid_t child = ::fork();
    if (child == 0) {
        bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        if (ok) {
            StoreSequence s(root);
            s.storeThree();
            writeFile(s.folder() + u"/私人/a.txt"_s, "mine");
            ok = s.fault.isEmpty() && ::chmod(QFile::encodeName(s.folder() + u"/私人"_s).constData(), 0) == 0;
            s.link(StoreSequence::Other, 0);
            s.prompter.asked.clear();
            s.save();
            writeFile(messages, s.prompter.allTexts().toUtf8());
        }
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    QVERIFY(child > 0 && ::waitpid(child, &status, 0) == child);
    const QString text = QString::fromUtf8(readFile(messages));
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(text));
    QVERIFY2(text.contains(u"没有保存任何内容"_s) && text.contains(u"以下文件无法读取：\r\n私人"_s)
                 && !text.contains(u"以下文件无法写入"_s),
             qPrintable(text));
}

// Files the user writes into the storage folder while it is stored, after the store listed it for the
// last time: a new one and one saved anew are in the new folder, and the message names them.
void TestStoreReplacement::writtenDuringTheStore()
{
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.storeThree();
    writeFile(s.folder() + u"/说明.txt"_s, "notes");
    QVERIFY(s.reopen(false));
    const QString kept = s.folder() + u"/申请登记书/"_s + s.claims()[StoreSequence::Fixed].value(0);
    QVERIFY(QFileInfo(kept).isFile());
    s.link(StoreSequence::Other, 0);
    // Once the store recorded what it knows of the folder (just before the swap):
    bool written = false;
    core::setFileOperationObserver([&] {
        if (written || QDir(s.parentFolder()).entryList({u".velmora-*.known"_s}, QDir::Files | QDir::Hidden).isEmpty())
            return;
        written = true;
        writeFile(s.folder() + u"/扫描件.pdf"_s, "scan");
        writeFile(s.folder() + u"/说明.txt.new"_s, "notes, saved again");
        QFile::remove(s.folder() + u"/说明.txt"_s);
        QFile::rename(s.folder() + u"/说明.txt.new"_s, s.folder() + u"/说明.txt"_s);
        // A stored document the store keeps, saved anew by the user's editor.
        writeFile(kept + u".new"_s, "entry 1 version 99\nedited");
        ::rename(QFile::encodeName(kept + u".new"_s).constData(), QFile::encodeName(kept).constData());
    });
    s.prompter.asked.clear();
    s.save();
    core::setFileOperationObserver({});
    QVERIFY(written);
    QCOMPARE(readFile(s.folder() + u"/扫描件.pdf"_s), QByteArray("scan"));
    QCOMPARE(readFile(s.folder() + u"/说明.txt"_s), QByteArray("notes, saved again"));
    QCOMPARE(readFile(kept), QByteArray("entry 1 version 99\nedited"));
    QCOMPARE(s.besideFolder(), QStringList());
    const QString text = s.prompter.lastText();
    QVERIFY2(text.startsWith(u"保存成功!"_s) && text.contains(u"保存期间写入存储目录的以下文件已保留在其中：\r\n"_s)
                 && text.contains(u"扫描件.pdf"_s) && text.contains(u"说明.txt"_s),
             qPrintable(text));
}

void TestStoreReplacement::namesNoTextWrittenDuringTheStore_data()
{
    QTest::addColumn<QByteArray>("written");  // written during the store
    QTest::addColumn<QString>("shown");       // as the message names it
    QTest::addColumn<QByteArray>("found");    // there before the store
    QTest::newRow("Latin-1 at the top") << QByteArray("caf\xe9.txt") << u"caf\\xe9.txt"_s << QByteArray("\xd5\xd5\xc6\xac.jpg");
    // (Of GBK 照片, the bytes c6 ac happen to be UTF-8: shown as text.)
    QTest::newRow("GBK in a material's folder")
        << QByteArray("申请登记书/\xd5\xd5\xc6\xac.jpg") << u"申请登记书/\\xd5\\xd5\u01ac.jpg"_s << QByteArray("caf\xe9.txt");
}

// A file of a name that is not UTF-8 written into the storage folder during the store is kept under its
// very bytes and named, each byte that is no UTF-8 as \xNN; one that was there before is not named.
void TestStoreReplacement::namesNoTextWrittenDuringTheStore()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, shown);
    QFETCH(QByteArray, found);
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    // (The temporary folder's own removal reads names as text: these go here.)
    const auto removeNames = qScopeGuard([&] { removeFolderBytes(dir.path()); });
    s.storeThree();
    QVERIFY(writeFileBytes(s.folder(), found, "found"));
    s.link(StoreSequence::Other, 0);
    // Once the store recorded what it knows of the folder (just before the swap):
    bool done = false;
    core::setFileOperationObserver([&] {
        if (done || QDir(s.parentFolder()).entryList({u".velmora-*.known"_s}, QDir::Files | QDir::Hidden).isEmpty())
            return;
        done = true;
        writeFileBytes(s.folder(), written, "written");
    });
    s.prompter.asked.clear();
    s.save();
    core::setFileOperationObserver({});
    QVERIFY(done);
    const QMap<QByteArray, QByteArray> after = folderBytes(s.folder());
    QCOMPARE(after.value(written), QByteArray("file:written"));
    QCOMPARE(after.value(found), QByteArray("file:found"));
    QCOMPARE(s.besideFolder(), QStringList());
    const QString text = s.prompter.lastText();
    const QString note = u"保存期间写入存储目录的以下文件已保留在其中：\r\n"_s;
    QVERIFY2(text.startsWith(u"保存成功!"_s) && text.contains(note) && text.mid(text.indexOf(note)).contains(shown)
                 && !text.contains(core::nameText(found)),
             qPrintable(text));
}

void TestStoreReplacement::linkedStorageFolder_data()
{
    QTest::addColumn<bool>("edited");
    QTest::newRow("no edit") << false;
    QTest::newRow("a document replaced") << true;
}

// The storage folder a link to a folder elsewhere: the stored submission opened and stored again
// leaves the link, and in the folder it leads to the user's files and folders at its top level and in
// a material's folder stay; nothing is left beside either but the stamps. The folder was moved there, so
// the stamps kept beside it under its earlier name are not its own: a stored document replaced now is
// one the store cannot show to be its copy, kept beside the folder the link leads to and named.
void TestStoreReplacement::linkedStorageFolder()
{
    QFETCH(bool, edited);
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.storeThree();
    const QString elsewhere = dir.path() + u"/elsewhere"_s;
    const QString real = elsewhere + u"/存储"_s;
    QVERIFY(QDir().mkpath(elsewhere));
    // (The stamps of its copies, kept beside it by the store that wrote it there.)
    const QString stampsThere = QFileInfo(core::folderPlacesFor(s.folder()).stamps).fileName();
    QVERIFY(QDir().rename(s.folder(), real));
    QVERIFY(QFile::link(real, s.folder()));
    writeFile(real + u"/用户.txt"_s, "mine");
    writeFile(real + u"/我的目录/d.txt"_s, "d");
    writeFile(real + u"/其他材料/草稿.docx"_s, "draft");
    const StoreSequence::Tree before = StoreSequence::treeOf(real);
    QVERIFY(s.reopen(false));
    const QString earlier = s.claims()[StoreSequence::Other].value(0);
    if (edited)
        s.link(StoreSequence::Other, 0, u"doc"_s);
    s.prompter.asked.clear();
    s.save();
    QVERIFY2(s.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(s.prompter.allTexts()));
    QCOMPARE(QFileInfo(s.folder()).symLinkTarget(), real);
    const StoreSequence::Tree after = StoreSequence::treeOf(real);
    if (!edited) {
        QCOMPARE(after.keys(), before.keys());
        QCOMPARE(after, before);
    } else {
        QCOMPARE(after.value(u"用户.txt"_s), QByteArray("file:mine"));
        QCOMPARE(after.value(u"我的目录/d.txt"_s), QByteArray("file:d"));
        QCOMPARE(after.value(u"其他材料/草稿.docx"_s), QByteArray("file:draft"));
        const QString replaced = s.claims()[StoreSequence::Other].value(0);
        QVERIFY2(replaced.endsWith(u".doc"_s), qPrintable(replaced));
        QCOMPARE(after.value(u"其他材料/"_s + replaced), "file:" + s.entry(StoreSequence::Other, 0).bytes);
    }
    // Nothing is left beside either but the stamps of the copies: those the folder had under its name
    // before it was moved (they no longer hold it: never believed), and beside the folder the link leads
    // to, its stamps now; and there, where a document was replaced, the folder that keeps the earlier one.
    QCOMPARE(s.besideFolder(), QStringList{stampsThere});
    QStringList besideReal{QFileInfo(core::folderPlacesFor(real).stamps).fileName(), u"存储"_s};
    if (edited)
        besideReal << u"存储.未整理1"_s;
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), besideReal);
    if (edited) {
        QVERIFY2(earlier.endsWith(u".pdf"_s), qPrintable(earlier));
        const QString kept = u"其他材料/"_s + earlier;
        const StoreSequence::Tree keptTree = StoreSequence::treeOf(real + u".未整理1"_s);
        QCOMPARE(keptTree.keys(), (QStringList{u"其他材料"_s, kept}));
        QCOMPARE(keptTree.value(kept), before.value(kept));
        const QString note = u"以下文件无法确认是上次保存时写入的附件文件,已移出存储目录,保留在【"_s + real + u".未整理1】中：\r\n"_s;
        const QString text = s.prompter.lastText();
        QVERIFY2(text.contains(note) && text.mid(text.indexOf(note)).contains(kept), qPrintable(text));
    }
}

void TestStoreReplacement::usersFolderNamedByAnOpenedManifest_data()
{
    QTest::addColumn<bool>("storedThere");
    QTest::newRow("the opened manifest alone names it") << false;
    QTest::newRow("this folder's stored manifest names it, its document unlinked") << true;
}

// A stored submission opened from a copy elsewhere whose manifest names a material 我的资料 that this
// folder's stored manifest and the kind's template do not: the user's folder of that name in the
// storage folder is the user's, and stays with its files, store after store. Once a store of this
// folder kept a document there, the folder is the store's: left without documents, it goes.
void TestStoreReplacement::usersFolderNamedByAnOpenedManifest()
{
    QFETCH(bool, storedThere);
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    s.storeThree();
    const QString mine = s.folder() + u"/我的资料"_s;
    QVERIFY(s.reopen(true));
    QString url;
    if (storedThere) {
        url = u"Local:\\\\资料一.pdf"_s;
        writeFile(s.copyFolder() + u"/我的资料/资料一.pdf"_s, "the copy's document");
    }
    QVERIFY(addMaterial(s.copyFolder() + u"/VLMRN.xck"_s, url));
    QVERIFY(s.reopen(true, true));
    if (!storedThere)
        writeFile(mine + u"/d.txt"_s, "the user's");
    s.save();
    QVERIFY2(s.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(s.prompter.allTexts()));
    if (storedThere) {
        QCOMPARE(readFile(mine + u"/资料一.pdf"_s), QByteArray("the copy's document"));
        QCOMPARE(s.manager.materials.value(16).cells[1], u"我的资料"_s);
        s.manager.selectMaterial(16);
        s.manager.entryRow = 0;
        s.manager.clearLink();
    }
    s.prompter.asked.clear();
    s.save();
    QVERIFY2(s.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(s.prompter.allTexts()));
    if (storedThere) {
        QVERIFY(!QFileInfo::exists(mine));
    } else {
        QCOMPARE(StoreSequence::treeOf(mine), (StoreSequence::Tree{{u"d.txt"_s, "file:the user's"}}));
    }
    QCOMPARE(s.besideFolder(), QStringList());
}

// A user without root rights stores a storage folder that holds another user's file (in a folder of the
// user's) and two folders of root's: nothing is saved, the message names each of root's folders with
// its owner, and nothing changes; once they are gone the store works, and the other user's file is the same file
// with its owner and mode. (The store runs as another user: as root every file can be given away.)
void TestStoreReplacement::anotherUsersEntries()
{
    if (::geteuid() != 0)
        QSKIP("the test changes to another user");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    StoreSequence s(dir.path() + u"/run"_s);
    s.storeThree();
    QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
    s.link(StoreSequence::Other, 0);
    QVERIFY(testing::runShell(u"chown -R %1:%1 \"$1\""_s.arg(testing::kUser), {dir.path() + u"/run"_s}));
    const QString others = s.folder() + u"/共享/b.txt"_s;
    writeFile(others, "b");
    writeFile(s.folder() + u"/根的/r.txt"_s, "r");
    writeFile(s.folder() + u"/根的二/r.txt"_s, "r");
    QVERIFY(testing::runShell(u"chown %1:%1 \"$1\" && chmod 664 \"$1\" && chown %2:%2 \"$2\" && chmod 755 \"$2\""_s
                                  .arg(testing::kOtherUser)
                                  .arg(testing::kUser),
                              {others, s.folder() + u"/共享"_s}));
    for (const QString& roots : {u"/根的"_s, u"/根的二"_s})
        QVERIFY(testing::runShell(u"chown -R 0:0 \"$1\" && chmod 755 \"$1\" && chmod 644 \"$1/r.txt\""_s, {s.folder() + roots}));
    struct stat laid {};
    QVERIFY(::lstat(QFile::encodeName(others).constData(), &laid) == 0);
    const StoreSequence::Tree before = StoreSequence::treeOf(s.folder());

    const std::optional<QByteArray> refused = testing::runAsUser(testing::kUser, testing::kUser, [&] {
        s.prompter.asked.clear();
        s.save();
        return s.prompter.allTexts().toUtf8();
    });
    QVERIFY(refused);
    const QString text = QString::fromUtf8(*refused);
    // Every one of them, by its path and owner, and who may remove it.
    QVERIFY2(text.contains(u"没有保存任何内容"_s)
                     && text.contains(u"\r\n%1/根的(%2)\r\n%1/根的二(%2)\r\n以上文件或文件夹属于其他用户,本用户无法删除,需由其所有者或系统管理员删除后重新保存"_s
                                              .arg(s.folder(), core::ownerText(0)))
                     && !text.contains(u"请删除"_s),
             qPrintable(text));
    QCOMPARE(StoreSequence::treeOf(s.folder()), before);
    QCOMPARE(s.besideFolder(), QStringList());
    struct stat now {};
    QVERIFY(::lstat(QFile::encodeName(others).constData(), &now) == 0);
    QVERIFY(now.st_ino == laid.st_ino && now.st_uid == testing::kOtherUser && (now.st_mode & 07777) == 0664);

    QVERIFY(QDir(s.folder() + u"/根的"_s).removeRecursively() && QDir(s.folder() + u"/根的二"_s).removeRecursively());
    const std::optional<QByteArray> stored = testing::runAsUser(testing::kUser, testing::kUser, [&] {
        s.prompter.asked.clear();
        s.save();
        return s.prompter.lastText().toUtf8();
    });
    QVERIFY(stored);
    QVERIFY2(stored->startsWith("保存成功!"), stored->constData());
    QVERIFY(::lstat(QFile::encodeName(others).constData(), &now) == 0);
    QVERIFY(now.st_ino == laid.st_ino && now.st_uid == testing::kOtherUser && now.st_gid == testing::kOtherUser
            && (now.st_mode & 07777) == 0664);
    QCOMPARE(s.besideFolder(), QStringList());
}

void TestStoreReplacement::documentLinkedInAnotherUsersFolder_data()
{
    QTest::addColumn<bool>("sticky");  // the material's folder another user's with the sticky bit (1777), the document theirs; else root's (755), the document root's
    QTest::addColumn<bool>("stored");  // the document is the copy an earlier store wrote there (its record kept); else laid there
    QTest::newRow("a material folder of root's, the document laid there") << false << false;
    QTest::newRow("a material folder of root's, the document stored there before") << false << true;
    QTest::newRow("another user's material folder with the sticky bit, the document theirs") << true << false;
}

// A user without root rights links the document that lies in the material's own folder of the storage
// folder, under the very name it is stored by, where that folder, or the document in it, is another
// user's, which keeps it where it is: nothing is saved, and the message names that entry with its owner
// (never the user's document as a file of the user's under a stored document's name), and nothing
// changes.
void TestStoreReplacement::documentLinkedInAnotherUsersFolder()
{
    QFETCH(bool, sticky);
    QFETCH(bool, stored);
    if (::geteuid() != 0)
        QSKIP("the test changes to another user");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    StoreSequence s(dir.path() + u"/run"_s);
    const QString sub = s.folder() + u'/' + s.materialName(StoreSequence::Fixed);
    QString document = sub + u"/探矿权申请登记书.pdf"_s;
    if (stored) {
        s.storeThree();
        QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
        document = sub + u'/' + s.claims()[StoreSequence::Fixed][0];
    } else {
        writeFile(document, "the document");
    }
    QVERIFY(testing::runShell(u"chown -R %1:%1 \"$1\""_s.arg(testing::kUser), {dir.path() + u"/run"_s}));
    const uid_t owner = sticky ? testing::kOtherUser : 0;
    QVERIFY(testing::runShell(u"chown -R %1:%1 \"$1\" && chmod %2 \"$1\" && chmod 644 \"$2\""_s.arg(owner).arg(sticky ? u"1777"_s : u"755"_s),
                              {sub, document}));
    const StoreSequence::Tree before = StoreSequence::treeOf(s.folder());

    const std::optional<QByteArray> refused = testing::runAsUser(testing::kUser, testing::kUser, [&] {
        s.manager.selectMaterial(0);
        s.manager.entryRow = 0;
        s.prompter.fileAnswers.enqueue(document);
        s.manager.clickEntry(0, 4);
        s.prompter.asked.clear();
        s.save();
        return s.prompter.allTexts().toUtf8();
    });
    QVERIFY(refused);
    const QString text = QString::fromUtf8(*refused);
    // (In another user's folder with the sticky bit, the document itself is theirs; else its folder.)
    const QString named = (sticky ? document : sub) + u'(' + core::ownerText(owner) + u')';
    QVERIFY2(text.contains(u"没有保存任何内容"_s)
                     && text.contains(u"\r\n"_s + named + u"\r\n以上文件或文件夹属于其他用户,本用户无法删除,需由其所有者或系统管理员删除后重新保存"_s)
                     && !text.contains(u"同名文件"_s),
             qPrintable(text));
    QCOMPARE(StoreSequence::treeOf(s.folder()), before);
    QCOMPARE(s.besideFolder(), QStringList());
}

QTEST_GUILESS_MAIN(TestStoreReplacement)
#include "tst_storereplacement.moc"
