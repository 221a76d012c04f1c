// The storage folder: saving a new grant with its documents, moving the folder, opening it again,
// storing it again elsewhere and in place, clearing and deleting links, a copy that fails, the
// messages of a store, and the refusals.
#include "MountedDisk.h"
#include "StoreFixture.h"
#include "attachments/StoreRecord.h"
#include "attachments/AttachmentManager.h"
#include "attachments/StorageFolder.h"
#include "attachments/StoredSubmission.h"
#include "attachments/XmlTree.h"
#include "core/Codec.h"
#include "shell/AnnexCommand.h"

#include <QtTest>

#include <optional>

using namespace testing;
using namespace attachments;
using namespace Qt::Literals::StringLiterals;

class TestStorage : public QObject {
    Q_OBJECT

private slots:
    void saveMoveReopen();
    void clearDeleteAndOtherExtension();
    void failedCopy();
    void linkedMaterialFolderIsNotWrittenThrough();
    void nothingLinked_data();
    void nothingLinked();
    void nothingLinkedOverTheBoundSubmission_data();
    void nothingLinkedOverTheBoundSubmission();
    void uncreatableFolder_data();
    void uncreatableFolder();
    void longProjectName_data();
    void longProjectName();
    void textFileFails();
    void messages_data();
    void messages();
    void materialListFile();
    void missingStoredDocument();
    void takeOverFails();
    void leftoversBesideAreToldWithTheStore_data();
    void leftoversBesideAreToldWithTheStore();
};

