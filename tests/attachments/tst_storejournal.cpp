// The journal a store leaves when the program does not live to end it, settled by the next run. A
// stored folder is made by a real store; the killed store is laid out by hand: its journal, a document
// it moved to another name, and the stored manifest it wrote again to follow the move.
#include "StoreSequence.h"
#include "attachments/StoreJournal.h"

#include <QtTest>

using namespace testing;

namespace {

const QString kOld = QStringLiteral("其他新增材料1.pdf");
const QStringList kMaterials = {QStringLiteral("申请登记书"), QStringLiteral("其他材料")};
const QString kNew = QStringLiteral("甲.pdf");

// The files of a folder (relative path) with their bytes.
QMap<QString, QByteArray> filesOf(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return out;
}

// A storage folder with one stored document, and a store of it killed after it moved the document
// from kOld to kNew and wrote the stored manifest again for it. The folder before that store.
struct KilledStore {
    QTemporaryDir dir;
    StoreSequence s{dir.path() + QStringLiteral("/world")};
    QMap<QString, QByteArray> before;

    KilledStore()
    {
        s.add();
        s.link(StoreSequence::Other, 0);
        s.store();
        before = filesOf(s.folder());
        const QString sub = s.folder() + QStringLiteral("/其他材料/");
        attachments::StoreJournal journal;
        attachments::FolderNumbers(s.folder(), &journal.folderDevice, &journal.folderNumber);
        journal.storedManifest = readFile(s.folder() + QStringLiteral("/VLMRN.xck"));
        journal.files = attachments::JournalFilesIn(s.folder(), QStringLiteral("其他材料"));
        attachments::WriteStoreJournal(s.folder(), journal);
        QFile::rename(sub + kOld, sub + kNew);
        writeFile(s.folder() + QStringLiteral("/VLMRN.xck"),
                  QString::fromUtf8(journal.storedManifest).replace(kOld, kNew).toUtf8());
    }
};

}  // namespace

class TestStoreJournal : public QObject {
    Q_OBJECT

private slots:
    void killedStoreIsUndone();
    void journalOfAnotherFolderIsNotFollowed();
    void storedManifestUnwrittenMovesNothing();
    void undoingCutShortIsTakenUpAgain();
    void journalOutsideTheMaterialsDoesNothing_data();
    void journalOutsideTheMaterialsDoesNothing();
    void craftedJournalTouchesNothingOutside_data();
    void craftedJournalTouchesNothingOutside();
};

void TestStoreJournal::killedStoreIsUndone()
{
    KilledStore k;
    QCOMPARE(attachments::SettleStoreJournal(k.s.folder(), kMaterials), attachments::Settled::Undone);
    QCOMPARE(filesOf(k.s.folder()), k.before);
    // Opening it finds the document where its claim says.
    QVERIFY(k.s.reopen(false));
    for (const AskedMessage& m : std::as_const(k.s.prompter.asked))
        QVERIFY2(!m.text.contains(QStringLiteral("不存在")), qPrintable(m.text));
}

// A copy of the folder made after the kill has other files than the journal names: it is taken as it
// is, not undone by guesses.
void TestStoreJournal::journalOfAnotherFolderIsNotFollowed()
{
    KilledStore k;
    const QString copy = k.dir.path() + QStringLiteral("/copy");
    QDir().mkpath(copy + QStringLiteral("/其他材料"));
    const QMap<QString, QByteArray> killed = filesOf(k.s.folder());
    for (auto it = killed.cbegin(); it != killed.cend(); ++it)
        writeFile(copy + QLatin1Char('/') + it.key(), it.value());
    QMap<QString, QByteArray> expected = filesOf(copy);
    expected.remove(attachments::StoreJournalName);
    QCOMPARE(attachments::SettleStoreJournal(copy, kMaterials), attachments::Settled::Nothing);
    QCOMPARE(filesOf(copy), expected);
}

// A full disk when the stored manifest is written again: nothing has moved (the stored manifest on
// disk still names each document where it is), and the journal stays for the next attempt.
void TestStoreJournal::storedManifestUnwrittenMovesNothing()
{
    KilledStore k;
    const QMap<QString, QByteArray> killed = filesOf(k.s.folder());
    {
        const FileSizeLimit full(16);
        QCOMPARE(attachments::SettleStoreJournal(k.s.folder(), kMaterials), attachments::Settled::Failed);
    }
    QCOMPARE(filesOf(k.s.folder()), killed);
    QCOMPARE(attachments::SettleStoreJournal(k.s.folder(), kMaterials), attachments::Settled::Undone);
    QCOMPARE(filesOf(k.s.folder()), k.before);
}

