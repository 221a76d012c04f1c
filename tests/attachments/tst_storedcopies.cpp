// Stored copies that a store cannot replace: a linked document that has gone, or whose copy fails on a
// full disk, keeps the copy an earlier store left, claimed and listed; a stored document the user
// changed since is kept under a free name beside the new one, and named; entries of 其他材料 deleted in a
// reopened submission leave the folder holding exactly what its list names, each document with its
// own bytes; and a store that left something out or could not write a file says so, never success.
#include "BoundedChild.h"
#include "StoreFixture.h"
#include "attachments/AttachmentManager.h"
#include "attachments/StoreRecord.h"
#include "core/Codec.h"
#include "core/FileOperationHooks.h"

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace testing;
using namespace attachments;

namespace {

// Writes of this process past `bytes` fail with EFBIG, as on a full disk, for the scope's life.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

const QString kLicence = QStringLiteral("申请登记书/探矿权申请登记书");

QString listText(const QStringList& names)
{
    QString text = QStringLiteral("上报材料清单：\r\n");
    for (int i = 0; i < names.size(); ++i)
        text += QString::number(i + 1) + QStringLiteral("、") + names[i] + QStringLiteral("\r\n");
    return text;
}

// The names of the files of a folder, hidden ones included, sorted.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The 其他材料 entries as the dialog shows them: number, title, size.
QStringList otherEntries(AttachmentManager& manager)
{
    manager.selectMaterial(15);
    QStringList out;
    for (const EntryRow& row : manager.entries)
        out << row.cells[0] + QLatin1Char(' ') + row.cells[2] + QLatin1Char(' ') + row.cells[5];
    return out;
}

}  // namespace

class TestStoredCopies : public QObject {
    Q_OBJECT

private slots:
    void earlierCopyStays_data();
    void earlierCopyStays();
    void editedCopyIsKept_data();
    void editedCopyIsKept();
    void editedCopyOfADeletedEntry_data();
    void editedCopyOfADeletedEntry();
    void editedWhileStoring_data();
    void editedWhileStoring();
    void failedCopyKeepsNoOtherEntrysCopy();
    void unwrittenRecordsTakeNoCopyForAnEdit();
    void deleteInReopenedOtherMaterial_data();
    void deleteInReopenedOtherMaterial();
    void goneSourceAfterRenumberOrRename_data();
    void goneSourceAfterRenumberOrRename();
    void incompleteStore_data();
    void incompleteStore();
    void aSourceThatIsNoPlainFile_data();
    void aSourceThatIsNoPlainFile();
};

void TestStoredCopies::earlierCopyStays_data()
{
    QTest::addColumn<QString>("change");  // what happens to the linked document before the next store
    QTest::newRow("source removed") << "removed";
    QTest::newRow("copy fails on a full disk") << "full";
    QTest::newRow("copy of another extension fails on a full disk") << "full PDF";
}

void TestStoredCopies::earlierCopyStays()
{
    QFETCH(QString, change);
    StoreFixture f;
    const QByteArray earlier(300 * 1024, 'a');
    const QString source = f.document(QStringLiteral("登记书.doc"), earlier.size(), 'a');
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), source);
    f.link(QStringLiteral("XL05"), QStringLiteral("1"), f.document(QStringLiteral("方案.doc"), 10));
    f.storage.SaveAttachments();
    const QString stored = f.storedFile(kLicence + QStringLiteral(".doc"));
    QCOMPARE(readFile(stored), earlier);
    f.prompter.asked.clear();

    QString linked = source;
    if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(source));
        f.storage.SaveAttachments();
    } else {
        linked = f.document(change.endsWith(QLatin1String("PDF")) ? QStringLiteral("新.PDF") : QStringLiteral("新.doc"),
                            earlier.size(), 'n');
        f.link(QStringLiteral("XL01"), QStringLiteral("1"), linked);
        const FileSizeLimit fullDisk(100 * 1024);  // the text file, the list and the manifests still fit
        f.storage.SaveAttachments();
    }

    // The earlier copy stays, byte for byte, and is claimed and listed; nothing of another extension.
    QCOMPARE(readFile(stored), earlier);
    QCOMPARE(filesIn(f.storedFile(QStringLiteral("申请登记书"))), QStringList{QStringLiteral("探矿权申请登记书.doc")});
    QCOMPARE(StoreFixture::claims(f.storedFile(QStringLiteral("VLMRN.xck"))),
             (QStringList{"申请登记书/Local:\\\\探矿权申请登记书.doc", "勘查实施方案/Local:\\\\勘查实施方案及附件.doc"}));
    QCOMPARE(core::fromGbk(readFile(f.storedFile(QStringLiteral("材料清单.txt")))),
             listText({QStringLiteral("探矿权申请登记书.doc"), QStringLiteral("勘查实施方案及附件.doc")}));
    // The user is told which entry was not stored anew; no success is claimed.
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.asked.first().caption, QStringLiteral("警告"));
    // A copy that found no room is named with its reason, apart from a source that cannot be read.
    const bool full = QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("full disk"));
    const QString heading = full ? QStringLiteral("以下附件文件无法复制到存储目录,存储目录中保留的是上次保存的文件：\r\n")
                                 : QStringLiteral("存储目录中保留的是上次保存的文件,请重新选择：\r\n");
    QVERIFY2(f.prompter.lastText().contains(heading + kLicence + QStringLiteral("（探矿权申请登记书.doc）")),
             qPrintable(f.prompter.lastText()));
    QVERIFY(!f.prompter.lastText().startsWith(QStringLiteral("保存成功")));
    // The working manifest keeps its link.
    MaterialInfo material;
    f.manifest.readMaterial(QStringLiteral("XL01"), material);
    QCOMPARE(material.entries.first().url, linked);

    // Once the document can be stored again, it replaces the earlier copy (and one of another
    // extension goes only then).
    if (change == QLatin1String("removed"))
        QVERIFY(writeFile(source, "back again"));
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    const QString name = QStringLiteral("探矿权申请登记书.") + QFileInfo(linked).suffix();
    QCOMPARE(filesIn(f.storedFile(QStringLiteral("申请登记书"))), QStringList{name});
    QCOMPARE(readFile(f.storedFile(QStringLiteral("申请登记书/")) + name), readFile(linked));
}

