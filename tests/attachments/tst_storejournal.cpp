// The journal a store leaves when the program does not live to end it, settled by the next run. A
// stored folder is made by a real store; the killed store is laid out by hand: its journal, a document
// it moved to another name, and the stored manifest it wrote again to follow the move.
#include "StoreSequence.h"
#include "attachments/StoreJournal.h"

#include <QtTest>

using namespace testing;

namespace {

const QString kOld = QStringLiteral("其他新增材料1.pdf");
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
    void storedManifestUnwrittenKeepsTheJournal();
    void craftedJournalTouchesNothingOutside_data();
    void craftedJournalTouchesNothingOutside();
};

void TestStoreJournal::killedStoreIsUndone()
{
    KilledStore k;
    QVERIFY(attachments::SettleStoreJournal(k.s.folder()));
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
    QVERIFY(!attachments::SettleStoreJournal(copy));
    QCOMPARE(filesOf(copy), expected);
}

// A full disk when the stored manifest is written again: the documents are back, and the journal stays
// for the next attempt, which ends the work.
void TestStoreJournal::storedManifestUnwrittenKeepsTheJournal()
{
    KilledStore k;
    {
        const FileSizeLimit full(16);
        QVERIFY(!attachments::SettleStoreJournal(k.s.folder()));
    }
    QVERIFY(QFileInfo::exists(attachments::StoreJournalPath(k.s.folder())));
    QVERIFY(QFileInfo::exists(k.s.folder() + QStringLiteral("/其他材料/") + kOld));
    QVERIFY(attachments::SettleStoreJournal(k.s.folder()));
    QCOMPARE(filesOf(k.s.folder()), k.before);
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
    journal.storedManifest = "<offer/>";
    journal.finalDigest = QCryptographicHash::hash("<offer/>", QCryptographicHash::Sha256);
    journal.removals.append({material, name, file->device, file->number});
    journal.files.append({material, name, file->device, file->number});
    QVERIFY(attachments::WriteStoreJournal(folder, journal));
    attachments::SettleStoreJournal(folder);
    QCOMPARE(readFile(outside + QStringLiteral("/doc.pdf")), QByteArray("the user's"));
    QVERIFY(!QFileInfo::exists(attachments::StoreJournalPath(folder)));
}

QTEST_GUILESS_MAIN(TestStoreJournal)
#include "tst_storejournal.moc"