void TestStorage::saveMoveReopen()
{
    StoreFixture f;
    const QString a = f.document(QStringLiteral("登记书扫描.pdf"), 5000, 'a');
    const QString b = f.document(QStringLiteral("方案.doc"), 7000, 'b');
    const QString c = f.document(QStringLiteral("意见.JPG"), 900, 'c');
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), a);
    f.link(QStringLiteral("XL05"), QStringLiteral("1"), b);
    f.link(QStringLiteral("XL05"), QStringLiteral("2"), c);
    const QByteArray workingBefore = readFile(f.working());

    f.storage.SaveAttachments();
    const QString text = f.storedFile(QStringLiteral("探矿权新立申请登记书.txt"));
    // Written once, into the new folder that then takes the storage folder's place.
    QCOMPARE(f.submission.written.size(), 1);
    QCOMPARE(QFileInfo(f.submission.written.first()).fileName(), QFileInfo(text).fileName());
    QVERIFY(QFileInfo(text).isFile());
    QCOMPARE(sha256(f.storedFile(QStringLiteral("申请登记书/探矿权申请登记书.pdf"))), sha256(a));
    QCOMPARE(sha256(f.storedFile(QStringLiteral("勘查实施方案/勘查实施方案及附件.doc"))), sha256(b));
    QCOMPARE(sha256(f.storedFile(QStringLiteral("勘查实施方案/勘查实施方案评审意见书.JPG"))), sha256(c));
    QCOMPARE(treeHashes(f.state.AnnexFolder).size(), 8);  // 3 files + text + list + manifest, 2 folders
    QCOMPARE(StoreFixture::claims(f.storedFile(QStringLiteral("VLMRN.xck"))),
             (QStringList{"申请登记书/Local:\\\\探矿权申请登记书.pdf", "勘查实施方案/Local:\\\\勘查实施方案及附件.doc",
                          "勘查实施方案/Local:\\\\勘查实施方案评审意见书.JPG"}));
    // The working manifest keeps the source paths; each entry records the copy the store made of it,
    // and the stored manifest carries no record.
    XmlDocument working;
    QVERIFY(working.load(f.working()));
    QStringList links, records;
    for (XmlNode* m : MaterialsOf(working))
        for (XmlNode* e : EntriesOf(*m))
            if (!ChildText(*e, QStringLiteral("fileUrl")).isEmpty()) {
                links << ChildText(*e, QStringLiteral("fileUrl"));
                records << RecordedCopy(*e);
            }
    QCOMPARE(links, (QStringList{a, b, c}));
    QCOMPARE(records, (QStringList{f.storedFile(QStringLiteral("申请登记书/探矿权申请登记书.pdf")),
                                   f.storedFile(QStringLiteral("勘查实施方案/勘查实施方案及附件.doc")),
                                   f.storedFile(QStringLiteral("勘查实施方案/勘查实施方案评审意见书.JPG"))}));
    QVERIFY(!readFile(f.storedFile(QStringLiteral("VLMRN.xck"))).contains("storedCopy"));
    // Nor any comment of the template it was made from: the manifest is handed in.
    QVERIFY(!readFile(f.storedFile(QStringLiteral("VLMRN.xck"))).contains("<!--"));
    QVERIFY(readFile(f.working()) != workingBefore);
    QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  所有附件文件大小为:1M\r\n可将【")));
    QCOMPARE(f.state.DocPath[KindNew], text);
    QCOMPARE(f.hookCalls, (QStringList{QStringLiteral("panel 2 ") + text, "SAVE off", "SAVETXT disabled",
                                       "SAVEXML disabled"}));

    // Move the folder; the program closes the form (the working manifest goes), then opens VLMRN.xck.
    const QString moved = f.folder.file(QStringLiteral("光盘/新立(某项目)"));
    QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
    QVERIFY(QDir().rename(f.state.AnnexFolder, moved));
    const auto movedTree = treeHashes(moved);
    DeleteKindManifest(f.state, KindNew);
    f.state.AnnexFolder.clear();
    f.prompter.asked.clear();

    const QString xck = moved + QStringLiteral("/VLMRN.xck");
    QCOMPARE(f.stored.storedSubmissionFile(xck), moved + QStringLiteral("/探矿权新立申请登记书.txt"));
    QVERIFY(f.stored.takeStoredManifest(KindNew, xck));
    QVERIFY(f.prompter.asked.isEmpty());  // every document found
    QCOMPARE(f.state.AnnexSourceFolder[KindNew], moved);
    QCOMPARE(f.state.AnnexFolder, moved);
    QCOMPARE(readFile(xck), readFile(f.working()));  // all found: the copy is the stored manifest itself

    // The manager shows the stored documents with their sizes, from the moved folder.
    f.state.AnnexFolder = f.folder.file(QStringLiteral("申报附件/新立(某项目)"));  // what annex computes
    AttachmentManager manager(f.state, f.prompter, f.manifest, f.storage);
    manager.load();
    QCOMPARE(manager.materials.at(0).cells[3], QStringLiteral("5"));
    QCOMPARE(manager.materials.at(4).cells[3], QStringLiteral("8"));
    manager.selectMaterial(4);
    QCOMPARE(manager.entries.at(1).cells[5], QStringLiteral("1"));

    // A store into a fresh folder copies from the moved one; the moved folder stays as it was.
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    QCOMPARE(sha256(f.storedFile(QStringLiteral("申请登记书/探矿权申请登记书.pdf"))), sha256(a));
    QCOMPARE(sha256(f.storedFile(QStringLiteral("勘查实施方案/勘查实施方案及附件.doc"))), sha256(b));
    QCOMPARE(sha256(f.storedFile(QStringLiteral("勘查实施方案/勘查实施方案评审意见书.JPG"))), sha256(c));
    QCOMPARE(treeHashes(moved), movedTree);
    QVERIFY(!f.prompter.asked.first().text.contains(QStringLiteral("不存在")));

    // The stored links now name the documents where they live: the folder just stored into.
    const QString fresh = f.state.AnnexFolder;
    QCOMPARE(f.state.AnnexSourceFolder[KindNew], fresh);

    // Stored into its own folder (a self-link), nothing is copied and every document stays.
    const QDateTime stamp = QFileInfo(fresh + QStringLiteral("/申请登记书/探矿权申请登记书.pdf")).lastModified();
    QTest::qWait(20);
    f.storage.SaveAttachments();
    QCOMPARE(QFileInfo(fresh + QStringLiteral("/申请登记书/探矿权申请登记书.pdf")).lastModified(), stamp);
    QCOMPARE(StoreFixture::claims(fresh + QStringLiteral("/VLMRN.xck")).size(), 3);
    QCOMPARE(sha256(fresh + QStringLiteral("/勘查实施方案/勘查实施方案评审意见书.JPG")), sha256(c));
    QCOMPARE(treeHashes(moved), movedTree);
}

