// A store removes or replaces only what it stored: at the top of the storage folder the text file, the
// material list and the stored manifest (plain files), in a material's folder the files its own stored
// manifest lists or an entry's record names. Everything else is the user's and comes through every
// store, the removal of a material's folder or of the whole folder (nothing linked) included. An
// entry of the user's under a name the store writes stops the store, named; a storage folder that is a
// link to a folder that is no storage folder is not stored.
#include "StoreFixture.h"
#include "attachments/StoreRecord.h"
#include "attachments/StoredManifest.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/TreeRemoval.h"
#include "AnotherUser.h"
#include "AttributeTools.h"
#include "ExfatDisk.h"
#include "FolderState.h"

#include <QtTest>

#include <sys/stat.h>

using namespace testing;
using namespace attachments;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kOccupied = u"存储目录中已有以下同名文件,不是本系统保存的附件,请移走或改名后重新保存,没有保存任何内容..."_s;
const QString kNothingLinked = u"尚未链接任何申报材料附件文件,没有保存任何内容..."_s;
// The message of a store with nothing linked that removed the stored submission of `folder`.
QString submissionRemoved(const QString& folder)
{
    return u"因尚未链接任何申报材料附件文件,已删除存储目录【"_s + folder + u"】中原先保存的申报资料..."_s;
}
const QString kText = u"探矿权新立申请登记书.txt"_s;
const QString kLicence = u"申请登记书/探矿权申请登记书.pdf"_s;

// Adds to a stored manifest a material with one entry (standard name `fileName`) linked to `url`.
bool addMaterial(const QString& manifestPath, const QString& material, const QString& fileName, const QString& url)
{
    XmlDocument doc;
    if (!doc.load(manifestPath))
        return false;
    XmlNode* attachments = doc.root()->firstDescendant(u"attachments"_s);
    if (!attachments)
        return false;
    XmlNode* m = attachments->appendElement(u"attachment"_s);
    m->setAttribute(u"fjid"_s, u"ZZ01"_s);
    m->appendElement(u"fjxh"_s)->setText(u"99"_s);
    m->appendElement(u"fjmc"_s)->setText(material);
    m->appendElement(u"dzjs"_s)->setText(u"1"_s);
    m->appendElement(u"fjms"_s);
    XmlNode* file = m->appendElement(u"fileList"_s)->appendElement(u"file"_s);
    file->appendElement(u"fileXh"_s)->setText(u"1"_s);
    file->appendElement(u"fileName"_s)->setText(fileName);
    file->appendElement(u"fileTitle"_s)->setText(fileName);
    file->appendElement(u"fileUrl"_s)->setText(url);
    file->appendElement(u"filems"_s);
    return doc.save(manifestPath);
}

// 保 存, and the removal of the old folder it leaves running.
void save(StoreFixture& f)
{
    f.storage.SaveAttachments();
    core::waitForFolderRemovals();
}

// Copies the files of a folder and of its folders, one level deep.
void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& info : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            copyFolder(info.filePath(), to + u'/' + info.fileName());
        else
            QFile::copy(info.filePath(), to + u'/' + info.fileName());
    }
}

qulonglong folderNumber(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
}

QStringList beside(const QString& folder)
{
    QStringList names = QDir(QFileInfo(folder).absolutePath())
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QFileInfo(folder).fileName());
    // (The stamps of its copies are the folder's own, kept beside it.)
    names.removeAll(QFileInfo(core::folderPlacesFor(folder).stamps).fileName());
    return names;
}

// Every record of the working manifest.
QStringList records(const QString& working)
{
    XmlDocument doc;
    doc.load(working);
    QStringList out;
    for (XmlNode* m : MaterialsOf(doc))
        for (XmlNode* e : EntriesOf(*m))
            if (!RecordedCopy(*e).isEmpty())
                out << RecordedCopy(*e);
    return out;
}

}  // namespace

class TestStoreOwnFiles : public QObject {
    Q_OBJECT

private slots:
    void usersEntryUnderAStoredName_data();
    void usersEntryUnderAStoredName();
    void storesFilesOfAMaterialFolder_data();
    void storesFilesOfAMaterialFolder();
    void openedFromAStick();
    void nothingLinked();
    void letterCaseOnADiskThatIgnoresIt_data();
    void letterCaseOnADiskThatIgnoresIt();
    void aStickOfOneOwnerIsStoredOnByItsUsers_data();
    void aStickOfOneOwnerIsStoredOnByItsUsers();
    void aSecondNameInAnotherCaseIsTheUsers();
    void namesThatAreNoText_data();
    void namesThatAreNoText();
    void linkedStorageFolder_data();
    void linkedStorageFolder();
};