void TestStoredCopies::editedCopyIsKept_data()
{
    QTest::addColumn<QString>("edit");     // "size": other bytes of another size, the time as it was;
                                           // "time": other bytes of the same size, a later time
    QTest::addColumn<QString>("relink");   // the entry's link before the store: "" as it was, "cleared",
                                           // or "PDF", a document of another extension
    QTest::addColumn<bool>("userHas2");    // a file of the user's holds the name an earlier version kept an edit under
    QTest::addColumn<bool>("recorded");    // the record has the copy's size and time (else one of an
                                           // earlier store, the copy's path alone)
    QTest::addColumn<QString>("keptAs");   // the name the edit is kept under, beside the folder; "" where it
                                           // is replaced
    QTest::addColumn<QString>("title");    // "": the licence; else an 其他材料 entry the user so named
    QTest::newRow("another size") << "size" << "" << false << true << "探矿权申请登记书.doc" << "";
    QTest::newRow("same size, another time") << "time" << "" << false << true << "探矿权申请登记书.doc" << "";
    QTest::newRow("the link cleared") << "size" << "cleared" << false << true << "探矿权申请登记书.doc" << "";
    QTest::newRow("linked to a document of another extension")
        << "time" << "PDF" << false << true << "探矿权申请登记书.doc" << "";
    QTest::newRow("a file of the user's under the name an earlier version kept an edit under")
        << "size" << "" << true << true << "探矿权申请登记书.doc" << "";
    QTest::newRow("a record without size and time: kept, not as an edit")
        << "size" << "" << false << false << "探矿权申请登记书.doc" << "";
    // (83 characters of 3 bytes and ".doc": 253 bytes, a name "(2)" would make too long for the disk.)
    const QString longTitle(83, QChar(0x6D4B));
    QTest::newRow("a long name, kept as it is") << "size" << "" << false << true << longTitle + QStringLiteral(".doc") << longTitle;
}