// Settling stopped at any of its file operations keeps the journal, and the next attempt ends the work.
void TestStoreJournal::undoingCutShortIsTakenUpAgain()
{
    for (int n = 1;; ++n) {
        KilledStore k;
        core::interruptFileOperationAt(n);
        const attachments::Settled first = attachments::SettleStoreJournal(k.s.folder(), kMaterials);
        const bool reached = core::fileOperationsSoFar() >= n;
        core::interruptFileOperationAt(0);
        if (!reached) {
            QCOMPARE(first, attachments::Settled::Undone);
            break;
        }
        QVERIFY2(first == attachments::Settled::Failed || first == attachments::Settled::Undone, qPrintable(QString::number(n)));
        if (first == attachments::Settled::Failed)
            QCOMPARE(attachments::SettleStoreJournal(k.s.folder(), kMaterials), attachments::Settled::Undone);
        attachments::RepairInterruptedStore(k.s.folder(), kMaterials);
        QMap<QString, QByteArray> files = filesOf(k.s.folder());
        QCOMPARE(files, k.before);
    }
}

// A journal touches no sub-folder of a material it is not given, and one written in another folder (it
// came with a copy of the folder, or with a folder from elsewhere) does nothing at all.
void TestStoreJournal::journalOutsideTheMaterialsDoesNothing_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<bool>("otherFolder");
    QTest::newRow("a sub-folder of no material") << "我的资料" << false;
    QTest::newRow("written in another folder") << "其他材料" << true;
}

void TestStoreJournal::journalOutsideTheMaterialsDoesNothing()
{
    QFETCH(QString, material);
    QFETCH(bool, otherFolder);
    KilledStore k;
    QFile::remove(attachments::StoreJournalPath(k.s.folder()));
    const QString sub = k.s.folder() + QLatin1Char('/') + material;
    QDir().mkpath(sub);
    writeFile(sub + QStringLiteral("/论文.pdf"), "the user's own file");
    writeFile(sub + QStringLiteral("/笔记.pdf"), "another of the user's");
    attachments::StoreJournal journal;
    attachments::FolderNumbers(k.s.folder(), &journal.folderDevice, &journal.folderNumber);
    if (otherFolder)
        ++journal.folderNumber;
    journal.storedManifest = readFile(k.s.folder() + QStringLiteral("/VLMRN.xck"));
    journal.copies.append({material, QStringLiteral("论文.pdf")});
    journal.files = attachments::JournalFilesIn(k.s.folder(), material);
    journal.files.removeIf([](const attachments::JournalFile& f) { return f.name == QStringLiteral("论文.pdf"); });
    QVERIFY(attachments::WriteStoreJournal(k.s.folder(), journal));
    QMap<QString, QByteArray> expected = filesOf(k.s.folder());
    expected.remove(attachments::StoreJournalName);
    const attachments::Settled settled = attachments::SettleStoreJournal(k.s.folder(), kMaterials);
    if (otherFolder) {
        QCOMPARE(settled, attachments::Settled::Nothing);
        QCOMPARE(filesOf(k.s.folder()), expected);
    }
    QCOMPARE(readFile(sub + QStringLiteral("/论文.pdf")), QByteArray("the user's own file"));
    QCOMPARE(readFile(sub + QStringLiteral("/笔记.pdf")), QByteArray("another of the user's"));
}

void TestStoreJournal::craftedJournalTouchesNothingOutside_data()
{
    // The removals a journal asks for once the stored manifest it names is in place.
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("linkedSubFolder");
    QTest::newRow("a name that leaves the sub-folder") << "其他材料" << "../../outside/doc.pdf" << false;
    QTest::newRow("a material that leaves the folder") << ".." << "outside/doc.pdf" << false;
    QTest::newRow("a sub-folder that is a link to a folder elsewhere") << "证明材料" << "doc.pdf" << true;
}

void TestStoreJournal::craftedJournalTouchesNothingOutside()
{
    QFETCH(QString, material);
    QFETCH(QString, name);
    QFETCH(bool, linkedSubFolder);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(folder + QStringLiteral("/其他材料"));
    QDir().mkpath(outside);
    writeFile(outside + QStringLiteral("/doc.pdf"), "the user's");
    writeFile(folder + QStringLiteral("/VLMRN.xck"), "<offer/>");
    if (linkedSubFolder)
        QVERIFY(QFile::link(outside, folder + QLatin1Char('/') + material));
    const auto file = attachments::JournalFileAt(outside + QStringLiteral("/doc.pdf"), material);
    QVERIFY(file);
    attachments::StoreJournal journal;
    attachments::FolderNumbers(folder, &journal.folderDevice, &journal.folderNumber);
    journal.storedManifest = "<offer/>";
    journal.finalDigest = QCryptographicHash::hash("<offer/>", QCryptographicHash::Sha256);
    journal.removals.append({material, name, file->device, file->number});
    journal.files.append({material, name, file->device, file->number});
    QVERIFY(attachments::WriteStoreJournal(folder, journal));
    attachments::SettleStoreJournal(folder, {QStringLiteral("其他材料"), QStringLiteral("证明材料")});
    QCOMPARE(readFile(outside + QStringLiteral("/doc.pdf")), QByteArray("the user's"));
    QVERIFY(!QFileInfo::exists(attachments::StoreJournalPath(folder)));
}

QTEST_GUILESS_MAIN(TestStoreJournal)
#include "tst_storejournal.moc"