void TestStorage::clearDeleteAndOtherExtension()
{
    StoreFixture f;
    f.link(QStringLiteral("XL07"), QStringLiteral("1"), f.document(QStringLiteral("a.doc"), 10));
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    f.manifest.addWjlb(QStringLiteral("XL16"), QStringLiteral("1"), AddedEntryTitle(1), AddedEntryTitle(1));
    f.link(QStringLiteral("XL16"), QStringLiteral("1"), f.document(QStringLiteral("o.pdf"), 10));
    f.storage.SaveAttachments();
    const QString licence = QStringLiteral("营业执照/申请人营业执照或事业单位法人证书复印件");
    QVERIFY(QFileInfo::exists(f.storedFile(licence + QStringLiteral(".doc"))));
    QVERIFY(QFileInfo::exists(f.storedFile(QStringLiteral("其他材料/其他新增材料1.pdf"))));

    // Another file with another extension replaces the older copy once it is stored.
    f.link(QStringLiteral("XL07"), QStringLiteral("1"), f.document(QStringLiteral("a.PDF"), 20));
    f.storage.SaveAttachments();
    QVERIFY(QFileInfo::exists(f.storedFile(licence + QStringLiteral(".PDF"))));
    QVERIFY(!QFileInfo::exists(f.storedFile(licence + QStringLiteral(".doc"))));

    // A cleared link removes its copy and, when it was the material's only one, its folder; a
    // deleted entry's copy goes too.
    f.link(QStringLiteral("XL07"), QStringLiteral("1"), QString());
    f.manifest.DeleteFileEntry(QStringLiteral("XL16"), QStringLiteral("1"));
    f.manifest.UpdateLinkedCount(QStringLiteral("XL16"));
    f.storage.SaveAttachments();
    QVERIFY(!QFileInfo::exists(f.storedFile(QStringLiteral("营业执照"))));
    QVERIFY(!QFileInfo::exists(f.storedFile(QStringLiteral("其他材料"))));
    QVERIFY(QFileInfo::exists(f.storedFile(QStringLiteral("申请登记书/探矿权申请登记书.pdf"))));
    QCOMPARE(StoreFixture::claims(f.storedFile(QStringLiteral("VLMRN.xck"))),
             QStringList{"申请登记书/Local:\\\\探矿权申请登记书.pdf"});
}

void TestStorage::failedCopy()
{
    StoreFixture f;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    f.link(QStringLiteral("XL02"), QStringLiteral("1"), f.document(QStringLiteral("map.pdf"), 10));
    f.link(QStringLiteral("XL03"), QStringLiteral("1"), f.folder.file(QStringLiteral("docs/gone.pdf")));
    // A file stands where the material's folder must go: that copy fails.
    QVERIFY(writeFile(f.storedFile(QStringLiteral("区块范围图")), "in the way"));

    f.storage.SaveAttachments();
    const QString warning = f.prompter.asked.first().text;
    QVERIFY(warning.contains(QStringLiteral("区块范围图/申请的区块范围图")));
    QVERIFY(warning.contains(QStringLiteral("勘查资质证书/勘查单位资格证书复印件")));
    QCOMPARE(f.prompter.asked.first().caption, QStringLiteral("警告"));
    // The stored copy claims only what is there; the list names only that.
    QCOMPARE(StoreFixture::claims(f.storedFile(QStringLiteral("VLMRN.xck"))),
             QStringList{"申请登记书/Local:\\\\探矿权申请登记书.pdf"});
    QCOMPARE(core::fromGbk(readFile(f.storedFile(QStringLiteral("材料清单.txt")))),
             QStringLiteral("上报材料清单：\r\n1、探矿权申请登记书.pdf\r\n"));
    QCOMPARE(readFile(f.storedFile(QStringLiteral("区块范围图"))), QByteArray("in the way"));
    // No success is claimed, the working manifest keeps its links, the text file is bound.
    for (const AskedMessage& m : f.prompter.asked)
        QVERIFY(!m.text.startsWith(QStringLiteral("保存成功!  ")));
    MaterialInfo material;
    f.manifest.readMaterial(QStringLiteral("XL02"), material);
    const QVector<EntryInfo>& entries = material.entries;
    QCOMPARE(entries.first().url, f.folder.file(QStringLiteral("docs/map.pdf")));
    QVERIFY(!f.state.DocPath[KindNew].isEmpty());
}