// A stored document the user wrote other bytes over in the storage folder: the store that would
// replace or remove it keeps it out of the folder, in the folder beside it, says so, and goes on.
void TestStoredCopies::editedCopyIsKept()
{
    QFETCH(QString, edit);
    QFETCH(QString, relink);
    QFETCH(bool, userHas2);
    QFETCH(bool, recorded);
    QFETCH(QString, keptAs);
    QFETCH(QString, title);
    StoreFixture f;
    const QString key = title.isEmpty() ? QStringLiteral("XL01") : QStringLiteral("XL16");
    const QString sub = title.isEmpty() ? QStringLiteral("申请登记书/") : QStringLiteral("其他材料/");
    const QString base = title.isEmpty() ? QStringLiteral("探矿权申请登记书") : title;
    if (!title.isEmpty()) {
        f.manifest.EnsureManifest();
        f.manifest.addWjlb(key, QStringLiteral("1"), title, title);
    }
    const QString source = f.document(QStringLiteral("登记书.doc"), 3000, 's');
    f.link(key, QStringLiteral("1"), source);
    f.link(QStringLiteral("XL05"), QStringLiteral("1"), f.document(QStringLiteral("方案.doc"), 10));
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    const QString stored = f.storedFile(sub + base + QStringLiteral(".doc"));
    QCOMPARE(readFile(stored), readFile(source));

    // The user's edit, in place.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(stored).constData(), &before), 0);
    const QByteArray edited(edit == QLatin1String("size") ? 2000 : 3000, 'u');
    QVERIFY(writeFile(stored, edited));
    timespec times[2] = {before.st_atim, before.st_mtim};
    if (edit == QLatin1String("time"))
        times[1].tv_sec += 2;
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(stored).constData(), times, 0), 0);
    const QString mine = f.storedFile(sub + base + QStringLiteral("(2).doc"));
    if (userHas2)
        QVERIFY(writeFile(mine, "the user's own"));
    if (!recorded) {
        // As an earlier store wrote it: the path of the copy alone.
        XmlDocument working;
        QVERIFY(LoadManifest(working, f.working()));
        XmlNode* entry = FindEntry(*FindMaterial(working, key), QStringLiteral("1"));
        const QString copy = RecordedCopy(*entry);
        QCOMPARE(copy, QFileInfo(stored).absoluteFilePath());
        SetRecordedCopy(*entry, QString());
        SetRecordedCopy(*entry, copy);
        SetRecordedStamps(*FindMaterial(working, key), CopyStamps());
        QVERIFY(working.save(f.working()));
        // (Nor the stamps beside the storage folder, which it did not write.)
        QVERIFY(QFile::remove(core::folderPlacesFor(f.state.AnnexFolder).stamps));
    }
    QString linked = source;
    if (relink == QLatin1String("cleared"))
        linked.clear();
    else if (relink == QLatin1String("PDF"))
        linked = f.document(QStringLiteral("新.PDF"), 4000, 'n');
    f.link(key, QStringLiteral("1"), linked);
    f.prompter.asked.clear();
    f.storage.SaveAttachments();

    // The store went on: the entry's document is in place, from its source.
    const QString text = f.prompter.lastText();
    QCOMPARE(f.prompter.asked.size(), 1);
    QVERIFY2(text.startsWith(QStringLiteral("保存成功!  ")), qPrintable(text));
    QStringList documents;
    if (!linked.isEmpty()) {
        documents << base + QLatin1Char('.') + QFileInfo(linked).suffix();
        QCOMPARE(readFile(f.storedFile(sub) + documents.last()), readFile(linked));
    }
    // The edit is kept out of the folder and named; without the size and time of the copy, as a document
    // the store cannot show to be its own.
    const QString keptFolder = f.state.AnnexFolder + QStringLiteral(".未整理1/");
    const QString note = (recorded ? QStringLiteral("以下文件在上次保存后被修改过")
                                   : QStringLiteral("以下文件无法确认是上次保存时写入的附件文件"))
                         + QStringLiteral(",已移出存储目录,保留在【") + keptFolder.chopped(1) + QStringLiteral("】中：");
    QStringList files = documents;
    if (userHas2)
        files << base + QStringLiteral("(2).doc");
    if (!keptAs.isEmpty()) {
        QCOMPARE(readFile(keptFolder + sub + keptAs), edited);
        QVERIFY2(text.endsWith(QStringLiteral("\r\n") + note + QStringLiteral("\r\n") + sub + keptAs), qPrintable(text));
    } else {
        QVERIFY2(!text.contains(note), qPrintable(text));
    }
    files.sort();
    QCOMPARE(filesIn(f.storedFile(sub)), files);
    QStringList claims;
    for (const QString& name : documents)
        claims << sub + QStringLiteral("Local:\\\\") + name;
    const QString plan = QStringLiteral("勘查实施方案/Local:\\\\勘查实施方案及附件.doc");
    claims.insert(title.isEmpty() ? claims.size() : 0, plan);
    QCOMPARE(StoreFixture::claims(f.storedFile(QStringLiteral("VLMRN.xck"))), claims);
    if (userHas2)
        QCOMPARE(readFile(mine), QByteArray("the user's own"));

    // Stored again, the kept edit stays where it is, not named as an edit again.
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    QVERIFY2(!f.prompter.lastText().contains(note), qPrintable(f.prompter.lastText()));
    QCOMPARE(filesIn(f.storedFile(sub)), files);
    if (!keptAs.isEmpty())
        QCOMPARE(readFile(keptFolder + sub + keptAs), edited);
}

void TestStoredCopies::editedCopyOfADeletedEntry_data()
{
    QTest::addColumn<int>("deleted");     // the entry deleted, of three, after the user edited its copy
    QTest::addColumn<QString>("keptAs");  // the name the edit is kept under, beside the folder
    QTest::newRow("the second, the third renumbered into its name") << 2 << "其他新增材料2.pdf";
    QTest::newRow("the last") << 3 << "其他新增材料3.pdf";
}