void TestStoreOwnFiles::usersEntryUnderAStoredName_data()
{
    // What the user has in the storage folder before the store: "path=bytes" for a file (with the
    // folders above it), "path->name" for a link to a file `name` outside the folder, "-path" for a
    // file of the store's that the user removed.
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<bool>("storedBefore");  // a store of the submission was made first
    QTest::addColumn<QStringList>("named");  // the entries the refusal names, in its order
    QTest::newRow("a first store into a filled folder, a file under the document's name")
        << QStringList{u"说明.txt=notes"_s, u"我的照片/p.jpg=photo"_s, u"申请登记书/旧版.pdf=old"_s, kLicence + u"=mine"_s}
        << false << QStringList{kLicence};
    QTest::newRow("the document's name in another letter case")
        << QStringList{u"申请登记书/探矿权申请登记书.PDF=mine"_s} << false << QStringList{u"申请登记书/探矿权申请登记书.PDF"_s};
    QTest::newRow("a folder under the document's name in another letter case")
        << QStringList{u"申请登记书/探矿权申请登记书.Pdf/x.txt=mine"_s} << true
        << QStringList{u"申请登记书/探矿权申请登记书.Pdf"_s};
    // The earlier text file is the store's, a plain file under its name; a link there, or the name in
    // another letter case, is the user's.
    QTest::newRow("a link named as the text file")
        << QStringList{kText + u"->mine.txt"_s} << true << QStringList{kText};
    QTest::newRow("the text file's name in another letter case")
        << QStringList{u"探矿权新立申请登记书.TXT=mine"_s} << true << QStringList{u"探矿权新立申请登记书.TXT"_s};
    // The store's own file is the one under its very name: the user's in another letter case beside it,
    // or in its place, is the user's.
    QTest::newRow("a file under the document's name in another letter case beside the stored one")
        << QStringList{u"申请登记书/探矿权申请登记书.PDF=mine"_s} << true << QStringList{u"申请登记书/探矿权申请登记书.PDF"_s};
    QTest::newRow("a file under the document's name in another letter case in place of the stored one")
        << QStringList{u"-"_s + kLicence, u"申请登记书/探矿权申请登记书.PDF=mine"_s} << true
        << QStringList{u"申请登记书/探矿权申请登记书.PDF"_s};
    QTest::newRow("the material list's name in another letter case, and a link named as the stored manifest")
        << QStringList{u"材料清单.TXT=mine"_s, u"VLMRN.xck->mine.xck"_s} << true
        << QStringList{u"VLMRN.xck"_s, u"材料清单.TXT"_s};
}