void TestStorage::linkedMaterialFolderIsNotWrittenThrough()
{
    // Material folders of the storage folder that are links to a folder elsewhere: nothing is copied
    // into them and nothing of theirs is deleted.
    StoreFixture f;
    const QString outside = f.folder.file(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/探矿权申请登记书.doc"), "someone's document"));
    QVERIFY(writeFile(outside + QStringLiteral("/申请的区块范围图.pdf"), "someone's map"));
    QVERIFY(QDir().mkpath(f.state.AnnexFolder));
    QVERIFY(QFile::link(outside, f.storedFile(QStringLiteral("申请登记书"))));
    QVERIFY(QFile::link(outside, f.storedFile(QStringLiteral("区块范围图"))));
    const auto before = treeHashes(outside);
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    f.link(QStringLiteral("XL03"), QStringLiteral("1"), f.document(QStringLiteral("q.pdf"), 10));

    f.storage.SaveAttachments();
    QCOMPARE(treeHashes(outside), before);
    QVERIFY(f.prompter.asked.first().text.contains(QStringLiteral("申请登记书/探矿权申请登记书")));
    QCOMPARE(StoreFixture::claims(f.storedFile(QStringLiteral("VLMRN.xck"))),
             QStringList{"勘查资质证书/Local:\\\\勘查单位资格证书复印件.pdf"});
    QVERIFY(QFileInfo(f.storedFile(QStringLiteral("申请登记书"))).isSymLink());
}

void TestStorage::nothingLinked_data()
{
    QTest::addColumn<QByteArray>("working");  // "" keeps the template; "-" removes the working manifest
    QTest::addColumn<bool>("deleted");
    QTest::newRow("links nothing") << QByteArray() << true;
    QTest::newRow("no working manifest") << QByteArray("-") << false;
    QTest::newRow("empty working manifest") << QByteArray(" ") << false;
    QTest::newRow("not a manifest") << QByteArray("<?xml version=\"1.0\"?><offer") << false;
    QTest::newRow("another root") << QByteArray("<?xml version=\"1.0\"?><list/>") << false;
}

void TestStorage::nothingLinked()
{
    // A working manifest that links nothing leaves nothing to hand in: the store's files go from the
    // storage folder, and with them a stored manifest that still claims documents the user has
    // unlinked; what is the user's stays (a material's folder that is a link included). One that cannot
    // be read says nothing about the links: nothing is deleted.
    QFETCH(QByteArray, working);
    QFETCH(bool, deleted);
    StoreFixture f;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    f.storage.SaveAttachments();
    QVERIFY(QFileInfo::exists(f.storedFile(QStringLiteral("申请登记书/探矿权申请登记书.pdf"))));
    // A material folder that is a link to a folder elsewhere: the user's, left as it is.
    const QString outside = f.folder.file(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/keep.pdf"), "someone's"));
    QVERIFY(QFile::link(outside, f.storedFile(QStringLiteral("区块范围图"))));
    const auto outsideBefore = treeHashes(outside);
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), QString());
    if (working == "-")
        QVERIFY(QFile::remove(f.working()));
    else if (!working.isEmpty())
        QVERIFY(writeFile(f.working(), working.trimmed()));
    const auto before = treeHashes(f.state.AnnexFolder);
    f.prompter.asked.clear();
    f.submission.written.clear();
    f.state.DocPath[KindNew].clear();

    f.storage.SaveAttachments();
    QCOMPARE(f.prompter.asked.size(), 1);
    if (deleted) {
        QCOMPARE(f.prompter.lastText(), u"因尚未链接任何申报材料附件文件,已删除存储目录【"_s + f.state.AnnexFolder
                                                + u"】中原先保存的申报资料..."_s);
        QCOMPARE(QDir(f.state.AnnexFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("区块范围图")});
        QCOMPARE(QFileInfo(f.storedFile(QStringLiteral("区块范围图"))).symLinkTarget(), outside);
    } else {
        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral("无法读取申报材料清单文件【") + f.working() + QStringLiteral("】,没有保存任何内容..."));
        QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Critical);
        QCOMPARE(treeHashes(f.state.AnnexFolder), before);
    }
    QCOMPARE(treeHashes(outside), outsideBefore);
    QVERIFY(f.submission.written.isEmpty());
    QVERIFY(f.state.DocPath[KindNew].isEmpty());
}