// A stored document the user edited, whose entry is then deleted: the store that removes it, or puts
// the next entry's document under its name, keeps the edit out of the folder and names it.
void TestStoredCopies::editedCopyOfADeletedEntry()
{
    QFETCH(int, deleted);
    QFETCH(QString, keptAs);
    StoreFixture f;
    const QString other = QStringLiteral("XL16");
    QList<QByteArray> documents;
    f.manifest.EnsureManifest();
    for (int n = 1; n <= 3; ++n) {
        f.manifest.addWjlb(other, QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
        const QString path = f.document(QStringLiteral("其他%1.pdf").arg(n), 1000 * n, char('0' + n));
        f.link(other, QString::number(n), path);
        documents << readFile(path);
    }
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    const QByteArray edited(777, 'u');
    QVERIFY(writeFile(f.storedFile(QStringLiteral("其他材料/其他新增材料%1.pdf").arg(deleted)), edited));
    QVERIFY(f.manifest.DeleteFileEntry(other, QString::number(deleted)));
    documents.removeAt(deleted - 1);
    f.prompter.asked.clear();
    f.storage.SaveAttachments();

    const QString text = f.prompter.lastText();
    QVERIFY2(text.startsWith(QStringLiteral("保存成功!  ")), qPrintable(text));
    const QString keptFolder = f.state.AnnexFolder + QStringLiteral(".未整理1");
    QVERIFY2(text.endsWith(QStringLiteral("以下文件在上次保存后被修改过,已移出存储目录,保留在【") + keptFolder
                           + QStringLiteral("】中：\r\n其他材料/") + keptAs),
             qPrintable(text));
    QCOMPARE(filesIn(f.storedFile(QStringLiteral("其他材料"))), (QStringList{QStringLiteral("其他新增材料1.pdf"), QStringLiteral("其他新增材料2.pdf")}));
    QCOMPARE(readFile(keptFolder + QStringLiteral("/其他材料/") + keptAs), edited);
    for (int n = 1; n <= 2; ++n)
        QCOMPARE(readFile(f.storedFile(QStringLiteral("其他材料/其他新增材料%1.pdf").arg(n))), documents[n - 1]);
}

// A submission stored in this folder, then stored in another and opened from there, where its first
// entry is deleted: the entry renumbered into the name of another entry's copy here, whose new copy
// fails, keeps nothing (that copy is the other entry's earlier document, not its own).
void TestStoredCopies::editedWhileStoring_data()
{
    QTest::addColumn<QString>("when");   // the file the new folder holds when the user saves the edit
    QTest::newRow("while a later material is copied") << QStringLiteral("勘查实施方案/勘查实施方案及附件.doc");
    QTest::newRow("once the stored manifest is written") << QStringLiteral("VLMRN.xck");
}

// A stored document shown to be the store's copy, then edited by the user while the store goes on
// (an editor saving it): the store that removes it keeps the edit, never removes it as its copy.
void TestStoredCopies::editedWhileStoring()
{
    QFETCH(QString, when);
    StoreFixture f;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("登记书.doc"), 3000, 's'));
    f.link(QStringLiteral("XL05"), QStringLiteral("1"), f.document(QStringLiteral("方案.doc"), 10));
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    const QString stored = f.storedFile(QStringLiteral("申请登记书/探矿权申请登记书.doc"));
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), QString());
    f.link(QStringLiteral("XL05"), QStringLiteral("1"), f.document(QStringLiteral("新方案.doc"), 20, 'n'));

    const QString folder = QFileInfo(f.state.AnnexFolder).absoluteFilePath();
    const QDir parent = QFileInfo(folder).absoluteDir();
    const QByteArray edited(2000, 'u');
    bool saved = false;
    core::setFileOperationObserver([&] {
        if (saved)
            return;
        for (const QString& name : parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (parent.filePath(name) != folder && QFileInfo::exists(parent.filePath(name) + QLatin1Char('/') + when)) {
                saved = true;
                QFile file(stored);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write(edited);
                return;
            }
    });
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    core::setFileOperationObserver({});
    core::waitForFolderRemovals();
    QVERIFY(saved);

    // The edit is kept beside the folder with its bytes, and named by the store.
    QStringList holding;
    QDirIterator it(parent.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (readFile(path) == edited)
            holding << path;
    }
    const QString kept = folder + QStringLiteral(".未整理1/申请登记书/探矿权申请登记书.doc");
    QCOMPARE(holding, QStringList{kept});
    QVERIFY2(f.prompter.lastText().contains(QStringLiteral("\r\n申请登记书/探矿权申请登记书.doc")), qPrintable(f.prompter.lastText()));
}