// An entry of the user's under a name the store writes, in any letter case: nothing is saved, the
// message names it, and it stays. Once the user gives it the document's very bytes, or moves it away,
// the store goes through, and every other file of the user's stays.
void TestStoreOwnFiles::usersEntryUnderAStoredName()
{
    QFETCH(QStringList, users);
    QFETCH(bool, storedBefore);
    QFETCH(QStringList, named);
    StoreFixture f;
    const QString source = f.document(u"s.pdf"_s, 10, 's');
    f.link(u"XL01"_s, u"1"_s, source);
    if (storedBefore) {
        save(f);
        QVERIFY(f.prompter.lastText().startsWith(u"保存成功!"_s));
    }
    QDir().mkpath(f.state.AnnexFolder);
    const QString outside = f.folder.file(u"outside"_s);
    for (const QString& user : users) {
        if (user.contains(u"->"_s)) {
            // (In place of the store's file of that name.)
            const QString target = outside + u'/' + user.section(u"->"_s, 1);
            QVERIFY(writeFile(target, "the user's, elsewhere"));
            QFile::remove(f.storedFile(user.section(u"->"_s, 0, 0)));
            QVERIFY(QFile::link(target, f.storedFile(user.section(u"->"_s, 0, 0))));
        } else if (user.startsWith(u'-')) {
            QVERIFY(QFile::remove(f.storedFile(user.mid(1))));
        } else {
            QVERIFY(writeFile(f.storedFile(user.section(u'=', 0, 0)), user.section(u'=', 1).toUtf8()));
        }
    }
    const auto before = treeHashes(f.state.AnnexFolder);
    const auto outsideBefore = treeHashes(outside);
    f.prompter.asked.clear();
    f.submission.written.clear();
    save(f);

    QStringList paths;
    for (const QString& name : named)
        paths << f.storedFile(name);
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.lastText(), kOccupied + u"\r\n"_s + paths.join(u"\r\n"_s));
    QCOMPARE(f.prompter.asked.last().caption, u"错误"_s);
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Critical);
    QCOMPARE(treeHashes(f.state.AnnexFolder), before);
    QCOMPARE(treeHashes(outside), outsideBefore);
    QCOMPARE(beside(f.state.AnnexFolder), QStringList());

    // A file under the document's name with the document's very bytes is the document; anything else
    // the user moves away.
    for (const QString& name : named) {
        const QString path = f.storedFile(name);
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() && name.startsWith(u"申请登记书/"_s))
            QVERIFY(writeFile(path, readFile(source)));
        else
            QVERIFY(QFile::rename(path, f.folder.file(u"moved-"_s + QFileInfo(path).fileName())));
    }
    f.prompter.asked.clear();
    save(f);
    QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.storedFile(kLicence)), readFile(source));
    QCOMPARE(readFile(f.storedFile(kText)), QByteArray("[勘查项目申请]\r\nkind=1\r\n"));
    QCOMPARE(QDir(f.storedFile(u"申请登记书"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).filter(u"探矿权申请登记书"_s),
             QStringList{u"探矿权申请登记书.pdf"_s});
    for (const QString& user : users) {
        const QString path = user.section(u'=', 0, 0);
        if (user.contains(u"->"_s) || user.startsWith(u'-') || named.contains(path) || named.contains(path.section(u'/', 0, 1)))
            continue;
        QCOMPARE(readFile(f.storedFile(path)), user.section(u'=', 1).toUtf8());
    }
    QCOMPARE(treeHashes(outside), outsideBefore);
    QCOMPARE(beside(f.state.AnnexFolder), QStringList());
}

void TestStoreOwnFiles::storesFilesOfAMaterialFolder_data()
{
    // What becomes of the stored manifest before the last store: "" as written, "damaged", "too large"
    // (over the limit a store reads, claiming the user's file too).
    QTest::addColumn<QString>("storedManifest");
    QTest::addColumn<bool>("sourceInside");  // 勘查资质证书's entry links a file of the user's in its folder
    QTest::newRow("the stored manifest damaged: the records decide") << u"damaged"_s << false;
    QTest::newRow("the stored manifest too large to be read: the records decide") << u"too large"_s << false;
    QTest::newRow("a source inside the folder, its link cleared") << QString() << true;
}

