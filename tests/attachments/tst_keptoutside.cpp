// What a store keeps never stays in the folder that is handed in: a stored document the user changed,
// which the store would replace, goes into a new folder beside the storage folder
// ("<folder>.未整理N", the next free N) under its path there, named by the store's message, and by
// every start and store while it stays. The folder holds exactly the submission and the user's own
// files, and the size the message gives is what is handed in. The kept file changed while the message
// is open stays where it is.
#include "BoundedChild.h"
#include "ExfatDisk.h"
#include "FolderState.h"
#include "StoreFixture.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/CopyStampFile.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/SetAsideLeftovers.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/mount.h>

using namespace testing;
using namespace attachments;

namespace {

const QString kOther = QStringLiteral("XL16");
const QString kSub = QStringLiteral("其他材料/");

struct Stored : StoreFixture {
    std::unique_ptr<ExfatDisk> stick;

    explicit Stored(bool exfat)
    {
        if (exfat)
            stick = std::make_unique<ExfatDisk>(folder.file(QStringLiteral("申报附件")));
    }
    QString missing() const { return stick ? stick->missing() : QString(); }
    QString annex() const { return folder.file(QStringLiteral("申报附件")); }
    QString document() const { return storedFile(kSub + AddedEntryTitle(1) + QStringLiteral(".pdf")); }
    QString keptFolder(int n) const { return state.AnnexFolder + QStringLiteral(".未整理%1").arg(n); }
    QString keptAs(int n) const { return keptFolder(n) + QLatin1Char('/') + kSub + AddedEntryTitle(1) + QStringLiteral(".pdf"); }

    bool store()
    {
        prompter.asked.clear();
        storage.SaveAttachments();
        core::waitForFolderRemovals();
        return prompter.lastText().startsWith(QStringLiteral("保存成功!  "));
    }
    // The run ends and the next one opens the stored submission from its storage folder.
    bool nextRun()
    {
        core::waitForFolderRemovals();
        QDir(folder.file(QStringLiteral("tempZip"))).removeRecursively();
        if (stick && !stick->remount())
            return false;
        core::putRightReplacements(annex());
        return stored.takeStoredManifest(KindNew, storedFile(QStringLiteral("VLMRN.xck")));
    }
    // Every file of the storage folder with its bytes, by path relative to it.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(state.AnnexFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out.insert(QDir(state.AnnexFolder).relativeFilePath(path), readFile(path));
        }
        return out;
    }
};

}  // namespace

class TestKeptOutside : public QObject {
    Q_OBJECT

private slots:
    void keptOutsideTheFolder_data();
    void keptOutsideTheFolder();
    void killedOnAStick();
    void keptFolderWithoutRoom_data();
    void keptFolderWithoutRoom();
    void keptDocumentGoneMeanwhile_data();
    void keptDocumentGoneMeanwhile();
};

void TestKeptOutside::keptOutsideTheFolder_data()
{
    QTest::addColumn<bool>("exfat");
    QTest::addColumn<QString>("whileOpen");  // what the user does to the kept file while the message is open
    for (const bool exfat : {false, true})
        for (const char* whileOpen : {"nothing", "written over", "an editor's save"})
            QTest::addRow("%s, %s while the message is open", exfat ? "exFAT" : "ext4", whileOpen)
                << exfat << QString::fromLatin1(whileOpen);
}