void TestStoredCopies::failedCopyKeepsNoOtherEntrysCopy()
{
    StoreFixture f;
    const QString other = QStringLiteral("XL16");
    const QString here = f.state.AnnexFolder;
    const QString elsewhere = f.folder.file(QStringLiteral("光盘/新立(某项目)"));
    f.manifest.EnsureManifest();
    for (int n = 1; n <= 3; ++n)
        f.manifest.addWjlb(other, QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
    f.link(other, QStringLiteral("1"), f.document(QStringLiteral("a.pdf"), 1000, 'a'));
    f.link(other, QStringLiteral("2"), f.document(QStringLiteral("b.pdf"), 2000, 'b'));
    f.storage.SaveAttachments();  // here: 1 = a, 2 = b
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    const QString second = f.document(QStringLiteral("b2.pdf"), 2500, 'B');
    f.link(other, QStringLiteral("2"), second);
    f.link(other, QStringLiteral("3"), f.document(QStringLiteral("c.pdf"), 300000, 'c'));
    f.state.AnnexFolder = elsewhere;
    f.storage.SaveAttachments();  // elsewhere: 1 = a, 2 = b2, 3 = c
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    core::waitForFolderRemovals();

    DeleteKindManifest(f.state, KindNew);
    QVERIFY(f.stored.takeStoredManifest(KindNew, elsewhere + QStringLiteral("/VLMRN.xck")));
    f.state.AnnexFolder = here;
    AttachmentManager manager(f.state, f.prompter, f.manifest, f.storage);
    manager.load();
    manager.selectMaterial(15);
    manager.entryRow = 0;
    f.prompter.answers.enqueue(core::MsgAnswer::Yes);
    manager.deleteEntry();  // 1 = b2, stored elsewhere as 其他新增材料2.pdf; 2 = c, as 其他新增材料3.pdf
    f.prompter.asked.clear();
    {
        const FileSizeLimit fullDisk(100 * 1024);  // c's copy fails
        manager.save();
    }
    core::waitForFolderRemovals();

    const QString text = f.prompter.lastText();
    QVERIFY2(text.contains(QStringLiteral("以下附件文件无法复制到存储目录,未能保存：\r\n其他材料/其他新增材料2")), qPrintable(text));
    QCOMPARE(filesIn(here + QStringLiteral("/其他材料")), QStringList{QStringLiteral("其他新增材料1.pdf")});
    QCOMPARE(readFile(here + QStringLiteral("/其他材料/其他新增材料1.pdf")), readFile(second));
    QCOMPARE(StoreFixture::claims(here + QStringLiteral("/VLMRN.xck")), QStringList{"其他材料/Local:\\\\其他新增材料1.pdf"});
}

// A store whose records cannot be written once the folder was swapped (every file sync fails from
// then on, as on a failing stick): the next store takes its copy for the store's, not for an edit.
void TestStoredCopies::unwrittenRecordsTakeNoCopyForAnEdit()
{
    StoreFixture f;
    const QString source = f.document(QStringLiteral("登记书.doc"), 3000, 's');
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), source);
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    core::waitForFolderRemovals();
    const QString stored = f.storedFile(kLicence + QStringLiteral(".doc"));
    struct stat first {};
    QCOMPARE(::stat(QFile::encodeName(stored).constData(), &first), 0);
    core::setFileOperationObserver([&] {
        struct stat now {};
        if (::stat(QFile::encodeName(stored).constData(), &now) == 0 && now.st_ino != first.st_ino)
            core::failNextFileSync(QStringLiteral("输入/输出错误"));
    });
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    core::setFileOperationObserver({});
    QString left;
    core::hooks::fileSyncFailureTaken(&left);
    QVERIFY2(f.prompter.lastText().contains(QStringLiteral("输入/输出错误")), qPrintable(f.prompter.lastText()));
    core::waitForFolderRemovals();

    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    QVERIFY2(!f.prompter.lastText().contains(QStringLiteral("上次保存后被修改过")), qPrintable(f.prompter.lastText()));
    QCOMPARE(filesIn(f.storedFile(QStringLiteral("申请登记书"))), QStringList{QStringLiteral("探矿权申请登记书.doc")});
    QCOMPARE(readFile(stored), readFile(source));
}

void TestStoredCopies::deleteInReopenedOtherMaterial_data()
{
    QTest::addColumn<int>("deleted");          // the entry deleted, of three
    QTest::addColumn<QString>("thirdTitle");   // a title the user gave the third entry; "" keeps 其他新增材料3
    QTest::addColumn<bool>("addOne");          // one entry added and linked after the deletion
    QTest::newRow("first of three") << 1 << QString() << false;
    QTest::newRow("second of three") << 2 << QString() << false;
    QTest::newRow("third of three") << 3 << QString() << false;
    QTest::newRow("first of three, the third renamed") << 1 << QStringLiteral("补充说明") << false;
    QTest::newRow("first of three, then one added") << 1 << QString() << true;
}