// A material's documents all unlinked: its folder keeps the user's files (a file an entry linked there
// included), and the store's copies go; a folder that held nothing else goes, an empty folder of the
// user's stays.
void TestStoreOwnFiles::storesFilesOfAMaterialFolder()
{
    QFETCH(QString, storedManifest);
    QFETCH(bool, sourceInside);
    StoreFixture f;
    f.link(u"XL01"_s, u"1"_s, f.document(u"s.pdf"_s, 10, 's'));
    f.link(u"XL05"_s, u"1"_s, f.document(u"方案.doc"_s, 20, 'a'));
    f.link(u"XL05"_s, u"2"_s, f.document(u"意见.pdf"_s, 30, 'b'));
    f.link(u"XL08"_s, u"1"_s, f.document(u"图.jpg"_s, 40, 'c'));
    const QString scan = f.storedFile(u"勘查资质证书/扫描件.pdf"_s);
    QVERIFY(writeFile(scan, "the user's scan"));
    if (sourceInside)
        f.link(u"XL03"_s, u"1"_s, scan);
    save(f);
    QVERIFY(f.prompter.lastText().startsWith(u"保存成功!"_s));
    QVERIFY(writeFile(f.storedFile(u"勘查实施方案/笔记.txt"_s), "the user's notes"));
    QVERIFY(writeFile(f.storedFile(u"其他材料/草稿.docx"_s), "the user's draft"));
    // Emptied by the user, the folder of 营业执照 stays the user's.
    QVERIFY(QDir().mkpath(f.storedFile(u"营业执照"_s)));
    f.link(u"XL05"_s, u"1"_s, QString());
    f.link(u"XL05"_s, u"2"_s, QString());
    f.link(u"XL08"_s, u"1"_s, QString());
    if (sourceInside)
        f.link(u"XL03"_s, u"1"_s, QString());
    const QString xck = f.storedFile(u"VLMRN.xck"_s);
    if (storedManifest == u"damaged"_s) {
        QVERIFY(writeFile(xck, readFile(xck).left(200)));
    } else if (storedManifest == u"too large"_s) {
        QVERIFY(addMaterial(xck, u"其他材料"_s, u"草稿"_s, u"Local:\\\\草稿.docx"_s));
        QByteArray bytes = readFile(xck);
        bytes.append(QByteArray(StoredManifestLimit - bytes.size() + 1, ' '));
        QVERIFY(writeFile(xck, bytes));
    }
    f.prompter.asked.clear();
    save(f);
    QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(f.prompter.lastText()));

    QCOMPARE(QDir(f.storedFile(u"勘查实施方案"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"笔记.txt"_s});
    QCOMPARE(readFile(f.storedFile(u"勘查实施方案/笔记.txt"_s)), QByteArray("the user's notes"));
    QCOMPARE(readFile(f.storedFile(u"其他材料/草稿.docx"_s)), QByteArray("the user's draft"));
    QCOMPARE(QDir(f.storedFile(u"勘查资质证书"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"扫描件.pdf"_s});
    QCOMPARE(readFile(scan), QByteArray("the user's scan"));
    QVERIFY(QFileInfo(f.storedFile(u"营业执照"_s)).isDir());
    QVERIFY(!QFileInfo::exists(f.storedFile(u"交通位置图"_s)));
    QCOMPARE(StoreFixture::claims(xck), QStringList{u"申请登记书/Local:\\\\探矿权申请登记书.pdf"_s});
    QCOMPARE(records(f.working()), QStringList{f.storedFile(kLicence)});
    QCOMPARE(beside(f.state.AnnexFolder), QStringList());
}

// A stored submission opened from a stick whose manifest has a material 我的资料 that the user also has
// as a folder of their own in the storage folder: the stick's document under the name of the user's
// file is not stored, nothing is. Moved away, the stick's document is stored beside the user's files;
// and once the user's own submission is stored again, only that stored document goes.
void TestStoreOwnFiles::openedFromAStick()
{
    StoreFixture f;
    f.link(u"XL01"_s, u"1"_s, f.document(u"s.pdf"_s, 10, 's'));
    save(f);
    const QByteArray own = readFile(f.working());
    const QString mine = f.storedFile(u"我的资料"_s);
    QVERIFY(writeFile(mine + u"/日记.txt"_s, "the user's diary"));
    QVERIFY(writeFile(mine + u"/其他.txt"_s, "the user's other file"));
    const QString stick = f.folder.file(u"stick/新立(某项目)"_s);
    copyFolder(f.state.AnnexFolder, stick);
    QDir(stick + u"/我的资料"_s).removeRecursively();
    QVERIFY(writeFile(stick + u"/我的资料/日记.txt"_s, "the stick's diary"));
    QVERIFY(addMaterial(stick + u"/VLMRN.xck"_s, u"我的资料"_s, u"日记"_s, u"Local:\\\\日记.txt"_s));
    const QString folder = f.state.AnnexFolder;
    QVERIFY(f.stored.takeStoredManifest(KindNew, stick + u"/VLMRN.xck"_s));
    f.state.AnnexFolder = folder;  // (the annex command computes it from the project)
    const auto before = treeHashes(folder);
    f.prompter.asked.clear();
    save(f);
    QCOMPARE(f.prompter.lastText(), kOccupied + u"\r\n"_s + mine + u"/日记.txt"_s);
    QCOMPARE(treeHashes(folder), before);

    QVERIFY(QFile::rename(mine + u"/日记.txt"_s, mine + u"/日记-旧.txt"_s));
    f.prompter.asked.clear();
    save(f);
    QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(mine + u"/日记.txt"_s), QByteArray("the stick's diary"));
    QCOMPARE(readFile(mine + u"/日记-旧.txt"_s), QByteArray("the user's diary"));
    QCOMPARE(readFile(mine + u"/其他.txt"_s), QByteArray("the user's other file"));

    // The user's own submission again: the stored manifest of the folder claims 我的资料/日记.txt, which
    // goes; the user's files stay, and so does their folder.
    QVERIFY(writeFile(f.working(), own));
    f.state.AnnexSourceFolder[KindNew].clear();
    f.prompter.asked.clear();
    save(f);
    QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(f.prompter.lastText()));
    QCOMPARE(QDir(mine).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{u"其他.txt"_s, u"日记-旧.txt"_s}));
    QCOMPARE(beside(folder), QStringList());
}