void TestKeptOutside::keptOutsideTheFolder()
{
    QFETCH(bool, exfat);
    QFETCH(QString, whileOpen);
    Stored f(exfat);
    SKIP_WITHOUT_DISK(f);
    f.manifest.EnsureManifest();
    f.manifest.addWjlb(kOther, QStringLiteral("1"), AddedEntryTitle(1), AddedEntryTitle(1));
    f.link(kOther, QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("s1.pdf"), 3000, 's'));
    f.link(QStringLiteral("XL05"), QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("方案.doc"), 10));
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    // The user's own files, and an edit an earlier version kept inside the folder: the user's too.
    const QString earlierKept = kSub + AddedEntryTitle(1) + QStringLiteral("(2).pdf");
    QVERIFY(writeFile(f.storedFile(QStringLiteral("我的资料/笔记.txt")), "notes"));
    QVERIFY(writeFile(f.storedFile(earlierKept), "kept by an earlier version"));
    const QMap<QString, QByteArray> stored = f.files();

    // The next run: the stored document edited (larger than anything stored), its entry relinked.
    QVERIFY(f.nextRun());
    const QByteArray edited(3 << 20, 'u');
    QVERIFY(writeFile(f.document(), edited));
    const QString linked = f.AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n');
    f.link(kOther, QStringLiteral("1"), linked);
    QByteArray latest = edited;
    f.prompter.whileShown = [&](const AskedMessage&) {
        if (whileOpen == QLatin1String("written over")) {
            latest = "edited again";
            QVERIFY(writeFile(f.keptAs(1), latest));
        } else if (whileOpen == QLatin1String("an editor's save")) {
            latest = "saved again";
            QVERIFY(writeFile(f.keptAs(1) + QStringLiteral("~"), latest));
            QVERIFY(::rename(QFile::encodeName(f.keptAs(1) + QStringLiteral("~")).constData(),
                             QFile::encodeName(f.keptAs(1)).constData()) == 0);
        }
    };
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    f.prompter.whileShown = {};
    const QString said = f.prompter.lastText();

    // The folder holds exactly the submission and the user's own files.
    QMap<QString, QByteArray> expected = stored;
    expected.insert(kSub + AddedEntryTitle(1) + QStringLiteral(".pdf"), readFile(linked));
    expected.insert(QStringLiteral("VLMRN.xck"), readFile(f.storedFile(QStringLiteral("VLMRN.xck"))));
    expected.insert(QStringLiteral("材料清单.txt"), readFile(f.storedFile(QStringLiteral("材料清单.txt"))));
    QCOMPARE(f.files(), expected);
    // The kept file beside it, with the user's latest bytes, named by the store's message.
    QCOMPARE(readFile(f.keptAs(1)), latest);
    QVERIFY2(said.endsWith(QStringLiteral("以下文件在上次保存后被修改过,已移出存储目录,保留在【") + f.keptFolder(1)
                           + QStringLiteral("】中：\r\n") + kSub + AddedEntryTitle(1) + QStringLiteral(".pdf")),
             qPrintable(said));
    // The size the message gives is what is handed in.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("所有附件文件大小为:(\\d+)M")).match(said);
    QVERIFY2(size.hasMatch(), qPrintable(said));
    qint64 handedIn = 0;
    for (const QByteArray& bytes : f.files())
        handedIn += bytes.size();
    QVERIFY2(handedIn <= size.captured(1).toLongLong() << 20, qPrintable(QString::number(handedIn)));

    // Named at the next start, as what is set aside is.
    QVERIFY(f.nextRun());
    QCOMPARE(core::leftoversIn(f.annex()), QStringList{f.keptFolder(1)});
    // A second store that keeps another edit: the next folder, the first still named while it stays.
    const QByteArray second = "the second edit";
    QVERIFY(writeFile(f.document(), second));
    f.link(kOther, QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("新2.pdf"), 5000, 'm'));
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.keptAs(2)), second);
    QCOMPARE(readFile(f.keptAs(1)), latest);
    QVERIFY2(f.prompter.lastText().contains(f.keptFolder(1)) && f.prompter.lastText().contains(QStringLiteral("保留在【") + f.keptFolder(2)),
             qPrintable(f.prompter.lastText()));
    QCOMPARE(core::leftoversIn(f.annex()), (QStringList{f.keptFolder(1), f.keptFolder(2)}));
    // Once the user removes them, they are named no more.
    QVERIFY(QDir(f.keptFolder(1)).removeRecursively());
    QVERIFY(QDir(f.keptFolder(2)).removeRecursively());
    QVERIFY(f.nextRun());
    QCOMPARE(core::leftoversIn(f.annex()), QStringList());
}