void TestStoredCopies::deleteInReopenedOtherMaterial()
{
    QFETCH(int, deleted);
    QFETCH(QString, thirdTitle);
    QFETCH(bool, addOne);
    StoreFixture f;
    const QString other = QStringLiteral("XL16");
    QList<QByteArray> documents;
    for (int n = 1; n <= 3; ++n) {
        f.manifest.EnsureManifest();
        f.manifest.addWjlb(other, QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
        const QString path = f.document(QStringLiteral("其他%1.pdf").arg(n), 1000 * n, char('0' + n));
        f.link(other, QString::number(n), path);
        documents << readFile(path);
    }
    if (!thirdTitle.isEmpty())
        f.manifest.RenameFileEntry(other, QStringLiteral("3"), thirdTitle);
    f.storage.SaveAttachments();
    QCOMPARE(filesIn(f.storedFile(QStringLiteral("其他材料"))).size(), 3);

    // Reopened from its folder, which is also where it is stored again.
    const QString xck = f.storedFile(QStringLiteral("VLMRN.xck"));
    DeleteKindManifest(f.state, KindNew);
    QVERIFY(f.stored.takeStoredManifest(KindNew, xck));
    AttachmentManager manager(f.state, f.prompter, f.manifest, f.storage);
    manager.load();
    manager.selectMaterial(15);
    manager.entryRow = deleted - 1;
    f.prompter.answers.enqueue(core::MsgAnswer::Yes);
    manager.deleteEntry();
    documents.removeAt(deleted - 1);
    if (addOne) {
        manager.addEntry();
        const QString path = f.document(QStringLiteral("其他4.pdf"), 4000, '4');
        f.prompter.fileAnswers.enqueue(path);
        manager.clickEntry(int(manager.entries.size()) - 1, 4);
        documents << readFile(path);
    }
    f.prompter.asked.clear();
    manager.save();

    // The folder holds exactly the documents its list names, each with its own bytes.
    QStringList names;
    for (int n = 1; n <= documents.size(); ++n)
        names << (n == documents.size() && !thirdTitle.isEmpty() && deleted < 3 ? thirdTitle : AddedEntryTitle(n))
                     + QStringLiteral(".pdf");
    QCOMPARE(f.prompter.asked.size(), 1);
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    QCOMPARE(core::fromGbk(readFile(f.storedFile(QStringLiteral("材料清单.txt")))), listText(names));
    QStringList sortedNames = names;
    sortedNames.sort();
    QCOMPARE(filesIn(f.storedFile(QStringLiteral("其他材料"))), sortedNames);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(readFile(f.storedFile(QStringLiteral("其他材料/") + names[i])), documents[i]);
    QStringList claims;
    for (const QString& name : names)
        claims << QStringLiteral("其他材料/Local:\\\\") + name;
    QCOMPARE(StoreFixture::claims(xck), claims);

    // The dialog shows every entry with its document where it is now.
    QStringList shown;
    for (int i = 0; i < names.size(); ++i)
        shown << QString::number(i + 1) + QLatin1Char(' ') + QFileInfo(names[i]).completeBaseName() + QLatin1Char(' ')
                     + QString::number((documents[i].size() + 1023) / 1024);
    QCOMPARE(otherEntries(manager), shown);

    // Stored again, nothing changes.
    const auto tree = treeHashes(f.state.AnnexFolder);
    f.prompter.asked.clear();
    manager.save();
    QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")));
    QCOMPARE(treeHashes(f.state.AnnexFolder), tree);
}

void TestStoredCopies::goneSourceAfterRenumberOrRename_data()
{
    QTest::addColumn<int>("deleted");         // the entry deleted, of three; 0 deletes none
    QTest::addColumn<QString>("thirdTitle");  // a title the user gave the third entry; "" keeps its own
    QTest::addColumn<QStringList>("names");   // the stored names afterwards, in the list's order
    QTest::addColumn<QList<int>>("documents");  // whose bytes each holds, of the three first linked
    QTest::addColumn<bool>("relinked");  // the third linked to another file before that goes
    QTest::newRow("second of three deleted, the third renumbered")
        << 2 << QString() << QStringList{"其他新增材料1.pdf", "其他新增材料2.pdf"} << QList<int>{1, 3} << false;
    QTest::newRow("the third renamed")
        << 0 << QStringLiteral("补充说明") << QStringList{"其他新增材料1.pdf", "其他新增材料2.pdf", "补充说明.pdf"}
        << QList<int>{1, 2, 3} << false;
    // The copy the store made of it is recorded as its own, whatever it links now.
    QTest::newRow("second of three deleted, the third renumbered and linked anew")
        << 2 << QString() << QStringList{"其他新增材料1.pdf", "其他新增材料2.pdf"} << QList<int>{1, 3} << true;
}

// Entries linked to files on the user's disk and stored; then the third one's name changes and its
// file goes. Its own earlier copy stays, under its new name, and no other entry's copy is taken for it.
void TestStoredCopies::goneSourceAfterRenumberOrRename()
{
    QFETCH(int, deleted);
    QFETCH(QString, thirdTitle);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, documents);
    QFETCH(bool, relinked);
    StoreFixture f;
    const QString other = QStringLiteral("XL16");
    QStringList sources;
    QList<QByteArray> bytes;
    for (int n = 1; n <= 3; ++n) {
        f.manifest.EnsureManifest();
        f.manifest.addWjlb(other, QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
        sources << f.document(QStringLiteral("其他%1.pdf").arg(n), 1000 * n, char('0' + n));
        f.link(other, QString::number(n), sources.last());
        bytes << readFile(sources.last());
    }
    f.storage.SaveAttachments();
    QCOMPARE(filesIn(f.storedFile(QStringLiteral("其他材料"))).size(), 3);

    if (deleted > 0)
        QVERIFY(f.manifest.removeEntry(other, QString::number(deleted), nullptr) >= 0);
    if (!thirdTitle.isEmpty())
        QVERIFY(f.manifest.RenameFileEntry(other, QStringLiteral("3"), thirdTitle));
    if (relinked) {
        const QString third = QString::number(deleted > 0 ? 2 : 3);
        const QString anew = f.document(QStringLiteral("其他4.pdf"), 4000, '4');
        f.link(other, third, anew);
        QVERIFY(QFile::remove(anew));
    } else {
        QVERIFY(QFile::remove(sources[2]));
    }
    f.prompter.asked.clear();
    f.storage.SaveAttachments();

    // The folder holds exactly the documents its list names, each with its own bytes.
    const auto check = [&] {
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(filesIn(f.storedFile(QStringLiteral("其他材料"))), sorted);
        QStringList claims;
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(readFile(f.storedFile(QStringLiteral("其他材料/") + names[i])), bytes[documents[i] - 1]);
            claims << QStringLiteral("其他材料/Local:\\\\") + names[i];
        }
        QCOMPARE(StoreFixture::claims(f.storedFile(QStringLiteral("VLMRN.xck"))), claims);
        QCOMPARE(core::fromGbk(readFile(f.storedFile(QStringLiteral("材料清单.txt")))), listText(names));
        // The entry is named as keeping its earlier copy.
        QCOMPARE(f.prompter.asked.size(), 1);
        const QString kept = QStringLiteral("存储目录中保留的是上次保存的文件,请重新选择：\r\n其他材料/")
                             + QFileInfo(names.last()).completeBaseName() + QStringLiteral("（") + names.last()
                             + QStringLiteral("）");
        QVERIFY2(f.prompter.lastText().contains(kept), qPrintable(f.prompter.lastText()));
    };
    check();
    if (QTest::currentTestFailed())
        return;

    // Stored again with the file still gone, nothing changes.
    const auto tree = treeHashes(f.state.AnnexFolder);
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    check();
    QCOMPARE(treeHashes(f.state.AnnexFolder), tree);
}