// 清除附件 on every link, then 保 存: the store's files go, the user's stay (and with them the folder),
// the working manifest keeps no record of the copies that went, and nothing is left beside the folder.
// Without files of the user's, the folder goes.
void TestStoreOwnFiles::nothingLinked()
{
    StoreFixture f;
    f.link(u"XL01"_s, u"1"_s, f.document(u"s.pdf"_s, 10, 's'));
    f.link(u"XL05"_s, u"1"_s, f.document(u"方案.doc"_s, 20, 'a'));
    save(f);
    QVERIFY(writeFile(f.storedFile(u"我的照片/p.jpg"_s), "photo"));
    QVERIFY(writeFile(f.storedFile(u"说明.txt"_s), "notes"));
    QVERIFY(writeFile(f.storedFile(u"申请登记书/旧版.pdf"_s), "old version"));
    // (The store writes no stored manifest now: a file of the user's under its name in another letter
    // case is just the user's.)
    QVERIFY(writeFile(f.storedFile(u"VLMRN.XCK"_s), "the user's"));
    f.link(u"XL01"_s, u"1"_s, QString());
    f.link(u"XL05"_s, u"1"_s, QString());
    f.prompter.asked.clear();
    save(f);
    QCOMPARE(f.prompter.asked.size(), 1);
    QVERIFY2(f.prompter.lastText() == submissionRemoved(f.state.AnnexFolder), qPrintable(f.prompter.lastText()));
    QCOMPARE(treeHashes(f.state.AnnexFolder).keys(),
             (QStringList{u"VLMRN.XCK"_s, u"我的照片"_s, u"我的照片/p.jpg"_s, u"申请登记书"_s, u"申请登记书/旧版.pdf"_s,
                          u"说明.txt"_s}));
    QCOMPARE(readFile(f.storedFile(u"我的照片/p.jpg"_s)), QByteArray("photo"));
    QCOMPARE(readFile(f.storedFile(u"说明.txt"_s)), QByteArray("notes"));
    QCOMPARE(readFile(f.storedFile(u"申请登记书/旧版.pdf"_s)), QByteArray("old version"));
    QCOMPARE(records(f.working()), QStringList());
    QCOMPARE(beside(f.state.AnnexFolder), QStringList());

    // Nothing of the user's: the folder goes.
    QDir(f.state.AnnexFolder).removeRecursively();
    f.link(u"XL01"_s, u"1"_s, f.folder.file(u"docs/s.pdf"_s));
    save(f);
    f.link(u"XL01"_s, u"1"_s, QString());
    f.prompter.asked.clear();
    save(f);
    QCOMPARE(f.prompter.lastText(), submissionRemoved(f.state.AnnexFolder));
    QVERIFY(!QFileInfo::exists(f.state.AnnexFolder));
    QCOMPARE(beside(f.state.AnnexFolder), QStringList());
}

void TestStoreOwnFiles::letterCaseOnADiskThatIgnoresIt_data()
{
    // The store's file the user removes, and their own file in its place under its name in another
    // letter case; the path a document's file is kept under, in the folder beside the storage folder (the
    // disk opens it under the document's claimed name: it is that stored copy, changed since the store
    // wrote it), "" where it stops the
    // store (the text file is the store's under its very name only); whether the document's link is then
    // cleared.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("users");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("a document") << kLicence << u"申请登记书/探矿权申请登记书.PDF"_s << u"申请登记书/探矿权申请登记书.PDF"_s
                                << false;
    QTest::newRow("a document whose link is then cleared")
            << kLicence << u"申请登记书/探矿权申请登记书.PDF"_s << u"申请登记书/探矿权申请登记书.PDF"_s << true;
    QTest::newRow("the text file") << kText << u"探矿权新立申请登记书.TXT"_s << QString() << false;
}

