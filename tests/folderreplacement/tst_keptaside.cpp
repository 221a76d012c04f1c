// What a replacement keeps aside never stays in the folder: it goes, by one rename right after the swap,
// into a new folder beside it ("<name>.未整理N", the next free N), under its path there, whatever it
// holds by then, and never comes back into the folder. Killed at any moment, it has a name in the folder,
// in the old folder the record names, or in the kept folder, and the next start ends the move.
#include "BoundedChild.h"
#include "ExfatDisk.h"
#include "FileSystemBack.h"
#include "FolderState.h"
#include "TestFiles.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using testing::entryNames;
using testing::FileSystemBack;

namespace {

using ByteTree = QMap<QByteArray, QByteArray>;

core::EntryPath pathOf(const QByteArray& bytes) { return core::EntryPath::fromBytes(bytes); }

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

const QString kFolderName = u"新立(某项目)"_s;

// The folder's files: the user's notes, a stored document to be kept aside (`kept`, its bytes "edited")
// and one the store writes anew.
void layFolder(const QString& folder, const QByteArray& kept)
{
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(testing::writeFileBytes(folder, "我的笔记.txt", "notes"));
    QVERIFY(testing::writeFileBytes(folder, kept, "edited"));
    QVERIFY(testing::writeFileBytes(folder, "材料/b.pdf", "old b"));
}

// A store of the folder that keeps `kept` aside, takes the user's notes and writes the rest anew.
bool build(core::FolderReplacement& next, const QByteArray& kept)
{
    if (next.open() != core::FolderOutcome::Done || next.take(pathOf("我的笔记.txt"), pathOf("我的笔记.txt")) != core::FolderOutcome::Done)
        return false;
    next.keepAside(pathOf(kept));
    next.leaveOut(pathOf("材料/b.pdf"));
    return next.makeFolder(pathOf("材料")) && next.writeIn(pathOf("材料/b.pdf"), "new b") && next.writeIn(pathOf("VLMRN.xck"), "manifest")
           && next.writeIn(pathOf("材料清单.txt"), "list") && next.sync();
}

// What the folder holds once the store ended.
ByteTree meantTree()
{
    return ByteTree{{"我的笔记.txt", "file:notes"}, {"材料", "folder"}, {"材料/b.pdf", "file:new b"},
                    {"VLMRN.xck", "file:manifest"}, {"材料清单.txt", "file:list"}};
}

// Every file below `root` whose bytes are `bytes`, by path.
QList<QByteArray> filesHolding(const QString& root, const QByteArray& bytes)
{
    QList<QByteArray> found;
    const ByteTree tree = testing::folderBytes(root);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        if (it.value() == "file:" + bytes)
            found << it.key();
    return found;
}

}  // namespace

class TestKeptAside : public QObject {
    Q_OBJECT

private slots:
    void keptOutsideTheFolder_data();
    void keptOutsideTheFolder();
    void changedMeanwhileStaysOutside_data();
    void changedMeanwhileStaysOutside();
    void killedAnywhere_data();
    void killedAnywhere();
    void killedOnAStick();
    void recordNamingAnotherFolder_data();
    void recordNamingAnotherFolder();
    void sameFileUnderAnotherNameNotMovedIn();
};

void TestKeptAside::keptOutsideTheFolder_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<int>("leftovers");  // "<name>.未整理N" beside the folder already
    QTest::newRow("exchanged") << true << true << QByteArray("材料/a.pdf") << 0;
    QTest::newRow("by two renames") << false << true << QByteArray("材料/a.pdf") << 0;
    QTest::newRow("no hard links") << true << false << QByteArray("材料/a.pdf") << 0;
    QTest::newRow("a name that is not UTF-8, at the top") << true << true << QByteArray("caf\xe9.pdf") << 0;
    QTest::newRow("beside two leftovers") << true << true << QByteArray("材料/深/a.pdf") << 2;
}