void TestStorage::nothingLinkedOverTheBoundSubmission_data()
{
    QTest::addColumn<QString>("bound");  // the file the application is bound to: "stored", "elsewhere", ""
    QTest::addColumn<bool>("unsaved");   // the application counts as changed after the store
    QTest::newRow("bound to the stored text file") << u"stored"_s << true;
    QTest::newRow("bound to a file elsewhere") << u"elsewhere"_s << false;
    QTest::newRow("bound to no file") << QString() << false;
}

void TestStorage::nothingLinkedOverTheBoundSubmission()
{
    // A store with nothing linked removes the stored submission, and says so: an application bound to
    // its text file is then bound to a file that is gone, and counts as changed as after an edit, so
    // that closing it asks to save it. Without a stored submission the message says nothing was saved.
    QFETCH(QString, bound);
    QFETCH(bool, unsaved);
    StoreFixture f;
    f.link(u"XL01"_s, u"1"_s, f.document(u"s.pdf"_s, 10));
    f.storage.SaveAttachments();
    const QString text = f.storedFile(u"探矿权新立申请登记书.txt"_s);
    QCOMPARE(f.state.DocPath[KindNew], text);
    const QString elsewhere = f.folder.file(u"别处/申请.txt"_s);
    QVERIFY(writeFile(elsewhere, "[勘查项目申请]"));
    f.state.DocPath[KindNew] = bound == u"stored"_s ? text : bound.isEmpty() ? QString() : elsewhere;
    const QString boundTo = f.state.DocPath[KindNew];
    f.link(u"XL01"_s, u"1"_s, QString());
    f.state.DocChanged[KindNew] = false;
    f.hookCalls.clear();
    f.prompter.asked.clear();

    f.storage.SaveAttachments();
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.lastText(), u"因尚未链接任何申报材料附件文件,已删除存储目录【"_s + f.state.AnnexFolder
                                            + u"】中原先保存的申报资料..."_s);
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Exclamation);
    QVERIFY(!QFileInfo::exists(text));
    QCOMPARE(f.state.DocPath[KindNew], boundTo);
    QCOMPARE(f.state.DocChanged[KindNew], unsaved);
    const QStringList unsavedLook{u"SAVE on"_s, u"SAVETXT enabled"_s, u"SAVEXML enabled"_s};
    QCOMPARE(f.hookCalls, unsaved ? unsavedLook : QStringList());

    // Nothing stored there now: nothing was saved, and nothing more changes.
    f.hookCalls.clear();
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.lastText(), u"尚未链接任何申报材料附件文件,没有保存任何内容..."_s);
    QCOMPARE(f.state.DocChanged[KindNew], unsaved);
    QCOMPARE(f.hookCalls, QStringList());
}

void TestStorage::uncreatableFolder_data()
{
    QTest::addColumn<QString>("inTheWay");  // "folder": the storage folder's name; "annex": 申报附件's
    QTest::addColumn<bool>("readOnlyDisk");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file under the storage folder's name") << u"folder"_s << false << u"路径中有一项不是文件夹"_s;
    QTest::newRow("a file under the name 申报附件") << u"annex"_s << false << u"路径中有一项不是文件夹"_s;
    QTest::newRow("申报附件 to be made on a read-only disk") << QString() << true << u"只读文件系统"_s;
}