// On a real exFAT disk (names ignore letter case, a file has another number for each name it is looked
// up by): the store's own files are found under their very names and stored again. A user's file in
// place of a document, under its name in another letter case, is the document's stored copy as the
// disk lists it: replaced by the new copy or removed with its link, it differs from what the store wrote
// and is kept out of the folder, under the name the disk lists, and named. One in place of the text file
// stays with its bytes, nothing is saved, and the message names it.
void TestStoreOwnFiles::letterCaseOnADiskThatIgnoresIt()
{
    QFETCH(QString, removed);
    QFETCH(QString, users);
    QFETCH(QString, kept);
    QFETCH(bool, cleared);
    StoreFixture f;
    ExfatDisk disk(f.folder.file(u"申报附件"_s));
    if (!disk.missing().isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL(qPrintable(disk.missing()));
        QSKIP(qPrintable(disk.missing()));
    }
    QVERIFY(disk.active());
    const QString source = f.document(u"s.pdf"_s, 10, 's');
    f.link(u"XL01"_s, u"1"_s, source);
    f.link(u"XL05"_s, u"1"_s, f.document(u"方案.doc"_s, 20, 'a'));
    for (int store = 0; store < 2; ++store) {
        f.prompter.asked.clear();
        save(f);
        QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(f.prompter.lastText()));
    }
    QVERIFY(QFile::remove(f.storedFile(removed)));
    QVERIFY(writeFile(f.storedFile(users), "mine"));
    if (cleared)
        f.link(u"XL01"_s, u"1"_s, QString());
    const QMap<QByteArray, QByteArray> before = folderBytes(f.state.AnnexFolder);
    QVERIFY(before.contains(users.toUtf8()));
    f.prompter.asked.clear();
    save(f);
    QCOMPARE(f.prompter.asked.size(), 1);
    const QString keptFolder = f.state.AnnexFolder + u".未整理1"_s;
    QCOMPARE(beside(f.state.AnnexFolder), kept.isEmpty() ? QStringList() : QStringList{QFileInfo(keptFolder).fileName()});
    if (kept.isEmpty()) {
        QCOMPARE(f.prompter.lastText(), kOccupied + u"\r\n"_s + f.storedFile(users));
        QCOMPARE(folderBytes(f.state.AnnexFolder), before);
        return;
    }
    const QString said = f.prompter.lastText();
    QVERIFY2(said.startsWith(u"保存成功!"_s)
                 && said.contains(u"以下文件在上次保存后被修改过,已移出存储目录,保留在【"_s + keptFolder + u"】中：\r\n"_s + kept),
             qPrintable(said));
    QCOMPARE(folderBytes(keptFolder).value(kept.toUtf8()), QByteArray("file:mine"));
    const QMap<QByteArray, QByteArray> after = folderBytes(f.state.AnnexFolder);
    QCOMPARE(after.value(removed.toUtf8()), cleared ? QByteArray() : "file:" + readFile(source));
    QVERIFY(!after.contains(users.toUtf8()));
    QStringList claims{u"勘查实施方案/Local:\\\\勘查实施方案及附件.doc"_s};
    if (!cleared)
        claims.prepend(u"申请登记书/Local:\\\\探矿权申请登记书.pdf"_s);
    QCOMPARE(StoreFixture::claims(f.storedFile(u"VLMRN.xck"_s)), claims);
}

// On a disk that keeps letter case apart, a second name of a stored document (the user's hard link
// 探矿权申请登记书.PDF of the stored .pdf) is the user's, though it is the very same file: a store with
// nothing linked takes the document and keeps the user's name of it.
void TestStoreOwnFiles::aSecondNameInAnotherCaseIsTheUsers()
{
    StoreFixture f;
    f.link(u"XL01"_s, u"1"_s, f.document(u"s.pdf"_s, 10, 's'));
    save(f);
    QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(f.prompter.lastText()));
    const QString upper = f.storedFile(u"申请登记书/探矿权申请登记书.PDF"_s);
    QCOMPARE(::link(QFile::encodeName(f.storedFile(kLicence)).constData(), QFile::encodeName(upper).constData()), 0);
    const QByteArray bytes = readFile(upper);
    f.link(u"XL01"_s, u"1"_s, QString());
    f.prompter.asked.clear();
    save(f);
    QCOMPARE(f.prompter.lastText(), submissionRemoved(f.state.AnnexFolder));
    QCOMPARE(readFile(upper), bytes);
    QVERIFY(!QFileInfo::exists(f.storedFile(kLicence)));
}