void TestKeptAside::keptOutsideTheFolder()
{
    QFETCH(bool, exchange);
    QFETCH(bool, hardLinks);
    QFETCH(QByteArray, kept);
    QFETCH(int, leftovers);
    FileSystemBack back;
    core::refuseFolderExchange(!exchange);
    core::refuseHardLinks(!hardLinks);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u'/' + kFolderName;
    const auto removeNames = qScopeGuard([&] { testing::removeFolderBytes(parent); });
    layFolder(folder, kept);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0750) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder + u"/材料"_s).constData(), 0710) == 0);
    QStringList beside{kFolderName};
    for (int n = 1; n <= leftovers; ++n) {
        QVERIFY(QDir().mkpath(parent + u'/' + kFolderName + u".未整理%1"_s.arg(n)));
        beside << kFolderName + u".未整理%1"_s.arg(n);
    }
    const QString keptFolder = parent + u'/' + kFolderName + u".未整理%1"_s.arg(leftovers + 1);
    struct stat was {};
    QVERIFY(::lstat(QFile::encodeName(folder) + '/' + kept, &was) == 0);
    const ino_t number = was.st_ino;
    const ByteTree before = testing::folderBytes(folder);
    core::FolderReplacement next(folder);
    QVERIFY(build(next, kept));
    // Nothing changes before the swap, beside the folder either.
    QCOMPARE(testing::folderBytes(folder), before);
    QCOMPARE(entryNames(parent).filter(u"未整理"_s), beside.filter(u"未整理"_s));
    QCOMPARE(next.commit(), core::FolderOutcome::Done);
    // In the kept folder right after the swap, by one rename, and never in the folder.
    QCOMPARE(next.keptFolder(), keptFolder);
    QCOMPARE(next.keptAway(), QList<core::EntryPath>{pathOf(kept)});
    QCOMPARE(testing::folderBytes(keptFolder).value(kept), QByteArray("file:edited"));
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(keptFolder) + '/' + kept, &st) == 0);
    QCOMPARE(st.st_ino, number);
    core::waitForFolderRemovals();
    QCOMPARE(testing::folderBytes(folder), meantTree());
    ByteTree keptTree{{kept, "file:edited"}};
    if (kept.contains('/'))
        keptTree.insert("材料", "folder");
    if (kept.count('/') == 2)
        keptTree.insert("材料/深", "folder");
    QCOMPARE(testing::folderBytes(keptFolder), keptTree);
    // Private while it was filled, then each folder as the folder it lies in.
    QCOMPARE(statOf(keptFolder).st_mode & 07777, mode_t(0750));
    if (kept.contains('/'))
        QCOMPARE(statOf(keptFolder + u"/材料"_s).st_mode & 07777, mode_t(0710));
    beside << QFileInfo(keptFolder).fileName();
    beside.sort();
    QCOMPARE(entryNames(parent), beside);
}

void TestKeptAside::changedMeanwhileStaysOutside_data()
{
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<int>("when");  // 0: before the swap; 1: in the kept folder, before the removal
    QTest::addColumn<bool>("saved");  // an editor's save (a new file renamed over it), else written in place
    QTest::newRow("before the swap, in place") << true << 0 << false;
    QTest::newRow("before the swap, saved") << true << 0 << true;
    QTest::newRow("before the swap, no hard links") << false << 0 << true;
    QTest::newRow("in the kept folder, in place") << true << 1 << false;
    QTest::newRow("in the kept folder, saved") << true << 1 << true;
    QTest::newRow("in the kept folder, no hard links") << false << 1 << false;
}

