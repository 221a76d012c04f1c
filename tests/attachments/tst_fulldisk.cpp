// A full disk during the attachment saves: an edit of the working manifest through the manager (also
// on a read-only disk or folder), and a store into the storage folder. Every file keeps its previous
// bytes or gets its complete new ones, and a file that could not be written is reported, with why.
#include "AttachmentFixture.h"
#include "FileSizeLimit.h"
#include "MountedDisk.h"
#include "PermissionsApply.h"
#include "attachments/AttachmentPaths.h"
#include "attachments/StoredSubmission.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"
#include "core/FileOperationHooks.h"

#include <QtTest>

#include <optional>

using namespace testing;
using namespace attachments;
using namespace Qt::StringLiterals;

namespace {

// Writes the text file as the program does, through the atomic write; `form` stands for the form's content.
class AtomicSubmission : public WritingSubmission {
public:
    QByteArray form = "1";
    bool SaveSubmissionFile(int kind, const QString& path) override
    {
        written << path;
        return core::writeFileAtomically(path, "[勘查项目申请]\r\nkind=" + QByteArray::number(kind) + "\r\nform=" + form
                                                   + "\r\n");
    }
};

struct DiskFixture : AttachmentFixture {
    AtomicSubmission submission;
    StorageFolder storage{state, prompter, submission, manifest, AttachmentHooks()};
    AttachmentManager manager{state, prompter, manifest, storage};

    void link(const QString& key, const QString& path)
    {
        manifest.EnsureManifest();
        manifest.saveWjlbUrl(key, QStringLiteral("1"), path);
        manifest.UpdateLinkedCount(key);
    }
    bool reported() const
    {
        for (const AskedMessage& m : prompter.asked)
            if (m.icon == core::MsgIcon::Critical || m.icon == core::MsgIcon::Exclamation)
                if (!m.text.startsWith(QStringLiteral("保存成功!")))
                    return true;
        return false;
    }
};

}  // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    void manifestEdit_data();
    void manifestEdit();
    void store_data();
    void store();
    void copyFailureSaysWhy_data();
    void copyFailureSaysWhy();
    void stickFillsDuringTheCopies_data();
    void stickFillsDuringTheCopies();
};

void TestFullDisk::manifestEdit_data()
{
    // A limit on the size of a file stands for a disk with that much room left; the full and the
    // read-only disk are small disks of their own.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("reason");
    for (const char* edit : {"清除附件", "链接文件"}) {
        for (const int room : {0, 100, 4096, 9000})
            QTest::addRow("%s, room for %d bytes", edit, room)
                << QString::fromUtf8(edit) << u"limit"_s << room << u"文件太大"_s;
        QTest::addRow("%s, full disk", edit) << QString::fromUtf8(edit) << u"full disk"_s << 0 << u"磁盘空间不足"_s;
        QTest::addRow("%s, read-only disk", edit)
            << QString::fromUtf8(edit) << u"read-only disk"_s << 0 << u"只读文件系统"_s;
        QTest::addRow("%s, folder without write permission", edit)
            << QString::fromUtf8(edit) << u"read-only folder"_s << 0 << u"没有访问权限"_s;
    }
}

void TestFullDisk::manifestEdit()
{
    // The working manifest keeps its bytes, and the message says why it could not be saved.
    QFETCH(QString, edit);
    QFETCH(QString, trouble);
    QFETCH(int, room);
    QFETCH(QString, reason);
    DiskFixture f;
    std::optional<MountedDisk> disk;
    if (trouble.endsWith(u"disk"_s)) {
        // The program folder, with the working manifest, on the small disk.
        disk.emplace(256 * 1024);
        QVERIFY(disk->active());
        const QString program = disk->path() + u"/程序"_s;
        QVERIFY(QDir().mkpath(program + u"/xmlmb"_s));
        const QString templ = u"xmlmb/"_s + f.state.KindKey[f.state.CurrentKind] + u".xml"_s;
        QVERIFY(QFile::copy(f.state.programPath(templ), program + u'/' + templ));
        f.state.programFolder = program;
    }
    f.link(QStringLiteral("XL01"), f.document(QStringLiteral("s.pdf"), 10));
    const QByteArray before = readFile(f.working());
    QVERIFY(before.size() > room);
    f.manager.load();
    f.manager.selectMaterial(0);
    f.manager.clickEntry(0, 0);
    f.prompter.asked.clear();
    f.prompter.fileAnswers.enqueue(f.document(QStringLiteral("other.pdf"), 20));
    if (trouble == u"full disk"_s)
        QVERIFY(disk->fill());
    if (trouble == u"read-only disk"_s)
        QVERIFY(disk->makeReadOnly());
    const QString folder = QFileInfo(f.working()).path();
    const QFileDevice::Permissions open = QFile::permissions(folder);
    if (trouble == u"read-only folder"_s)
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        std::optional<FileSizeLimit> limit;
        if (trouble == u"limit"_s) {
            limit.emplace(rlim_t(room));
            QVERIFY(limit->active());
        }
        PermissionsApply permissions;  // also when the test runs as root
        QVERIFY(permissions.active());
        if (edit == QLatin1String("清除附件"))
            f.manager.clearLink();  // answered Yes
        else
            f.manager.clickEntry(0, 4);
    }
    if (trouble == u"read-only folder"_s)
        QVERIFY(QFile::setPermissions(folder, open));
    QCOMPARE(readFile(f.working()), before);
    QVERIFY(!f.prompter.asked.isEmpty());
    QCOMPARE(f.prompter.lastText(),
             u"无法保存申报材料清单文件【"_s + f.working() + u"】,本次修改未能保存...\r\n申报材料清单："_s + reason);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(f.working()).fileName()});
}