void TestStoreOwnFiles::namesThatAreNoText_data()
{
    QTest::addColumn<bool>("linked");  // a document stays linked (else the store has nothing to store)
    QTest::newRow("a store with documents") << true;
    QTest::newRow("a store with nothing linked") << false;
}

// Names of the user's that are no UTF-8 (Latin-1, GBK as an archive made on Windows unpacks, and two
// that read as one text) come through a store under their very bytes, at the top and in a material's
// folder, files and folders alike; none is said to have been written during the store.
void TestStoreOwnFiles::namesThatAreNoText()
{
    QFETCH(bool, linked);
    StoreFixture f;
    // (The temporary folder's own removal reads names as text: these go here.)
    const auto removeNames = qScopeGuard([&] { core::removeTree(f.state.AnnexFolder); });
    const QString source = f.document(u"s.pdf"_s, 10, 's');
    f.link(u"XL01"_s, u"1"_s, source);
    save(f);
    QVERIFY(f.prompter.lastText().startsWith(u"保存成功!"_s));
    const QMap<QByteArray, QByteArray> users{
            {"caf\xe9.txt", "latin-1"},
            {"\xd5\xd5\xc6\xac.jpg", "gbk photo"},
            {"\xd5\xd5\xc6\xac/x\xe9.txt", "in a gbk folder"},
            {"\xe9.txt", "e acute"},
            {"\xe8.txt", "e grave"},
            {"申请登记书/caf\xe9.txt", "in a material folder"},
            {"申请登记书/\xd5\xd5/\xe9.txt", "deep in a material folder"},
    };
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        QVERIFY(writeFileBytes(f.state.AnnexFolder, it.key(), it.value()));
    if (!linked)
        f.link(u"XL01"_s, u"1"_s, QString());
    for (int store = 0; store < 2; ++store) {
        f.prompter.asked.clear();
        save(f);
        QCOMPARE(f.prompter.asked.size(), 1);
        if (linked)
            // (Neither by the store nor by the removal of the folder the store before left.)
            QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s) && !f.prompter.lastText().contains(u"保存期间"_s)
                             && !f.prompter.lastText().contains(u"删除原存储目录之前写入"_s),
                     qPrintable(f.prompter.lastText()));
        else  // (the stored submission goes with the first)
            QCOMPARE(f.prompter.lastText(), store == 0 ? submissionRemoved(f.state.AnnexFolder) : kNothingLinked);
        QMap<QByteArray, QByteArray> found = folderBytes(f.state.AnnexFolder);
        for (auto it = users.cbegin(); it != users.cend(); ++it)
            QCOMPARE(found.take(it.key()), "file:" + it.value());
        for (const QByteArray& folder : {QByteArray("\xd5\xd5\xc6\xac"), QByteArray("申请登记书/\xd5\xd5")})
            QCOMPARE(found.take(folder), QByteArray("folder"));
        // (Besides, the store's own files only.)
        for (const QByteArray& path : found.keys())
            QVERIFY2(QUtf8StringView(path).isValidUtf8(), path.constData());
        if (linked)
            QCOMPARE(found.value("申请登记书/探矿权申请登记书.pdf"), "file:" + readFile(source));
        QCOMPARE(beside(f.state.AnnexFolder), QStringList());
    }
}

void TestStoreOwnFiles::linkedStorageFolder_data()
{
    QTest::addColumn<QString>("leadsTo");  // "home": a folder in use; "linked manifest": one whose VLMRN.xck is a link; "nowhere"
    QTest::newRow("a folder in use") << u"home"_s;
    QTest::newRow("a folder whose stored manifest is a link") << u"linked manifest"_s;
    QTest::newRow("nothing") << u"nowhere"_s;
}