void TestKeptAside::changedMeanwhileStaysOutside()
{
    QFETCH(bool, hardLinks);
    QFETCH(int, when);
    QFETCH(bool, saved);
    FileSystemBack back;
    core::refuseHardLinks(!hardLinks);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u'/' + kFolderName;
    const QString keptFolder = folder + u".未整理1"_s;
    layFolder(folder, "材料/a.pdf");
    auto edit = [&](const QString& path) {
        if (saved) {
            QVERIFY(testing::writeFile(path + u".saving"_s, "edited again"));
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(path + u".saving"_s, path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            QCOMPARE(file.write("edited again"), qint64(12));
        }
    };
    core::FolderReplacement next(folder);
    QVERIFY(build(next, "材料/a.pdf"));
    if (when == 0)
        edit(folder + u"/材料/a.pdf"_s);
    QCOMPARE(next.commit(), core::FolderOutcome::Done);
    if (when == 1)
        edit(keptFolder + u"/材料/a.pdf"_s);
    core::waitForFolderRemovals();
    QCOMPARE(testing::folderBytes(folder), meantTree());
    QCOMPARE(filesHolding(parent, "edited again"), QList<QByteArray>{"新立(某项目).未整理1/材料/a.pdf"});
    QCOMPARE(core::takeSetAsideNotes(), QStringList());
    QCOMPARE(entryNames(parent), (QStringList{kFolderName, QFileInfo(keptFolder).fileName()}));
}

void TestKeptAside::killedAnywhere_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<bool>("hardLinks");
    QTest::newRow("exchanged") << true << true;
    QTest::newRow("by two renames") << false << true;
    QTest::newRow("no hard links") << true << false;
    QTest::newRow("by two renames, no hard links") << false << false;
}

void TestKeptAside::killedAnywhere()
{
    QFETCH(bool, exchange);
    QFETCH(bool, hardLinks);
    FileSystemBack back;
    core::refuseFolderExchange(!exchange);
    core::refuseHardLinks(!hardLinks);
    for (int n = 1;; ++n) {
        QVERIFY2(n < 200, "the replacement never ended");
        QTemporaryDir dir;
        const QString parent = dir.path() + u"/申报附件"_s;
        const QString folder = parent + u'/' + kFolderName;
        const QString keptFolder = folder + u".未整理1"_s;
        layFolder(folder, "材料/a.pdf");
        const ByteTree before = testing::folderBytes(folder);
        ByteTree killed;
        QMap<QByteArray, qint64> killedTimes;
        int count = 0;
        bool named = true;  // the kept file had a name at every operation
        core::setFileOperationObserver([&] {
            if (filesHolding(parent, "edited").isEmpty())
                named = false;
            if (++count == n)
                killed = testing::folderBytes(parent, true, &killedTimes);
        });
        {
            core::FolderReplacement next(folder);
            QVERIFY(build(next, "材料/a.pdf"));
            QCOMPARE(next.commit(), core::FolderOutcome::Done);
            core::waitForFolderRemovals();
        }
        core::setFileOperationObserver({});
        QVERIFY2(named, qPrintable(u"the kept file had no name at an operation before %1"_s.arg(n)));
        QCOMPARE(testing::folderBytes(folder), meantTree());
        if (count < n)
            break;
        // The kill's folder, laid out again (its files get other numbers, as on a disk mounted anew).
        testing::layFolderBytes(killed, parent, killedTimes);
        core::putRightReplacements(parent);
        const ByteTree now = testing::folderBytes(folder);
        QVERIFY2(now == before || now == meantTree(), qPrintable(u"killed before operation %1"_s.arg(n)));
        const QStringList beside = now == before ? QStringList{kFolderName} : QStringList{kFolderName, QFileInfo(keptFolder).fileName()};
        QVERIFY2(entryNames(parent) == beside,
                 qPrintable(u"killed before operation %1: %2"_s.arg(n).arg(entryNames(parent).join(u", "_s))));
        if (now == meantTree())
            QCOMPARE(testing::readFile(keptFolder + u"/材料/a.pdf"_s), QByteArray("edited"));
        QCOMPARE(core::takeSetAsideNotes(), QStringList());
    }
}