void TestFullDisk::store_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("newDocument");  // size of the document linked since the last store
    // The documents of the earlier store fit; the text (about 40 bytes), the list (about 100) and the
    // stored manifest (about 10,000) each fail in some row.
    QTest::newRow("room for 16 bytes") << 16 << 8;
    QTest::newRow("room for 64 bytes") << 64 << 8;
    QTest::newRow("room for 2000 bytes, a new document of 3000") << 2000 << 3000;
    QTest::newRow("room for 4096 bytes") << 4096 << 8;
}

void TestFullDisk::store()
{
    QFETCH(int, room);
    QFETCH(int, newDocument);
    DiskFixture f;
    f.link(QStringLiteral("XL01"), f.document(QStringLiteral("s.pdf"), 10, 's'));
    f.link(QStringLiteral("XL03"), f.document(QStringLiteral("q.pdf"), 12, 'q'));
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    const auto before = treeHashes(f.state.AnnexFolder);

    f.submission.form = "2";
    f.link(QStringLiteral("XL07"), f.document(QStringLiteral("a.doc"), newDocument, 'a'));
    f.prompter.asked.clear();
    {
        FileSizeLimit limit{rlim_t(room)};
        QVERIFY(limit.active());
        f.storage.SaveAttachments();
    }
    const auto cramped = treeHashes(f.state.AnnexFolder);
    const bool reported = f.reported();

    // The same store with room: what each file holds when written whole.
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    const auto whole = treeHashes(f.state.AnnexFolder);

    for (auto it = cramped.cbegin(); it != cramped.cend(); ++it)
        QVERIFY2(it.value() == before.value(it.key()) || it.value() == whole.value(it.key()), qPrintable(it.key()));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(cramped.contains(it.key()), qPrintable(it.key()));
    QVERIFY(cramped != whole);
    QVERIFY(reported);
}

void TestFullDisk::copyFailureSaysWhy_data()
{
    // A document whose source reads fine but whose copy finds no room: it is listed with the reason,
    // apart from documents that cannot be read, and the user is not asked to choose it again.
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<QString>("heading");
    QTest::newRow("a new document") << false << u"以下附件文件无法复制到存储目录,未能保存："_qs;
    QTest::newRow("a document stored before") << true << u"以下附件文件无法复制到存储目录,存储目录中保留的是上次保存的文件："_qs;
}

void TestFullDisk::copyFailureSaysWhy()
{
    QFETCH(bool, storedBefore);
    QFETCH(QString, heading);
    DiskFixture f;
    f.link(QStringLiteral("XL01"), f.document(QStringLiteral("s.pdf"), 10, 's'));
    if (storedBefore) {
        f.link(QStringLiteral("XL03"), f.document(QStringLiteral("q.pdf"), 12, 'q'));
        f.storage.SaveAttachments();
        QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    }
    // Larger than any other file of the store, so that only its copy finds no room.
    f.link(QStringLiteral("XL03"), f.document(QStringLiteral("big.pdf"), 60000, 'b'));
    f.prompter.asked.clear();
    {
        FileSizeLimit limit{rlim_t(40000)};
        QVERIFY(limit.active());
        f.storage.SaveAttachments();
    }
    const QString text = f.prompter.lastText();
    const qsizetype at = text.indexOf(heading);
    QVERIFY2(at >= 0, qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("无法读取")), qPrintable(text));
    // The line under the heading names the document and, after "：", why.
    const QString line = text.mid(at + heading.size() + 2).section(QStringLiteral("\r\n"), 0, 0);
    const qsizetype colon = line.lastIndexOf(QStringLiteral("："));
    QVERIFY2(colon > 0 && colon + 1 < line.size(), qPrintable(line));
}