// The storage folder a link to a folder that holds no stored manifest and is not empty, or to nothing:
// nothing is saved, the message names the link and where it leads, and that folder is as it was (the
// same folder, with its files). Once it leads to an empty folder, the store goes there.
void TestStoreOwnFiles::linkedStorageFolder()
{
    QFETCH(QString, leadsTo);
    StoreFixture f;
    f.link(u"XL01"_s, u"1"_s, f.document(u"s.pdf"_s, 10, 's'));
    const QString home = f.folder.file(u"home/user"_s);
    QVERIFY(writeFile(home + u"/.bashrc"_s, "the user's"));
    QVERIFY(writeFile(home + u"/文档/a.txt"_s, "a"));
    if (leadsTo == u"linked manifest"_s) {
        QVERIFY(writeFile(f.folder.file(u"elsewhere/VLMRN.xck"_s), "<offer/>"));
        QVERIFY(QFile::link(f.folder.file(u"elsewhere/VLMRN.xck"_s), home + u"/VLMRN.xck"_s));
    }
    const QString target = leadsTo == u"nowhere"_s ? f.folder.file(u"gone"_s) : home;
    QDir().mkpath(QFileInfo(f.state.AnnexFolder).path());
    QVERIFY(QFile::link(target, f.state.AnnexFolder));
    const auto before = treeHashes(home);
    const qulonglong number = folderNumber(home);
    save(f);
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.lastText(), u"存储目录【"_s + f.state.AnnexFolder + u"】是指向【"_s + target
                                        + u"】的链接,该目录不是申报资料存储目录,没有保存任何内容..."_s);
    QCOMPARE(f.prompter.asked.last().caption, u"错误"_s);
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Critical);
    QCOMPARE(treeHashes(home), before);
    QCOMPARE(folderNumber(home), number);
    QVERIFY(!QFileInfo::exists(f.folder.file(u"gone"_s)));
    QCOMPARE(QFileInfo(f.state.AnnexFolder).symLinkTarget(), target);
    QVERIFY(f.submission.written.isEmpty());
    QCOMPARE(beside(f.state.AnnexFolder), QStringList());
    QCOMPARE(beside(home), QStringList());

    // An empty folder where it leads: stored there.
    if (leadsTo == u"nowhere"_s) {
        QVERIFY(QDir().mkpath(target));
        f.prompter.asked.clear();
        save(f);
        QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(f.prompter.lastText()));
        QCOMPARE(readFile(target + u'/' + kLicence), QByteArray(10, 's'));
        QVERIFY(QFileInfo(f.state.AnnexFolder).isSymLink());
    }
}

void TestStoreOwnFiles::aStickOfOneOwnerIsStoredOnByItsUsers_data()
{
    QTest::addColumn<QString>("options");  // how root mounts the stick
    QTest::newRow("mounted for everyone") << u"umask=0"_s;
    QTest::newRow("mounted as another user's, open to everyone") << u"uid=%1,gid=%1,umask=0"_s.arg(kOtherUser);
}

// An exFAT stick mounted by root, every file on it shown as the mount's owner's, which a user without
// root rights may write: the user's stores work (the first and those that replace a stored folder),
// the message says so, and nothing is set aside beside the folder.
void TestStoreOwnFiles::aStickOfOneOwnerIsStoredOnByItsUsers()
{
    QFETCH(QString, options);
    if (::geteuid() != 0)
        QSKIP("root mounts the stick; the store runs as another user");
    StoreFixture f;
    const QString source = f.document(u"s.pdf"_s, 10, 's');
    f.link(u"XL01"_s, u"1"_s, source);
    QVERIFY(runShell(u"chown -R %1:%1 \"$1\" && chmod 755 \"$1\""_s.arg(kUser), {f.folder.path()}));
    ExfatDisk disk(f.folder.file(u"申报附件"_s), 64LL * 1024 * 1024, options);
    if (!disk.missing().isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL(qPrintable(disk.missing()));
        QSKIP(qPrintable(disk.missing()));
    }
    QVERIFY(disk.active());
    for (int store = 0; store < 3; ++store) {
        const std::optional<QByteArray> told = runAsUser(kUser, kUser, [&] {
            f.prompter.asked.clear();
            save(f);
            QStringList texts;
            for (const auto& message : std::as_const(f.prompter.asked))
                texts << message.text;
            return texts.join(u"\n---\n"_s).toUtf8();
        });
        QVERIFY(told);
        QVERIFY2(told->startsWith("保存成功!") && !told->contains("---"), told->constData());
        QCOMPARE(readFile(f.storedFile(u"申请登记书/探矿权申请登记书.pdf"_s)), readFile(source));
        QCOMPARE(beside(f.state.AnnexFolder), QStringList());
    }
}

QTEST_GUILESS_MAIN(TestStoreOwnFiles)
#include "tst_storeownfiles.moc"