void TestKeptAside::killedOnAStick()
{
    QTemporaryDir dir;
    testing::ExfatDisk disk(dir.path() + u"/stick"_s);
    if (!disk.active())
        QSKIP(qPrintable(u"no exFAT disk: "_s + disk.missing()));
    // Killed before each file operation of a store (no destructor, no removal of the old folder), each
    // in a folder of its own; then the stick is taken out and put back, and the next start puts right.
    QStringList parents;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 200, "the replacement never ended");
        const QString parent = dir.path() + u"/stick/申报附件%1"_s.arg(n);
        layFolder(parent + u'/' + kFolderName, "材料/a.pdf");
        const int stopped = testing::runBounded([&]() -> int {
            auto* next = new core::FolderReplacement(parent + u'/' + kFolderName);
            int count = 0;
            core::setFileOperationObserver([&] {
                if (++count == n)
                    std::_Exit(0);
            });
            if (!build(*next, "材料/a.pdf"))
                std::_Exit(3);
            next->commit();
            std::_Exit(1);
        });
        QVERIFY(stopped == 0 || stopped == 1);
        if (stopped == 1) {
            testing::removeFolderBytes(parent);
            break;
        }
        parents << parent;
    }
    QVERIFY(parents.size() > 3);
    QVERIFY(disk.remount());
    int meant = 0;
    for (const QString& parent : std::as_const(parents)) {
        const QString folder = parent + u'/' + kFolderName;
        core::putRightReplacements(parent);
        const ByteTree now = testing::folderBytes(folder);
        const bool done = now == meantTree();
        meant += done ? 1 : 0;
        QVERIFY2(done || filesHolding(folder, "edited") == QList<QByteArray>{"材料/a.pdf"}, qPrintable(parent));
        QVERIFY2(entryNames(parent) == (done ? QStringList{kFolderName, kFolderName + u".未整理1"_s} : QStringList{kFolderName}),
                 qPrintable(parent + u": "_s + entryNames(parent).join(u", "_s)));
        if (done)
            QCOMPARE(testing::readFile(folder + u".未整理1/材料/a.pdf"_s), QByteArray("edited"));
    }
    QVERIFY(meant > 0);
    QCOMPARE(core::takeSetAsideNotes(), QStringList());
}

void TestKeptAside::recordNamingAnotherFolder_data()
{
    // The record's kept folder, as its line gives it; whether it is believed.
    QTest::addColumn<QByteArray>("keptIn");
    QTest::addColumn<bool>("believed");
    QTest::newRow("its own, another number") << QByteArray("%E6%96%B0%E7%AB%8B(%E6%9F%90%E9%A1%B9%E7%9B%AE).%E6%9C%AA%E6%95%B4%E7%90%863") << true;
    QTest::newRow("another folder's") << QByteArray("%E5%85%B6%E4%BB%96.%E6%9C%AA%E6%95%B4%E7%90%861") << false;
    QTest::newRow("the folder itself") << QByteArray("%E6%96%B0%E7%AB%8B(%E6%9F%90%E9%A1%B9%E7%9B%AE)") << false;
    QTest::newRow("a path") << QByteArray("x%2F%E6%96%B0%E7%AB%8B(%E6%9F%90%E9%A1%B9%E7%9B%AE).%E6%9C%AA%E6%95%B4%E7%90%861") << false;
}