void TestFullDisk::stickFillsDuringTheCopies_data()
{
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<bool>("openedElsewhere");  // the new documents are those of a stored submission
                                                // opened from another folder
    QTest::newRow("hard links") << true << false;
    QTest::newRow("no hard links (a FAT or exFAT stick)") << false << false;
    QTest::newRow("opened from another folder, hard links") << true << true;
    QTest::newRow("opened from another folder, no hard links") << false << true;
}

// The storage folder on a stick that fills while every document is replaced: each document whose new
// copy finds no room keeps its earlier stored copy and its claim, and the message says so, wherever the
// submission was opened from; the next store with room replaces them.
void TestFullDisk::stickFillsDuringTheCopies()
{
    QFETCH(bool, hardLinks);
    QFETCH(bool, openedElsewhere);
    DiskFixture f;
    // Where the next store is to find room, the stick is larger, its extra room taken until then.
    MountedDisk stick(openedElsewhere ? (1536 << 10) : (512 << 10));
    QVERIFY(stick.active());
    const QString ballast = stick.path() + QStringLiteral("/ballast");
    if (openedElsewhere)
        QVERIFY(writeFile(ballast, QByteArray(1024 << 10, 'x')));
    const QString folder = stick.path() + QStringLiteral("/新立(某项目)");
    f.state.AnnexFolder = folder;
    const QStringList keys{QStringLiteral("XL01"), QStringLiteral("XL03"), QStringLiteral("XL07")};
    for (qsizetype i = 0; i < keys.size(); ++i)
        f.link(keys[i], f.document(QStringLiteral("old%1.pdf").arg(i), 100 << 10, char('a' + i)));
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    const QMap<QString, QByteArray> before = treeHashes(f.state.AnnexFolder);

    QStringList news;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        news << f.document(QStringLiteral("new%1.pdf").arg(i), 150 << 10, char('A' + i));
        f.link(keys[i], news.last());
    }
    if (openedElsewhere) {
        // Stored elsewhere, and opened from there (the working manifest goes with the form first).
        f.state.AnnexFolder = f.folder.file(QStringLiteral("光盘/新立(某项目)"));
        f.storage.SaveAttachments();
        QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
        DeleteKindManifest(f.state, KindNew);
        StoredSubmission opener(f.state, f.prompter, f.manifest);
        QVERIFY(opener.takeStoredManifest(KindNew, f.state.AnnexFolder + QStringLiteral("/VLMRN.xck")));
        QCOMPARE(f.state.AnnexSourceFolder[KindNew], f.folder.file(QStringLiteral("光盘/新立(某项目)")));
        f.state.AnnexFolder = folder;  // (the annex command computes it from the project)
    }
    f.prompter.asked.clear();
    core::refuseHardLinks(!hardLinks);
    f.storage.SaveAttachments();
    core::refuseHardLinks(false);
    const QString text = f.prompter.lastText();
    QVERIFY2(text.contains(QStringLiteral("以下附件文件无法复制到存储目录,存储目录中保留的是上次保存的文件：")), qPrintable(text));
    // Every document is in the folder: the new copy where it fitted, else the earlier one, as claimed.
    XmlDocument stored;
    QVERIFY(LoadManifest(stored, f.state.AnnexFolder + QStringLiteral("/VLMRN.xck")));
    int claimed = 0;
    int kept = 0;
    for (XmlNode* m : MaterialsOf(stored))
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            if (!IsStoredLink(url))
                continue;
            ++claimed;
            const QString relative = ChildText(*m, QStringLiteral("fjmc")) + QLatin1Char('/') + StoredNameOf(url);
            const QByteArray bytes = readFile(f.state.AnnexFolder + QLatin1Char('/') + relative);
            QVERIFY2(bytes.size() == (100 << 10) || bytes.size() == (150 << 10), qPrintable(relative));
            if (bytes.size() == (100 << 10)) {
                ++kept;
                QVERIFY2(treeHashes(f.state.AnnexFolder).value(relative) == before.value(relative), qPrintable(relative));
            }
        }
    QCOMPARE(claimed, int(keys.size()));
    QVERIFY(kept > 0);
    if (!openedElsewhere)
        return;

    // The next store with room replaces them.
    core::waitForFolderRemovals();
    QVERIFY(QFile::remove(ballast));
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    QVERIFY(LoadManifest(stored, f.state.AnnexFolder + QStringLiteral("/VLMRN.xck")));
    QList<QByteArray> bytes;
    for (XmlNode* m : MaterialsOf(stored))
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            if (IsStoredLink(url))
                bytes << sha256(f.state.AnnexFolder + QLatin1Char('/') + ChildText(*m, QStringLiteral("fjmc"))
                                + QLatin1Char('/') + StoredNameOf(url));
        }
    QList<QByteArray> expected;
    for (const QString& path : std::as_const(news))
        expected << sha256(path);
    QCOMPARE(bytes, expected);
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