void TestStoredCopies::incompleteStore_data()
{
    QTest::addColumn<bool>("formFaults");
    QTest::addColumn<bool>("textFails");
    QTest::addColumn<bool>("nothingWritable");  // folders stand where the text file, list and manifest go
    QTest::addColumn<QStringList>("parts");     // what the message says, in this order
    const QString head = QStringLiteral("申报资料未能完整保存,存储目录中共有1个附件文件。");
    const QString left = QStringLiteral("\r\n以下附件文件无法读取或复制,未能保存到存储目录,请重新选择：\r\n勘查资质证书/勘查单位资格证书复印件");
    const QString faults = QStringLiteral("\r\n申请表单内容有错误，请执行【检查】并按照提示进行修改...");
    const QString textFailed = QStringLiteral("\r\n报盘文件失败,无法形成完整的电子申报资料...");
    QTest::newRow("a document left out") << false << false << false << QStringList{head, left};
    QTest::newRow("left out, faults of the form") << true << false << false << QStringList{head, left, faults};
    QTest::newRow("left out, the text file fails")
        << false << true << false
        << QStringList{head, left, QStringLiteral("\r\n以下文件无法写入：\r\n探矿权新立申请登记书.txt"), textFailed};
    // Folders of the user's stand where the text file, the list and the stored manifest go: nothing is
    // saved, and the folders stay.
    QTest::newRow("nothing can be written")
        << true << false << true
        << QStringList{QStringLiteral("无法保存到存储目录【<folder>】,没有保存任何内容..."),
                       QStringLiteral("\r\n以下文件无法写入：\r\n探矿权新立申请登记书.txt：是文件夹,不是文件\r\n"
                                      "材料清单.txt：是文件夹,不是文件\r\nVLMRN.xck：是文件夹,不是文件")};
}