// On an exFAT stick (no hard links: what is kept is moved), a store that keeps an edit is killed before
// each of its file operations from the making of the kept folder on (each step that moves a file into
// it), and the stick is taken out and put back before the next start: the edit is in the folder, as
// before the store, or in the folder beside it, which that start names; nothing else is left beside the
// folder.
void TestKeptOutside::killedOnAStick()
{
    const QByteArray edited = "the user's edit";
    // A stick with a stored submission whose document the user edited, its entry relinked.
    auto prepare = [&](std::unique_ptr<Stored>& f) {
        f = std::make_unique<Stored>(true);
        if (!f->missing().isEmpty())
            return;
        f->manifest.EnsureManifest();
        f->manifest.addWjlb(kOther, QStringLiteral("1"), AddedEntryTitle(1), AddedEntryTitle(1));
        f->link(kOther, QStringLiteral("1"), f->AttachmentFixture::document(QStringLiteral("s1.pdf"), 3000, 's'));
        f->link(QStringLiteral("XL05"), QStringLiteral("1"), f->AttachmentFixture::document(QStringLiteral("方案.doc"), 10));
        QVERIFY2(f->store(), qPrintable(f->prompter.lastText()));
        QVERIFY(f->nextRun());
        QVERIFY(writeFile(f->document(), edited));
        f->link(kOther, QStringLiteral("1"), f->AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n'));
    };
    std::unique_ptr<Stored> f;
    prepare(f);
    SKIP_WITHOUT_DISK(*f);
    // (The operation the kept folder is made before, and how many the store makes.)
    int count = 0;
    int first = 0;
    core::setFileOperationObserver([&] {
        ++count;
        if (first == 0 && QFileInfo::exists(f->keptFolder(1)))
            first = count - 1;
    });
    QVERIFY2(f->store(), qPrintable(f->prompter.lastText()));
    core::setFileOperationObserver({});
    QVERIFY(first > 0);
    QCOMPARE(readFile(f->keptAs(1)), edited);
    for (int n = first; n <= count; ++n) {
        prepare(f);
        const int ended = runBounded([&] {
            int operation = 0;
            core::setFileOperationObserver([&] {
                if (++operation == n)
                    ::raise(SIGKILL);
            });
            f->storage.SaveAttachments();
            return 5;
        });
        // (The removal of the old folder runs after the message: a program that ends with it is not killed.)
        QVERIFY(ended == -3 || (ended == 5 && n > first + 2));
        if (ended == 5)
            break;
        QVERIFY(f->stick->remount());
        core::putRightReplacements(f->annex());
        const QString folderName = QFileInfo(f->state.AnnexFolder).fileName();
        QList<QByteArray> holding;
        const QMap<QByteArray, QByteArray> now = folderBytes(f->annex());
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (it.value() == "file:" + edited)
                holding << it.key();
        const QByteArray inFolder = (folderName + QLatin1Char('/') + kSub + AddedEntryTitle(1) + QStringLiteral(".pdf")).toUtf8();
        const QByteArray beside = (folderName + QStringLiteral(".未整理1/") + kSub + AddedEntryTitle(1) + QStringLiteral(".pdf")).toUtf8();
        QVERIFY2(holding == QList<QByteArray>{inFolder} || holding == QList<QByteArray>{beside},
                 qPrintable(QStringLiteral("killed before operation %1: %2").arg(n).arg(QString::fromUtf8(holding.join(", ")))));
        const bool kept = holding.first() == beside;
        QCOMPARE(core::leftoversIn(f->annex()), kept ? QStringList{f->keptFolder(1)} : QStringList());
        QStringList names = QDir(f->annex()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QFileInfo(core::folderPlacesFor(f->state.AnnexFolder).stamps).fileName());
        QVERIFY2(names == (kept ? QStringList{folderName, folderName + QStringLiteral(".未整理1")} : QStringList{folderName}),
                 qPrintable(QStringLiteral("killed before operation %1: %2").arg(n).arg(names.join(u", "))));
    }
}

void TestKeptOutside::keptFolderWithoutRoom_data()
{
    QTest::addColumn<bool>("roomAfterSwap");  // room comes back right after the swap's own move failed
    QTest::newRow("no room until the message is closed") << false;
    QTest::newRow("room again once the swap is over") << true;
}

// A disk with no room left for a folder of the kept folder once the store has made it: the swap cannot
// move the edit there. The message names in the kept folder only what lies there while it is open; what
// does not is in a folder the message names too. The edit is never lost.
void TestKeptOutside::keptFolderWithoutRoom()
{
    QFETCH(bool, roomAfterSwap);
    Stored f(false);
    // (A disk of its own that runs out of files: a folder made once it is full fails with ENOSPC.)
    QVERIFY(QDir().mkpath(f.annex()));
    const QByteArray annex = QFile::encodeName(f.annex());
    QVERIFY(::mount("tmpfs", annex.constData(), "tmpfs", 0, "size=64m,nr_inodes=4000,mode=0777") == 0);
    const struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{annex};
    f.manifest.EnsureManifest();
    f.manifest.addWjlb(kOther, QStringLiteral("1"), AddedEntryTitle(1), AddedEntryTitle(1));
    f.link(kOther, QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("s1.pdf"), 3000, 's'));
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QVERIFY(f.nextRun());
    const QByteArray edited = "the user's edit";
    QVERIFY(writeFile(f.document(), edited));
    f.link(kOther, QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n'));

    // Once the kept folder is made, every file the disk can still hold is taken; with `roomAfterSwap`,
    // given back once the swap's move into the kept folder has failed.
    const QString fillers = f.annex() + QStringLiteral("/fillers");
    QVERIFY(QDir().mkpath(fillers));
    int filled = 0;
    int afterFull = 0;
    auto giveBack = [&] {
        QDir(fillers).removeRecursively();
        filled = -1;
    };
    const QString old = core::folderPlacesFor(f.state.AnnexFolder).old;
    core::setFileOperationObserver([&] {
        if (filled == 0 && QFileInfo::exists(f.keptFolder(1))) {
            for (int i = 0; QFile(fillers + QStringLiteral("/%1").arg(i)).open(QIODevice::WriteOnly); ++i)
                ++filled;
        } else if (filled > 0 && roomAfterSwap && QFileInfo::exists(old) && ++afterFull == 4) {
            // (The swap is done and its move into the kept folder tried: three file operations since.)
            giveBack();
        }
    });
    // While the message is open: each file it names in the kept folder is there; the edit lies in a
    // folder it names.
    QString shown;
    QString holding;
    f.prompter.whileShown = [&](const AskedMessage& m) {
        shown = m.text;
        const QMap<QByteArray, QByteArray> now = folderBytes(f.annex());
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (it.value() == "file:" + edited)
                holding = f.annex() + QLatin1Char('/') + QString::fromUtf8(it.key());
    };
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    core::setFileOperationObserver({});
    QVERIFY(filled != 0);
    QCOMPARE(filled > 0, !roomAfterSwap);
    if (filled > 0)
        giveBack();
    core::waitForFolderRemovals();
    f.prompter.whileShown = {};
    // (With room again, the removal of the old folder moves the edit there.)
    if (roomAfterSwap)
        QCOMPARE(holding, f.keptAs(1));
    QVERIFY2(!holding.isEmpty(), qPrintable(shown));
    const QString keptNote = QStringLiteral("已移出存储目录,保留在【") + f.keptFolder(1) + QStringLiteral("】中：\r\n") + kSub
                             + AddedEntryTitle(1) + QStringLiteral(".pdf");
    if (holding == f.keptAs(1)) {
        QVERIFY2(shown.contains(keptNote), qPrintable(shown));
    } else {
        QVERIFY2(!shown.contains(keptNote), qPrintable(shown + QStringLiteral("\n(the edit is in ") + holding + QLatin1Char(')')));
        bool named = false;
        for (const QString& leftover : core::leftoversIn(f.annex()))
            named = named || (holding.startsWith(leftover + QLatin1Char('/')) && shown.contains(leftover));
        QVERIFY2(named, qPrintable(shown + QStringLiteral("\n(the edit is in ") + holding + QLatin1Char(')')));
    }
    // Not inside the folder handed in, and not lost after the message either.
    QVERIFY2(!holding.startsWith(f.state.AnnexFolder + QLatin1Char('/')), qPrintable(holding));
    bool found = false;
    const QMap<QByteArray, QByteArray> after = folderBytes(f.annex());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        found = found || it.value() == "file:" + edited;
    QVERIFY(found);
}

void TestKeptOutside::keptDocumentGoneMeanwhile_data()
{
    QTest::addColumn<bool>("wholeFolder");  // the storage folder goes, not only the edited document
    QTest::newRow("the edited document deleted") << false;
    QTest::newRow("the storage folder deleted") << true;
}

// The user deletes the edited stored document, or the whole storage folder, while the store that would
// keep it runs (its new folder written, the swap still to come): nothing is kept, and the message names
// no file as kept in a folder beside the storage folder.
void TestKeptOutside::keptDocumentGoneMeanwhile()
{
    QFETCH(bool, wholeFolder);
    Stored f(false);
    f.manifest.EnsureManifest();
    f.manifest.addWjlb(kOther, QStringLiteral("1"), AddedEntryTitle(1), AddedEntryTitle(1));
    f.link(kOther, QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("s1.pdf"), 3000, 's'));
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QVERIFY(f.nextRun());
    QVERIFY(writeFile(f.document(), "the user's edit"));
    f.link(kOther, QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n'));

    const QString next = core::folderPlacesFor(f.state.AnnexFolder).next;
    bool gone = false;
    core::setFileOperationObserver([&] {
        if (!gone && QFileInfo::exists(next + QStringLiteral("/VLMRN.xck"))) {
            gone = wholeFolder ? QDir(f.state.AnnexFolder).removeRecursively() : QFile::remove(f.document());
            QVERIFY(gone);
        }
    });
    f.store();
    core::setFileOperationObserver({});
    QVERIFY(gone);
    const QString said = f.prompter.lastText();
    QVERIFY2(!said.contains(QStringLiteral("已移出存储目录")), qPrintable(said));
    QVERIFY(!QFileInfo::exists(f.keptFolder(1)));
}

QTEST_MAIN(TestKeptOutside)
#include "tst_keptoutside.moc"