// The storage folder or the folder that holds it cannot be made: the message names the folder and
// gives the reason, and nothing is written.
void TestStorage::uncreatableFolder()
{
    QFETCH(QString, inTheWay);
    QFETCH(bool, readOnlyDisk);
    QFETCH(QString, reason);
    StoreFixture f;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    std::optional<MountedDisk> disk;
    if (readOnlyDisk) {
        disk.emplace(1 << 20);
        QVERIFY(disk->makeReadOnly());
        f.state.AnnexFolder = disk->path() + u"/申报附件/新立(某项目)"_s;
    }
    if (inTheWay == u"folder"_s)
        QVERIFY(writeFile(f.state.AnnexFolder, "a file in the way"));
    if (inTheWay == u"annex"_s)
        QVERIFY(writeFile(QFileInfo(f.state.AnnexFolder).path(), "a file in the way"));
    f.storage.SaveAttachments();
    QCOMPARE(f.prompter.lastText(), u"无法创建存储目录【"_s + f.state.AnnexFolder + u"】,保存失败...\r\n原因："_s + reason);
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Critical);
    QVERIFY(f.submission.written.isEmpty());
}

void TestStorage::longProjectName_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    // 新立( and ) take 8 bytes of the 255 that one name may have; a CJK character takes 3.
    QTest::newRow("82 characters") << 82 << true;
    QTest::newRow("83 characters") << 83 << false;
    QTest::newRow("420 characters") << 420 << false;
}

void TestStorage::longProjectName()
{
    // The storage folder is named after the project: a name the file system cannot take is refused
    // before anything is written, with a message that names the field to shorten, not the path.
    QFETCH(int, length);
    QFETCH(bool, fits);
    StoreFixture f;
    const QString project(length, QChar(0x957F));
    applyAnnexContext(f.state, makeAnnexContext(f.folder.path(), KindNew, project, QStringLiteral("某公司"),
                                                QDate(2026, 12, 14)));
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    const QString working = f.working();
    const QByteArray workingBefore = readFile(working);
    f.storage.SaveAttachments();
    QCOMPARE(f.prompter.asked.size(), 1);
    if (fits) {
        QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!")), qPrintable(f.prompter.lastText()));
        QVERIFY(QFileInfo(f.storedFile(QStringLiteral("材料清单.txt"))).isFile());
        return;
    }
    QCOMPARE(f.prompter.lastText(),
             QStringLiteral("项目名称过长,存储目录名称超出文件系统允许的长度,请缩短【项目名称】后重新保存..."));
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Critical);
    QVERIFY(!QFileInfo::exists(f.folder.file(QStringLiteral("申报附件"))));
    QVERIFY(f.submission.written.isEmpty());
    QCOMPARE(readFile(working), workingBefore);
}

void TestStorage::textFileFails()
{
    StoreFixture f;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    f.submission.writes = false;
    f.state.DocChanged[KindNew] = true;
    f.storage.SaveAttachments();
    QCOMPARE(f.prompter.lastText(), QStringLiteral("附件保存成功!报盘文件失败,无法形成完整的电子申报资料..."));
    QVERIFY(QFileInfo::exists(f.storedFile(QStringLiteral("VLMRN.xck"))));
    QVERIFY(f.state.DocPath[KindNew].isEmpty());
    QVERIFY(f.state.DocChanged[KindNew]);
    QVERIFY(f.hookCalls.isEmpty());

    // A refused quick check stops everything before anything is written.
    StoreFixture g;
    g.link(QStringLiteral("XL01"), QStringLiteral("1"), g.document(QStringLiteral("s.pdf"), 10));
    g.submission.inputOk = false;
    g.storage.SaveAttachments();
    QVERIFY(!QFileInfo::exists(g.state.AnnexFolder));
    QVERIFY(g.prompter.asked.isEmpty());
}