void TestStoredCopies::incompleteStore()
{
    QFETCH(bool, formFaults);
    QFETCH(bool, textFails);
    QFETCH(bool, nothingWritable);
    QFETCH(QStringList, parts);
    StoreFixture f;
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), f.document(QStringLiteral("s.pdf"), 10));
    f.link(QStringLiteral("XL03"), QStringLiteral("1"), f.folder.file(QStringLiteral("docs/gone.pdf")));
    f.submission.errorReport = formFaults ? QStringLiteral("错误") : QString();
    f.submission.writes = !textFails;
    if (nothingWritable)
        for (const QString& name : {QStringLiteral("探矿权新立申请登记书.txt"), QStringLiteral("材料清单.txt"),
                                    QStringLiteral("VLMRN.xck")})
            QVERIFY(QDir().mkpath(f.storedFile(name) + QStringLiteral("/x")));
    f.state.DocChanged[KindNew] = true;

    f.storage.SaveAttachments();
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.lastText(), parts.join(QString()).replace(QStringLiteral("<folder>"), f.state.AnnexFolder));
    QCOMPARE(f.prompter.asked.last().caption, nothingWritable ? QStringLiteral("错误") : QStringLiteral("警告"));
    if (nothingWritable)
        for (const QString& name : {QStringLiteral("探矿权新立申请登记书.txt"), QStringLiteral("材料清单.txt"),
                                    QStringLiteral("VLMRN.xck")})
            QVERIFY(QFileInfo::exists(f.storedFile(name) + QStringLiteral("/x")));
    const bool complete = !textFails && !nothingWritable;
    QCOMPARE(f.prompter.asked.last().icon, complete ? core::MsgIcon::Exclamation : core::MsgIcon::Critical);
    // Bound to the text file only when the text file, the list and the stored manifest were written.
    QCOMPARE(f.state.DocPath[KindNew].isEmpty(), !complete);
    QCOMPARE(f.state.DocChanged[KindNew], !complete);
    QCOMPARE(f.state.LastErrorReport.isEmpty(), !complete || !formFaults);
}

void TestStoredCopies::aSourceThatIsNoPlainFile_data()
{
    QTest::addColumn<QString>("kind");       // what stands at the source's path: "FIFO", "socket"
    QTest::addColumn<bool>("storedBefore");  // the entry's document was stored from a plain file before
    for (const char* kind : {"FIFO", "socket"}) {
        QTest::addRow("a %s linked", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("a %s in place of a stored document's source", kind) << QString::fromLatin1(kind) << true;
    }
}

// A document whose source is a FIFO or a socket (which cannot even be opened): the store ends (within a
// generous bound), never waiting for a writer, and names the entry with its reason, under the heading of
// the sources to choose again, for both alike; an earlier copy stays.
void TestStoredCopies::aSourceThatIsNoPlainFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, storedBefore);
    StoreFixture f;
    const QString source = f.folder.file(QStringLiteral("docs/登记书.doc"));
    QVERIFY(QDir().mkpath(QFileInfo(source).path()));
    if (storedBefore) {
        QVERIFY(writeFile(source, "earlier"));
        f.link(QStringLiteral("XL01"), QStringLiteral("1"), source);
        f.storage.SaveAttachments();
        QCOMPARE(readFile(f.storedFile(kLicence + QStringLiteral(".doc"))), QByteArray("earlier"));
        QVERIFY(QFile::remove(source));
    }
    if (kind == QStringLiteral("FIFO"))
        QVERIFY(::mkfifo(QFile::encodeName(source).constData(), 0600) == 0);
    else
        QVERIFY(testing::makeSocketFile(source));
    f.link(QStringLiteral("XL01"), QStringLiteral("1"), source);
    f.link(QStringLiteral("XL05"), QStringLiteral("1"), f.document(QStringLiteral("方案.doc"), 10));
    const int ended = runBounded([&] {
        f.prompter.asked.clear();
        f.storage.SaveAttachments();
        const QString text = f.prompter.lastText();
        const QString heading = storedBefore
                                        ? QStringLiteral("以下附件文件无法读取或复制,存储目录中保留的是上次保存的文件,请重新选择：")
                                        : QStringLiteral("以下附件文件无法读取或复制,未能保存到存储目录,请重新选择：");
        const bool named = text.contains(heading + QStringLiteral("\r\n") + kLicence
                                         + (storedBefore ? QStringLiteral("（探矿权申请登记书.doc）") : QString())
                                         + QStringLiteral("：不是普通文件"));
        const bool kept = !storedBefore || readFile(f.storedFile(kLicence + QStringLiteral(".doc"))) == "earlier";
        core::waitForFolderRemovals();
        if (named && kept && !text.startsWith(QStringLiteral("保存成功")))
            return 0;
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return 1;
    });
    QVERIFY2(ended != -1, "the store waited on a FIFO");
    QCOMPARE(ended, 0);
}

QTEST_GUILESS_MAIN(TestStoredCopies)
#include "tst_storedcopies.moc"