void TestKeptAside::recordNamingAnotherFolder()
{
    QFETCH(QByteArray, keptIn);
    QFETCH(bool, believed);
    FileSystemBack back;
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u'/' + kFolderName;
    layFolder(folder, "材料/a.pdf");
    // Killed right after the swap, before anything went into the kept folder; its record changed then.
    ByteTree killed;
    QMap<QByteArray, qint64> killedTimes;
    core::setFileOperationObserver([&] {
        QMap<QByteArray, qint64> times;
        const ByteTree now = testing::folderBytes(parent, true, &times);
        if (killed.isEmpty() && now.contains("新立(某项目)/VLMRN.xck") && !now.contains("新立(某项目).未整理1/材料/a.pdf")) {
            killed = now;
            killedTimes = times;
        }
    });
    {
        core::FolderReplacement next(folder);
        QVERIFY(build(next, "材料/a.pdf"));
        QCOMPARE(next.commit(), core::FolderOutcome::Done);
        core::waitForFolderRemovals();
    }
    core::setFileOperationObserver({});
    QVERIFY(!killed.isEmpty());
    testing::layFolderBytes(killed, parent, killedTimes);
    const QStringList known = entryNames(parent).filter(u".known"_s);
    QCOMPARE(known.size(), 1);
    const QString record = parent + u'/' + known.first();
    QByteArray bytes = testing::readFile(record);
    const qsizetype line = bytes.indexOf("\nkeptin ");
    QVERIFY(line > 0);
    bytes = bytes.left(line) + "\nkeptin " + keptIn + bytes.mid(bytes.indexOf('\n', line + 1));
    QVERIFY(testing::writeFile(record, bytes));
    QVERIFY(::chmod(QFile::encodeName(record).constData(), 0600) == 0);
    core::putRightReplacements(parent);
    QCOMPARE(testing::folderBytes(folder), meantTree());
    const QList<QByteArray> edited = filesHolding(parent, "edited");
    QCOMPARE(edited.size(), 1);
    const QStringList notes = core::takeSetAsideNotes();
    if (believed) {
        QCOMPARE(edited.first(), QByteArray("新立(某项目).未整理3/材料/a.pdf"));
        QCOMPARE(notes, QStringList());
    } else {
        // (Set aside with the old folder, and named; nothing goes elsewhere.)
        QVERIFY2(edited.first().startsWith("新立(某项目).未整理") && edited.first().endsWith("/材料/a.pdf"), edited.first().constData());
        QCOMPARE(notes.size(), 1);
        for (const QString& name : entryNames(parent))
            QVERIFY2(name.startsWith(kFolderName), qPrintable(name));
    }
}

void TestKeptAside::sameFileUnderAnotherNameNotMovedIn()
{
    // A file taken under another name (an entry's copy renamed) is one file with the new folder's. The
    // user writes it in place while the old folder waits; its removal is cut short and the next start
    // ends it: the file is in the folder already, under its new name.
    FileSystemBack back;
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u'/' + kFolderName;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(testing::writeFileBytes(folder, "材料/1.pdf", "document"));
    {
        core::FolderReplacement next(folder);
        QCOMPARE(next.open(), core::FolderOutcome::Done);
        QVERIFY(next.makeFolder(pathOf("材料")));
        QCOMPARE(next.take(pathOf("材料/1.pdf"), pathOf("材料/2.pdf")), core::FolderOutcome::Done);
        QVERIFY(next.writeIn(pathOf("VLMRN.xck"), "manifest") && next.writeIn(pathOf("材料清单.txt"), "list") && next.sync());
        QCOMPARE(next.commit(), core::FolderOutcome::Done);
    }
    QFile file(folder + u"/材料/2.pdf"_s);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(file.write("the user's edit"), qint64(15));
    file.close();
    core::interruptFileOperationAt(1);
    core::waitForFolderRemovals();
    core::interruptFileOperationAt(0);
    QVERIFY(!entryNames(parent).filter(u".velmora-"_s).isEmpty());
    core::putRightReplacements(parent);
    QCOMPARE(testing::folderBytes(folder), (ByteTree{{"材料", "folder"}, {"材料/2.pdf", "file:the user's edit"},
                                                     {"VLMRN.xck", "file:manifest"}, {"材料清单.txt", "file:list"}}));
    QCOMPARE(entryNames(parent), QStringList{kFolderName});
    QCOMPARE(core::takeSetAsideNotes(), QStringList());
}

QTEST_GUILESS_MAIN(TestKeptAside)
#include "tst_keptaside.moc"