void TestStorage::messages_data()
{
    QTest::addColumn<qint64>("kb");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("start");
    QTest::newRow("at the limit") << qint64(1024) << QString() << "提示" << "保存成功!  所有附件文件大小为:1M\r\n";
    QTest::newRow("above the limit") << qint64(1025) << QString() << "警告"
                                     << "保存成功!\r\n所有附件文件大小为:2M，超过最大限定（1M）,请减少文件大小,建议处理方法:\r\n"
                                        "  1、对于JPG文件：降低图片精度或大小\r\n";
    QTest::newRow("faults of the form") << qint64(1) << "错误" << "提示"
                                        << "保存成功!\r\n但申请表单内容有错误，请执行【检查】并按照提示进行修改...";
}

void TestStorage::messages()
{
    QFETCH(qint64, kb);
    QFETCH(QString, report);
    QFETCH(QString, caption);
    QFETCH(QString, start);
    StoreFixture f;
    f.state.AnnexLimitMB = 1;
    f.submission.errorReport = report;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), kb * 1024));
    f.storage.SaveAttachments();
    QCOMPARE(f.prompter.asked.size(), 1);
    QVERIFY2(f.prompter.lastText().startsWith(start), qPrintable(f.prompter.lastText()));
    QCOMPARE(f.prompter.asked.last().caption, caption);
    QCOMPARE(f.state.LastErrorReport, report);
    QCOMPARE(f.state.DocPath[KindNew], f.storedFile(QStringLiteral("探矿权新立申请登记书.txt")));
    if (caption == QStringLiteral("提示") && report.isEmpty())
        QVERIFY(f.prompter.lastText().endsWith(QStringLiteral("】目录(不含)下所有目录和文件刻录成光盘做为电子申报资料上报...\r\n"
                                                              " 【注意】请不要手动对该目录下文件名和后缀名做任何修改！")));
}

void TestStorage::materialListFile()
{
    StoreFixture f;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    f.link(QStringLiteral("XL05"), QStringLiteral("1"), f.document(QStringLiteral("a.doc"), 10));
    f.link(QStringLiteral("XL05"), QStringLiteral("2"), f.document(QStringLiteral("b"), 10));  // no extension
    f.storage.SaveAttachments();
    const QByteArray list = readFile(f.storedFile(QStringLiteral("材料清单.txt")));
    QCOMPARE(list, core::toGbk(QStringLiteral("上报材料清单：\r\n1、探矿权申请登记书.pdf\r\n2、勘查实施方案及附件.doc\r\n"
                                              "3、勘查实施方案评审意见书\r\n")));
    const QByteArray decoded = runTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GBK"),
                                                                  QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                       nullptr, list);
    if (!decoded.isNull())
        QVERIFY(QString::fromUtf8(decoded).contains(QStringLiteral("2、勘查实施方案及附件.doc")));
}

void TestStorage::missingStoredDocument()
{
    StoreFixture f;
    f.link(QStringLiteral("XL05"), QStringLiteral("1"), f.document(QStringLiteral("a.doc"), 10));
    f.link(QStringLiteral("XL05"), QStringLiteral("2"), f.document(QStringLiteral("b.pdf"), 10));
    f.storage.SaveAttachments();
    const QString xck = f.storedFile(QStringLiteral("VLMRN.xck"));
    const QByteArray storedBefore = readFile(xck);
    QVERIFY(QFile::remove(f.storedFile(QStringLiteral("勘查实施方案/勘查实施方案评审意见书.pdf"))));
    DeleteKindManifest(f.state, KindNew);
    f.prompter.asked.clear();

    QVERIFY(f.stored.takeStoredManifest(KindNew, xck));
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.lastText(), QStringLiteral("附件：勘查实施方案评审意见书.pdf 不存在。请重新选择！"));
    QCOMPARE(f.prompter.asked.last().buttons, core::MsgButtons::Ok);
    QVector<MaterialInfo> materials;
    f.manifest.readMaterials(materials);
    QCOMPARE(materials.at(4).linked, QStringLiteral("1"));
    QCOMPARE(readFile(xck), storedBefore);  // the stored manifest is only read
}

void TestStorage::takeOverFails()
{
    // The working manifest cannot be written (a folder stands in its place): nothing is taken over.
    StoreFixture f;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    f.storage.SaveAttachments();
    DeleteKindManifest(f.state, KindNew);
    QVERIFY(QDir().mkpath(f.working()));
    f.state.AnnexFolder = QStringLiteral("before");
    f.prompter.asked.clear();
    QVERIFY(!f.stored.takeStoredManifest(KindNew, f.folder.file(QStringLiteral("申报附件/新立(某项目)/VLMRN.xck"))));
    QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("无法写入申报材料清单【")));
    QCOMPARE(f.state.AnnexFolder, QStringLiteral("before"));
    QVERIFY(f.state.AnnexSourceFolder[KindNew].isEmpty());
}

QTEST_GUILESS_MAIN(TestStorage)

void TestStorage::leftoversBesideAreToldWithTheStore_data()
{
    QTest::addColumn<bool>("setAsideNow");  // the store's own putting right sets an old folder aside too
    QTest::addColumn<bool>("linked");       // false: the store links nothing, and says so first
    QTest::newRow("standing") << false << true;
    QTest::newRow("set aside now beside those standing") << true << true;
    QTest::newRow("standing, nothing linked") << false << false;
}

void TestStorage::leftoversBesideAreToldWithTheStore()
{
    // What an earlier putting right set aside beside the storage folder ("<name>.未整理N", and
    // "存储目录.未整理N" where the name record was not valid) is named with every store of that folder
    // while it is there, each once, and left as it is; another folder's is not.
    QFETCH(bool, setAsideNow);
    QFETCH(bool, linked);
    StoreFixture f;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!")), qPrintable(f.prompter.lastText()));
    const QString folder = f.state.AnnexFolder;
    const QString parent = QFileInfo(folder).path();
    QVERIFY(writeFile(folder + u".未整理1/我的资料.txt"_s, "mine"));
    QVERIFY(writeFile(parent + u"/存储目录.未整理3"_s, "a record set aside"));
    QVERIFY(writeFile(parent + u"/变更(其他项目).未整理1/a.txt"_s, "another folder's"));
    QStringList named{folder + u".未整理1"_s, parent + u"/存储目录.未整理3"_s};
    if (setAsideNow) {
        // An old folder beside it with no record of what its store knew: not the store's to remove.
        const core::FolderPlaces places = core::folderPlacesFor(folder);
        QVERIFY(writeFile(places.old + u"/我的资料.txt"_s, "mine too"));
        QVERIFY(writeFile(places.record, places.name.toUtf8()));
        named.prepend(folder + u".未整理2"_s);
    }
    if (!linked)
        f.link(QStringLiteral("XL01"), QStringLiteral("1"), QString());
    f.prompter.asked.clear();

    f.storage.SaveAttachments();
    const QString told = u"整理存储目录时以下文件或目录无法确认,已改名保留,请查看后自行处理：\r\n"_s + named.join(u"\r\n"_s);
    if (linked) {
        QCOMPARE(f.prompter.asked.size(), 1);
        QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!")), qPrintable(f.prompter.lastText()));
        QVERIFY2(f.prompter.lastText().endsWith(u"\r\n"_s + told), qPrintable(f.prompter.lastText()));
    } else {
        QCOMPARE(f.prompter.asked.size(), 2);
        QCOMPARE(f.prompter.asked[0].text, u"因尚未链接任何申报材料附件文件,已删除存储目录【"_s + folder
                                                     + u"】中原先保存的申报资料..."_s);
        QCOMPARE(f.prompter.asked[1].text, told);
        QCOMPARE(f.prompter.asked[1].icon, core::MsgIcon::Exclamation);
    }
    QCOMPARE(readFile(folder + u".未整理1/我的资料.txt"_s), QByteArray("mine"));
    QCOMPARE(readFile(parent + u"/存储目录.未整理3"_s), QByteArray("a record set aside"));
}

#include "tst_storage.moc"
