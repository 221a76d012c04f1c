// A folder replaced as a whole: built beside it and swapped in (by an exchange of names, or by two
// renames where the file system cannot exchange them), never changing the folder before the swap,
// never following a link or leaving the file system when the old folder is removed; and what a
// replacement that did not end leaves beside the folder put right, touching nothing else.
#include "BoundedChild.h"
#include "AttributeTools.h"
#include "FileSystemBack.h"
#include "FolderState.h"
#include "TestFiles.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/TreeRemoval.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QMutex>
#include <QThread>
#include <QtTest>

#include <csignal>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using testing::entryNames;
using testing::readFile;
using testing::writeFile;

namespace {

QMap<QString, QByteArray> treeOf(const QString& root, QMap<QString, qint64>* times = nullptr)
{
    return testing::folderContent(root, false, times);
}

ino_t numberOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Lays out `files` ("path" or "path/" for a folder) below `root`, each file holding its own path.
void lay(const QString& root, const QStringList& files)
{
    for (const QString& file : files) {
        if (file.endsWith(u'/')) {
            QDir().mkpath(root + u'/' + file);
            continue;
        }
        QDir().mkpath(QFileInfo(root + u'/' + file).path());
        writeFile(root + u'/' + file, file.toUtf8());
    }
}

// A record of what a replacement knew, with `lines` ("file ...", "folder ...", "mark ..."), the
// replacement being the folder `replacement` (by its numbers; none when ""), the old folder none.
QByteArray knownRecord(const QStringList& lines, const QString& replacement = QString())
{
    struct stat st {};
    if (!replacement.isEmpty())
        ::lstat(QFile::encodeName(replacement).constData(), &st);
    QByteArray out = "velmora-known 4\nroot " + QByteArray::number(st.st_dev) + ' ' + QByteArray::number(st.st_ino)
                     + " none\nold 0 0 none\n";
    for (const QString& line : lines)
        out += line.toUtf8() + '\n';
    return out + "end\n";
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// The entries beside `folder` in `parent` (the program's own) that let more users in than `folder` does:
// a folder of one more open than the folder of `folder` it replaces (its top: `folder` itself; one
// that replaces none: none), a record readable by others.
QStringList moreOpenBeside(const QString& parent, const QString& folder)
{
    QStringList opened;
    const mode_t top = modeOf(folder) & 077;  // (to other users)
    for (const QString& name : entryNames(parent)) {
        const QString path = parent + u'/' + name;
        if (!name.startsWith(u".velmora-"_s))
            continue;
        const mode_t mode = modeOf(path);
        if (!S_ISDIR(mode)) {
            if (mode & 077)
                opened << name;
            continue;
        }
        if (QFileInfo::exists(folder) && (mode & 077 & ~top))
            opened << name;
        QDirIterator it(path, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString sub = it.next();
            const QString like = folder + sub.mid(path.size());
            if (QFileInfo(like).isDir() && (modeOf(sub) & 077 & ~(modeOf(like) & 077)))
                opened << sub.mid(parent.size() + 1);
        }
    }
    return opened;
}

// The files every store writes anew, which its record names.
bool writesStoresOwn(core::FolderReplacement& next)
{
    return next.writeIn(core::EntryPath::fromText(u"VLMRN.xck"_s), "manifest") && next.writeIn(core::EntryPath::fromText(u"材料清单.txt"_s), "list");
}

// The record's line of the file `relative` of `folder` as it is now, not taken under its own name.
QString fileLine(const QString& folder, const QString& relative)
{
    struct stat st {};
    ::lstat(QFile::encodeName(folder + u'/' + relative).constData(), &st);
    return u"file %1 %2 %3 %4 0 %5"_s.arg(st.st_dev).arg(st.st_ino).arg(st.st_size)
        .arg(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
        .arg(QString::fromLatin1(QFile::encodeName(relative).toPercentEncoding()));
}

// The record's mark of the file `relative` of `folder` as it is now: a file written anew.
QString markLine(const QString& folder, const QString& relative)
{
    struct stat st {};
    ::lstat(QFile::encodeName(folder + u'/' + relative).constData(), &st);
    return u"mark %1 %2 %3"_s.arg(st.st_size).arg(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
        .arg(QString::fromLatin1(QFile::encodeName(relative).toPercentEncoding()));
}

using testing::FileSystemBack;

}  // namespace

class TestFolderReplacement : public QObject {
    Q_OBJECT

private slots:
    void replacesWhole_data();
    void replacesWhole();
    void takesTheUsersFilesAsTheyAre_data();
    void takesTheUsersFilesAsTheyAre();
    void takesAgainWhatChanged();
    void oldFolderRemovedWithoutFollowingLinks();
    void stoppedAnywhereLeavesOldOrNew_data();
    void stoppedAnywhereLeavesOldOrNew();
    void putRight_data();
    void putRight();
    void setAsideWhereRenamesTakeNoFlags();
    void folderRemovedWhole();
    void wholeRemovalOfUnreadableFolders();
    void putRightBesideALinkedFolder_data();
    void putRightBesideALinkedFolder();
    void putRightNeverBesideALinkedFolderOfOthers_data();
    void putRightNeverBesideALinkedFolderOfOthers();
    void killedAfterTheUserSavedInTheNewFolder_data();
    void killedAfterTheUserSavedInTheNewFolder();
    void keptWhatWasWrittenDuringIt_data();
    void keptWhatWasWrittenDuringIt();
    void longNamesEnd_data();
    void longNamesEnd();
    void removalStoppedAnywhereKeepsWhatWasWritten();
    void removalNamesWhatItMovedInBelowTheFolder_data();
    void removalNamesWhatItMovedInBelowTheFolder();
    void waitsForTheRemovalOfTheOldFolder();
    void mountPointsRefused();
    void wholeRemovalLeavesMountsAlone_data();
    void wholeRemovalLeavesMountsAlone();
};

void TestFolderReplacement::replacesWhole_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("exchange");
    QTest::newRow("a first replacement") << false << true;
    QTest::newRow("exchanged") << true << true;
    QTest::newRow("by two renames") << true << false;
}

void TestFolderReplacement::replacesWhole()
{
    QFETCH(bool, exists);
    QFETCH(bool, exchange);
    FileSystemBack back;
    core::refuseFolderExchange(!exchange);
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/申报附件/新立(某项目)"_s;
    QDir().mkpath(QFileInfo(folder).path());
    if (exists)
        lay(folder, {u"old.txt"_s, u"材料/a.pdf"_s});
    core::FolderReplacement next(folder);
    QCOMPARE(next.open(), core::FolderOutcome::Done);
    next.leaveOut(core::EntryPath::fromText(u"old.txt"_s));
    next.leaveOut(core::EntryPath::fromText(u"材料"_s));
    QVERIFY(next.makeFolder(core::EntryPath::fromText(u"材料"_s)));
    QVERIFY(next.writeIn(core::EntryPath::fromText(u"材料/b.pdf"_s), "new"));
    QVERIFY(next.writeIn(core::EntryPath::fromText(u"new.txt"_s), "text"));
    QVERIFY(writesStoresOwn(next));
    // Nothing of the folder changes before the swap.
    QCOMPARE(treeOf(folder).size(), exists ? 3 : 0);
    QVERIFY(next.sync());
    QCOMPARE(next.commit(), core::FolderOutcome::Done);
    core::waitForFolderRemovals();
    const QMap<QString, QByteArray> expected{{u"材料"_s, "folder"}, {u"材料/b.pdf"_s, "file:new"}, {u"new.txt"_s, "file:text"},
                                             {u"VLMRN.xck"_s, "file:manifest"}, {u"材料清单.txt"_s, "file:list"}};
    QCOMPARE(treeOf(folder), expected);
    QCOMPARE(entryNames(QFileInfo(folder).path()), QStringList{u"新立(某项目)"_s});
}

void TestFolderReplacement::takesTheUsersFilesAsTheyAre_data()
{
    QTest::addColumn<bool>("hardLinks");
    QTest::newRow("by hard links") << true;
    QTest::newRow("carried where there are none") << false;
}

void TestFolderReplacement::takesTheUsersFilesAsTheyAre()
{
    QFETCH(bool, hardLinks);
    FileSystemBack back;
    core::refuseHardLinks(!hardLinks);
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/s"_s;
    lay(folder, {u"notes.txt"_s, u"照片/1.jpg"_s, u"照片/深/2.jpg"_s, u"空/"_s});
    QFile::link(dir.path() + u"/elsewhere"_s, folder + u"/link"_s);  // names a folder that is not there
    const QMap<QString, QByteArray> before = treeOf(folder);
    core::FolderReplacement next(folder);
    QCOMPARE(next.open(), core::FolderOutcome::Done);
    for (const QString& name : {u"notes.txt"_s, u"照片"_s, u"link"_s, u"空"_s})
        QCOMPARE(next.take(core::EntryPath::fromText(name), core::EntryPath::fromText(name)), core::FolderOutcome::Done);
    const ino_t number = numberOf(folder + u"/notes.txt"_s);
    // (Without hard links a file is never copied: it is moved in after the swap.)
    for (const QString& file : {u"notes.txt"_s, u"照片/1.jpg"_s, u"照片/深/2.jpg"_s}) {
        QVERIFY(next.holds(core::EntryPath::fromText(file)));
        QCOMPARE(numberOf(next.path() + u'/' + file) != 0, hardLinks);
    }
    if (hardLinks)
        QCOMPARE(treeOf(next.path()), before);
    QCOMPARE(numberOf(next.path() + u"/notes.txt"_s) == number, hardLinks);
    QVERIFY(QFileInfo(next.path() + u"/link"_s).isSymLink());
    QCOMPARE(next.commit(), core::FolderOutcome::Done);
    core::waitForFolderRemovals();
    QCOMPARE(treeOf(folder), before);
    QCOMPARE(numberOf(folder + u"/notes.txt"_s), number);
}

void TestFolderReplacement::takesAgainWhatChanged()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/s"_s;
    lay(folder, {u"a.txt"_s, u"b.txt"_s});
    core::FolderReplacement next(folder);
    QCOMPARE(next.open(), core::FolderOutcome::Done);
    QCOMPARE(next.take(core::EntryPath::fromText(u"a.txt"_s), core::EntryPath::fromText(u"a.txt"_s)), core::FolderOutcome::Done);
    QCOMPARE(next.take(core::EntryPath::fromText(u"b.txt"_s), core::EntryPath::fromText(u"b.txt"_s)), core::FolderOutcome::Done);
    // Meanwhile the user saves a.txt anew (another file under its name) and adds c.txt.
    writeFile(folder + u"/a.txt.new"_s, "saved again");
    QVERIFY(::rename(QFile::encodeName(folder + u"/a.txt.new"_s).constData(), QFile::encodeName(folder + u"/a.txt"_s).constData()) == 0);
    writeFile(folder + u"/c.txt"_s, "added");
    for (const QString& name : entryNames(folder))
        QCOMPARE(next.take(core::EntryPath::fromText(name), core::EntryPath::fromText(name)), core::FolderOutcome::Done);
    QCOMPARE(readFile(next.path() + u"/a.txt"_s), QByteArray("saved again"));
    QCOMPARE(readFile(next.path() + u"/c.txt"_s), QByteArray("added"));
    QCOMPARE(readFile(next.path() + u"/b.txt"_s), QByteArray("b.txt"));
}

void TestFolderReplacement::oldFolderRemovedWithoutFollowingLinks()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/s"_s;
    const QString outside = dir.path() + u"/outside"_s;
    lay(outside, {u"keep.txt"_s, u"sub/keep.txt"_s});
    lay(folder, {u"ro/a.txt"_s});
    QFile::link(outside, folder + u"/to-outside"_s);
    QFile::link(outside + u"/keep.txt"_s, folder + u"/ro/file-link"_s);
    QVERIFY(QFile::setPermissions(folder + u"/ro"_s, QFile::ReadOwner | QFile::ExeOwner));
    const QMap<QString, QByteArray> outsideBefore = treeOf(outside);
    core::FolderReplacement next(folder);
    QCOMPARE(next.open(), core::FolderOutcome::Done);
    next.leaveOut(core::EntryPath::fromText(u"ro"_s));
    next.leaveOut(core::EntryPath::fromText(u"to-outside"_s));
    QVERIFY(next.writeIn(core::EntryPath::fromText(u"new.txt"_s), "new"));
    QVERIFY(writesStoresOwn(next));
    QCOMPARE(next.commit(), core::FolderOutcome::Done);
    core::waitForFolderRemovals();
    QCOMPARE(entryNames(folder), (QStringList{u"VLMRN.xck"_s, u"new.txt"_s, u"材料清单.txt"_s}));
    QCOMPARE(entryNames(dir.path()), (QStringList{u"outside"_s, u"s"_s}));
    QCOMPARE(treeOf(outside), outsideBefore);
}

void TestFolderReplacement::stoppedAnywhereLeavesOldOrNew_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<int>("mode");  // of the folder and its folders; 0: as made
    QTest::newRow("a first replacement") << false << true << true << 0;
    QTest::newRow("exchanged") << true << true << true << 0;
    QTest::newRow("by two renames") << true << false << true << 0;
    QTest::newRow("by two renames, copied") << true << false << false << 0;
    QTest::newRow("exchanged, folders 700") << true << true << true << 0700;
    QTest::newRow("by two renames, copied, folders 750") << true << false << false << 0750;
    QTest::newRow("exchanged, folders 555") << true << true << true << 0555;
}

void TestFolderReplacement::stoppedAnywhereLeavesOldOrNew()
{
    QFETCH(bool, exists);
    QFETCH(bool, exchange);
    QFETCH(bool, hardLinks);
    QFETCH(int, mode);
    FileSystemBack back;
    core::refuseFolderExchange(!exchange);
    core::refuseHardLinks(!hardLinks);
    // What a folder holds, by the bytes of its names, with the modes of its folders and its own.
    const auto treeOf = [](const QString& root, QMap<QByteArray, qint64>* times = nullptr) {
        QMap<QByteArray, QByteArray> tree = testing::folderBytes(root, true, times);
        struct stat st {};
        if (::lstat(QFile::encodeName(root).constData(), &st) == 0)
            tree.insert(".", "folder:" + QByteArray::number(st.st_mode & 07777, 8));
        return tree;
    };
    // The user's entries of names that are not UTF-8 (Latin-1, a GBK folder) and of a left-out file's
    // name in another letter case.
    const QList<QByteArray> users{"caf\xe9.txt", "\xd5\xd5\xc6\xac", "材料/A.PDF"};
    // Killed before each file operation: what the kill left, put right as the next start does, is the
    // old folder or the new one, with nothing beside it.
    for (int n = 1;; ++n) {
        QVERIFY2(n < 200, "the replacement never ended");
        QTemporaryDir dir;
        const QString parent = dir.path() + u"/申报附件"_s;
        const QString folder = parent + u"/新立(某项目)"_s;
        // (The temporary folder's own removal reads names as text: these go here.)
        const auto removeNames = qScopeGuard([&] { testing::removeFolderBytes(parent); });
        QDir().mkpath(parent);
        if (exists) {
            lay(folder, {u"kept.txt"_s, u"gone.txt"_s, u"材料/a.pdf"_s, u"用户/b.txt"_s});
            for (const QByteArray& file : {QByteArray("caf\xe9.txt"), QByteArray("\xd5\xd5\xc6\xac/\xe9.txt"), QByteArray("材料/A.PDF")})
                QVERIFY(testing::writeFileBytes(folder, file, file));
        }
        for (const QString& sub : {u"材料"_s, u"用户"_s, QString()})
            if (exists && mode != 0)
                QVERIFY(::chmod(QFile::encodeName(folder + u'/' + sub).constData(), mode_t(mode)) == 0);
        const QMap<QByteArray, QByteArray> before = treeOf(folder);
        QMap<QByteArray, QByteArray> kept;
        QMap<QByteArray, qint64> keptTimes;
        int count = 0;
        QStringList opened;  // what was more open beside the folder than what it replaces, at a stop
        core::setFileOperationObserver([&] {
            if (++count == n) {
                kept = treeOf(parent, &keptTimes);
                opened = moreOpenBeside(parent, folder);
            }
        });
        {
            core::FolderReplacement next(folder);
            if (next.open() == core::FolderOutcome::Done && next.makeFolder(core::EntryPath::fromText(u"材料"_s))
                && next.writeIn(core::EntryPath::fromText(u"材料/b.pdf"_s), "new") && next.writeIn(core::EntryPath::fromText(u"VLMRN.xck"_s), "manifest")
                && next.writeIn(core::EntryPath::fromText(u"材料清单.txt"_s), "list")
                && (!exists
                    || (next.take(core::EntryPath::fromText(u"kept.txt"_s), core::EntryPath::fromText(u"kept.txt"_s)) == core::FolderOutcome::Done
                        && next.take(core::EntryPath::fromText(u"用户"_s), core::EntryPath::fromText(u"用户"_s)) == core::FolderOutcome::Done
                        && std::all_of(users.cbegin(), users.cend(), [&](const QByteArray& user) {
                               const auto path = core::EntryPath::fromBytes(user);
                               return next.take(path, path) == core::FolderOutcome::Done;
                           })))
                && next.sync()) {
                next.leaveOut(core::EntryPath::fromText(u"gone.txt"_s));
                next.leaveOut(core::EntryPath::fromText(u"材料/a.pdf"_s));
                QCOMPARE(next.commit(), core::FolderOutcome::Done);
            }
            core::waitForFolderRemovals();
        }
        core::setFileOperationObserver({});
        QVERIFY2(opened.isEmpty(), qPrintable(u"stopped before operation %1: %2"_s.arg(n).arg(opened.join(u", "_s))));
        const QMap<QByteArray, QByteArray> meant = treeOf(folder);
        QVERIFY(meant.contains("材料/b.pdf"));
        for (const QByteArray& file : {QByteArray("caf\xe9.txt"), QByteArray("\xd5\xd5\xc6\xac/\xe9.txt"), QByteArray("材料/A.PDF")})
            QCOMPARE(meant.value(file), exists ? "file:" + file : QByteArray());
        // Each folder as the one it replaced.
        if (exists && mode != 0)
            for (const QByteArray sub : {".", "材料", "用户"})
                QCOMPARE(meant.value(sub), "folder:" + QByteArray::number(mode, 8));
        QCOMPARE(entryNames(parent), QStringList{u"新立(某项目)"_s});
        if (count < n)
            break;
        // The kill's folder, laid out again (its files get other numbers, as on a disk mounted anew).
        kept.remove(".");
        testing::layFolderBytes(kept, parent, keptTimes);
        core::putRightReplacements(parent);
        const QMap<QByteArray, QByteArray> now = treeOf(folder);
        QVERIFY2(now == before || now == meant, qPrintable(u"killed before operation %1"_s.arg(n)));
        QVERIFY2(entryNames(parent) == (now.isEmpty() && !exists && !QFileInfo::exists(folder) ? QStringList() : QStringList{u"新立(某项目)"_s}),
                 qPrintable(u"killed before operation %1: %2"_s.arg(n).arg(entryNames(parent).join(u", "_s))));
    }
}

void TestFolderReplacement::putRight_data()
{
    // What is laid out beside the folder (".next", ".old" and the record of its name, by its hash),
    // with the folder itself; what is there once put right, by name, with "s" the folder's content.
    QTest::addColumn<QStringList>("laid");
    QTest::addColumn<QStringList>("after");
    // "V:" is what was set aside under a visible name ("<name>.未整理1", or "存储目录.未整理1" where the
    // record names no folder), with what it holds.
    QTest::newRow("a new folder beside the folder goes") << QStringList{u"S"_s, u"N"_s, u"R"_s} << QStringList{u"S:s"_s};
    QTest::newRow("a new folder beside the folder, its record written, goes")
        << QStringList{u"S"_s, u"N"_s, u"R"_s, u"K"_s} << QStringList{u"S:s"_s};
    // (What the record does not know of the old folder is the user's: moved into the folder.)
    QTest::newRow("the old folder beside the folder is settled by its record")
        << QStringList{u"S"_s, u"A"_s, u"R"_s, u"K"_s} << QStringList{u"S:a,s"_s};
    QTest::newRow("the old folder beside the folder without a record is set aside")
        << QStringList{u"S"_s, u"A"_s, u"R"_s} << QStringList{u"S:s"_s, u"V:新立(某项目).未整理1:a"_s};
    QTest::newRow("the old folder beside the folder with a record of the earlier format is set aside")
        << QStringList{u"S"_s, u"A"_s, u"R"_s, u"K-2"_s} << QStringList{u"S:s"_s, u"V:新立(某项目).未整理1:a"_s};
    // (The format before the old folder's own identity was recorded: it counts as missing.)
    QTest::newRow("the old folder beside the folder with a record of the format before is set aside")
        << QStringList{u"S"_s, u"A"_s, u"R"_s, u"K-3"_s} << QStringList{u"S:s"_s, u"V:新立(某项目).未整理1:a"_s};
    QTest::newRow("the old folder beside the folder with a record cut short is set aside")
        << QStringList{u"S"_s, u"A"_s, u"R"_s, u"K-cut"_s} << QStringList{u"S:s"_s, u"V:新立(某项目).未整理1:a"_s};
    QTest::newRow("a new folder with a record cut short is set aside")
        << QStringList{u"S"_s, u"N"_s, u"R"_s, u"K-cut"_s} << QStringList{u"S:s"_s, u"V:新立(某项目).未整理1:n"_s};
    QTest::newRow("a first replacement cut short goes") << QStringList{u"N"_s, u"R"_s} << QStringList{};
    QTest::newRow("between two renames: the new folder takes the name")
        << QStringList{u"N"_s, u"A"_s, u"R"_s, u"K"_s} << QStringList{u"S:a,n"_s};
    QTest::newRow("between two renames without a record: both set aside")
        << QStringList{u"N"_s, u"A"_s, u"R"_s} << QStringList{u"V:新立(某项目).未整理1:n"_s, u"V:新立(某项目).未整理2:a"_s};
    QTest::newRow("an old folder alone is set aside") << QStringList{u"A"_s, u"R"_s} << QStringList{u"V:新立(某项目).未整理1:a"_s};
    // (Beside a folder its record cannot tell for the replacement: an old folder whose removal got as far
    // as emptying it goes, one that still holds anything is set aside.)
    QTest::newRow("an old folder left empty beside a folder not told for the replacement goes")
        << QStringList{u"S"_s, u"A-empty"_s, u"R"_s, u"K-marks"_s} << QStringList{u"S:s"_s};
    QTest::newRow("an old folder not emptied beside a folder not told for the replacement is set aside")
        << QStringList{u"S"_s, u"A"_s, u"R"_s, u"K-marks"_s} << QStringList{u"S:s"_s, u"V:新立(某项目).未整理1:a"_s};
    // (Right after an exchange of the two names the old folder lies under the new folder's name. Where
    // the disk's times are coarse, its manifest and list, of the same size, may look as the ones written
    // anew do; that it holds them as they were when left out tells it: set aside, never removed whole.)
    QTest::newRow("the old folder under the new folder's name, its manifest and list as the ones written anew, is set aside")
        << QStringList{u"S"_s, u"N-old"_s, u"R"_s, u"K-coarse"_s}
        << QStringList{u"S:s"_s, u"V:新立(某项目).未整理1:VLMRN.xck,a,材料清单.txt"_s};
    QTest::newRow("a record alone goes") << QStringList{u"S"_s, u"R"_s} << QStringList{u"S:s"_s};
    QTest::newRow("no record: nothing can be named, both set aside")
        << QStringList{u"N"_s, u"A"_s} << QStringList{u"V:存储目录.未整理1:n"_s, u"V:存储目录.未整理2:a"_s};
    QTest::newRow("a record of another name is no record")
        << QStringList{u"N"_s, u"A"_s, u"R-other"_s} << QStringList{u"V:存储目录.未整理1:n"_s, u"V:存储目录.未整理2:a"_s};
    QTest::newRow("the storage folder a link: its old folder set aside, nothing written through it")
        << QStringList{u"S-link"_s, u"A-outside"_s, u"R"_s, u"K-outside"_s}
        << QStringList{u"S-link"_s, u"V:新立(某项目).未整理1:.bashrc,.config"_s};
    // What stands under these names and is not of the kind made there: a link goes, never what it
    // names; anything else is set aside.
    QTest::newRow("a file in the place of the new folder is set aside")
        << QStringList{u"S"_s, u"N-file"_s} << QStringList{u"S:s"_s, u"V:存储目录.未整理1"_s};
    QTest::newRow("a file in the place of the new folder of a folder not made yet is set aside")
        << QStringList{u"N-file"_s} << QStringList{u"V:存储目录.未整理1"_s};
    QTest::newRow("a link in the place of the new folder goes") << QStringList{u"S"_s, u"N-link"_s} << QStringList{u"S:s"_s};
    QTest::newRow("a file in the place of the old folder is set aside")
        << QStringList{u"S"_s, u"A-file"_s, u"R"_s} << QStringList{u"S:s"_s, u"V:新立(某项目).未整理1"_s};
    QTest::newRow("a link in the place of the old folder goes") << QStringList{u"S"_s, u"A-link"_s} << QStringList{u"S:s"_s};
    QTest::newRow("a folder in the place of the record is set aside")
        << QStringList{u"S"_s, u"R-folder"_s} << QStringList{u"S:s"_s, u"V:存储目录.未整理1:r"_s};
    QTest::newRow("a link in the place of the record goes") << QStringList{u"S"_s, u"R-link"_s} << QStringList{u"S:s"_s};
    QTest::newRow("a folder in the place of what was known is set aside")
        << QStringList{u"S"_s, u"K-folder"_s} << QStringList{u"S:s"_s, u"V:存储目录.未整理1:k"_s};
}

void TestFolderReplacement::putRight()
{
    QFETCH(QStringList, laid);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const core::FolderPlaces places = core::folderPlacesFor(parent + u"/新立(某项目)"_s);
    QDir().mkpath(parent);
    // The user's own files beside it, which no putting right reads or removes.
    lay(parent, {u".velmora-notes.txt"_s, u"其他项目/a.pdf"_s});
    QFile::link(dir.path(), parent + u"/.velmora-0123456789abcdef.next"_s);
    const QString elsewhere = dir.path() + u"/elsewhere"_s;
    lay(elsewhere, {u"e"_s});
    const QString home = dir.path() + u"/home"_s;
    QDir().mkpath(home);
    for (const QString& what : laid) {
        if (what == u"S")
            lay(places.target, {u"s"_s});
        else if (what == u"N")
            lay(places.next, {u"n"_s});
        else if (what == u"A")
            lay(places.old, {u"a"_s});
        else if (what == u"R")
            writeFile(places.record, places.name.toUtf8());
        else if (what == u"R-other")
            writeFile(places.record, "新立(另一个项目)");
        else if (what == u"N-file")
            writeFile(places.next, "n");
        else if (what == u"N-old")
            lay(places.next, {u"VLMRN.xck"_s, u"材料清单.txt"_s, u"a"_s});
        else if (what == u"A-empty")
            QDir().mkpath(places.old);
        else if (what == u"A-file")
            writeFile(places.old, "a");
        else if (what == u"N-link")
            QFile::link(elsewhere, places.next);
        else if (what == u"A-link")
            QFile::link(elsewhere, places.old);
        else if (what == u"R-folder")
            lay(places.record, {u"r"_s});
        else if (what == u"R-link")
            QFile::link(elsewhere + u"/e"_s, places.record);
        else if (what == u"K-folder")
            lay(places.known, {u"k"_s});
        else if (what == u"K")
            writeFile(places.known, knownRecord({}, QFileInfo::exists(places.next) ? places.next : places.target));
        else if (what == u"K-2")
            writeFile(places.known, knownRecord({}, places.target)
                                        .replace("velmora-known 4", "velmora-known 2")
                                        .replace("old 0 0 none\n", "")
                                        .replace(" none\n", "\n"));
        else if (what == u"K-3")
            writeFile(places.known, knownRecord({}, places.target).replace("velmora-known 4", "velmora-known 3").replace("old 0 0 none\n", ""));
        else if (what == u"K-coarse")
            writeFile(places.known, knownRecord({markLine(places.next, u"VLMRN.xck"_s), markLine(places.next, u"材料清单.txt"_s),
                                                 u"mark 3 1 %E6%96%B0.pdf"_s, fileLine(places.next, u"VLMRN.xck"_s),
                                                 fileLine(places.next, u"材料清单.txt"_s)}));
        else if (what == u"K-marks")
            writeFile(places.known, knownRecord({u"mark 8 1 VLMRN.xck"_s, u"mark 4 1 %E6%9D%90%E6%96%99%E6%B8%85%E5%8D%95.txt"_s}));
        else if (what == u"K-cut")
            writeFile(places.known, knownRecord({}).chopped(2));
        else if (what == u"S-link") {
            lay(home, {u".bashrc"_s});
            QFile::link(home, places.target);
        } else if (what == u"A-outside")
            lay(places.old, {u".bashrc"_s, u".config/autostart/x.desktop"_s});
        else if (what == u"K-outside")
            writeFile(places.known, knownRecord({u"file 0 0 0 0 1 .bashrc"_s, u"folder .config"_s,
                                                 u"folder .config/autostart"_s}));
    }
    const QMap<QString, QByteArray> homeBefore = treeOf(home);
    core::putRightReplacements(parent);
    // A link goes; what it named stays.
    QCOMPARE(entryNames(elsewhere), QStringList{u"e"_s});

    // Nothing was written through the link.
    QCOMPARE(treeOf(home), homeBefore);

    QStringList found;
    auto label = [&](const QString& path) {
        return path == places.target ? u"S"_s : path == places.next ? u"N"_s : path == places.old ? u"A"_s : u"R-other"_s;
    };
    for (const QString& path : {places.target, places.next, places.old, places.record, places.known})
        if (QFileInfo(path).isSymLink())
            found << label(path) + u"-link"_s;
        else if (QFileInfo(path).isDir())
            found << label(path) + u':' + entryNames(path).join(u',');
        else if (QFileInfo::exists(path))
            found << label(path);
    QStringList told;
    for (const QString& name : entryNames(parent))
        if (name.contains(u".未整理"_s)) {
            const QString path = parent + u'/' + name;
            found << u"V:"_s + name + (QFileInfo(path).isDir() ? u':' + entryNames(path).join(u',') : QString());
            told << path;
        }
    found.sort();
    QCOMPARE(found, after);
    // What was set aside is told.
    const QStringList notes = core::takeSetAsideNotes();
    for (const QString& path : std::as_const(told))
        QVERIFY2(notes.contains(path), qPrintable(path));
    // Nothing left blocks the next replacement of the folder.
    if (!QFileInfo(places.target).isSymLink()) {
        core::FolderReplacement next(places.target);
        QCOMPARE(next.open(), core::FolderOutcome::Done);
    }
    // Every such name there is the program's: a link under one goes, not what it names.
    QVERIFY(!QFileInfo::exists(parent + u"/.velmora-0123456789abcdef.next"_s) && QFileInfo(dir.path()).isDir());
    QCOMPARE(readFile(parent + u"/.velmora-notes.txt"_s), QByteArray(".velmora-notes.txt"));
    QCOMPARE(readFile(parent + u"/其他项目/a.pdf"_s), QByteArray("其他项目/a.pdf"));
    QVERIFY(QFileInfo::exists(dir.path() + u"/申报附件"_s));
}

// A file system that takes no rename flags (a network or FUSE one): a leftover is still set aside under
// a name nothing has yet, and the folder can be stored again.
void TestFolderReplacement::setAsideWhereRenamesTakeNoFlags()
{
    FileSystemBack back;
    core::refuseFolderExchange(true);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const core::FolderPlaces places = core::folderPlacesFor(parent + u"/新立(某项目)"_s);
    lay(places.target, {u"s"_s});
    lay(parent + u"/新立(某项目).未整理1"_s, {u"earlier"_s});
    lay(places.old, {u"a"_s});
    writeFile(places.record, places.name.toUtf8());
    core::putRightReplacements(parent);
    QCOMPARE(entryNames(parent), (QStringList{u"新立(某项目)"_s, u"新立(某项目).未整理1"_s, u"新立(某项目).未整理2"_s}));
    QCOMPARE(entryNames(parent + u"/新立(某项目).未整理1"_s), QStringList{u"earlier"_s});
    QCOMPARE(entryNames(parent + u"/新立(某项目).未整理2"_s), QStringList{u"a"_s});
    QCOMPARE(core::takeSetAsideNotes(), QStringList{parent + u"/新立(某项目).未整理2"_s});
    core::FolderReplacement next(places.target);
    QCOMPARE(next.open(), core::FolderOutcome::Done);
}

void TestFolderReplacement::folderRemovedWhole()
{
    // Killed before each of its operations, the folder is whole or gone once put right.
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the removal never ended");
        QTemporaryDir dir;
        const QString parent = dir.path() + u"/p"_s;
        const QString folder = parent + u"/f"_s;
        lay(folder, {u"a.txt"_s, u"sub/b.txt"_s});
        const QMap<QString, QByteArray> before = treeOf(folder);
        core::interruptFileOperationAt(n);
        const core::FolderOutcome outcome = core::removeFolderWhole(folder);
        const bool stopped = core::fileOperationsSoFar() >= n;
        core::interruptFileOperationAt(0);
        if (!stopped) {
            QCOMPARE(outcome, core::FolderOutcome::Done);
            QCOMPARE(entryNames(parent), QStringList());
            break;
        }
        core::putRightReplacements(parent);
        const QMap<QString, QByteArray> now = treeOf(folder);
        QVERIFY2(now == before || (now.isEmpty() && !QFileInfo::exists(folder)), qPrintable(u"stopped at %1"_s.arg(n)));
        QCOMPARE(entryNames(parent), now.isEmpty() ? QStringList() : QStringList{u"f"_s});
    }
}

// Folders the user cannot read or open (mode 000, or search only) are removed with the rest; as root
// every folder can be read, so the removal runs as another user.
void TestFolderReplacement::wholeRemovalOfUnreadableFolders()
{
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/p"_s;
    QDir().mkpath(parent);
    const auto removeAll = [&]() -> bool {
        lay(parent + u"/f"_s, {u"a.txt"_s, u"closed/deep/b.txt"_s, u"search-only/c.txt"_s});
        if (::chmod(QFile::encodeName(parent + u"/f/closed"_s).constData(), 0) != 0
            || ::chmod(QFile::encodeName(parent + u"/f/search-only"_s).constData(), 0300) != 0)
            return false;
        return core::removeFolderWhole(parent + u"/f"_s) == core::FolderOutcome::Done && entryNames(parent).isEmpty();
    };
    if (::geteuid() != 0) {
        QVERIFY(removeAll());
        return;
    }
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    QVERIFY(::chown(QFile::encodeName(parent).constData(), 65534, 65534) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool removed = ::setgid(65534) == 0 && ::setuid(65534) == 0 && removeAll();
        std::_Exit(removed ? 0 : 1);
    }
    int status = 0;
    QVERIFY(child > 0 && ::waitpid(child, &status, 0) == child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(entryNames(parent).join(u',')));
    QCOMPARE(entryNames(parent), QStringList());
}

void TestFolderReplacement::putRightBesideALinkedFolder_data()
{
    // What a replacement cut short left beside the storage folder Y that the link S leads to: Y holds
    // current.txt, the replacement new.txt, the old folder aside old.txt (and Y, or where it is aside
    // the replacement, the stored manifest).
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<bool>("nextThere");
    QTest::addColumn<bool>("oldAside");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cut short between its two renames") << false << true << true << u"new.txt"_s;
    QTest::newRow("cut short while it was built") << true << true << false << u"current.txt"_s;
    QTest::newRow("cut short while the old folder was removed") << true << false << true << u"current.txt"_s;
}

// Putting right the folder that holds a link to a folder elsewhere settles that folder's replacement
// too, by the link (which leads nowhere while the folder is aside).
void TestFolderReplacement::putRightBesideALinkedFolder()
{
    QFETCH(bool, folderThere);
    QFETCH(bool, nextThere);
    QFETCH(bool, oldAside);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString real = dir.path() + u"/elsewhere"_s;
    QDir().mkpath(parent);
    QDir().mkpath(real);
    QVERIFY(QFile::link(real + u"/Y"_s, parent + u"/S"_s));
    const core::FolderPlaces places = core::folderPlacesFor(parent + u"/S"_s);
    QCOMPARE(places.target, real + u"/Y"_s);
    writeFile(places.record, "Y");
    if (folderThere)
        lay(places.target, {u"current.txt"_s, u"VLMRN.xck"_s});
    if (nextThere)
        lay(places.next, folderThere ? QStringList{u"new.txt"_s} : QStringList{u"new.txt"_s, u"VLMRN.xck"_s});
    if (oldAside) {
        // (The old folder aside comes with the record of what was known of it.)
        lay(places.old, {u"old.txt"_s});
        writeFile(places.known, knownRecord({fileLine(places.old, u"old.txt"_s)}, folderThere ? places.target : places.next));
    }
    core::putRightReplacements(parent);
    QCOMPARE(entryNames(places.target), (QStringList{u"VLMRN.xck"_s, expected}));
    QCOMPARE(entryNames(real), QStringList{u"Y"_s});
    QCOMPARE(entryNames(parent), QStringList{u"S"_s});
}

void TestFolderReplacement::putRightNeverBesideALinkedFolderOfOthers_data()
{
    QTest::addColumn<bool>("folderThere");  // Documents itself (else only what is laid beside it)
    QTest::addColumn<bool>("manifestLink");  // Documents holds a VLMRN.xck that is a link
    QTest::newRow("a folder of the user's") << true << false;
    QTest::newRow("a folder of the user's with a manifest that is a link") << true << true;
    QTest::newRow("a missing folder, an old folder without a manifest beside it") << false << false;
}

// A link in 申报附件 to a folder that is no storage folder (it holds no stored manifest and is not
// empty; or it is missing, and what is beside it holds none), with records and an old folder beside it
// that name it, its number and its file: nothing there changes, and nothing is set aside there.
void TestFolderReplacement::putRightNeverBesideALinkedFolderOfOthers()
{
    QFETCH(bool, folderThere);
    QFETCH(bool, manifestLink);
    core::takeSetAsideNotes();
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString home = dir.path() + u"/home2"_s;
    QDir().mkpath(parent);
    lay(home, {u"Documents/thesis.txt"_s, u"notes.txt"_s});
    if (manifestLink)
        QVERIFY(QFile::link(home + u"/notes.txt"_s, home + u"/Documents/VLMRN.xck"_s));
    QVERIFY(QFile::link(home + u"/Documents"_s, parent + u"/随便一个链接"_s));
    const core::FolderPlaces places = core::folderPlacesFor(parent + u"/随便一个链接"_s);
    QCOMPARE(places.target, home + u"/Documents"_s);
    writeFile(places.record, "Documents");
    lay(places.old, {u"thesis.txt"_s});
    writeFile(places.known, knownRecord({fileLine(places.target, u"thesis.txt"_s), u"folder "_s}, places.target));
    if (!folderThere)
        QVERIFY(QDir(places.target).removeRecursively());
    const QMap<QString, QByteArray> before = treeOf(home);
    core::putRightReplacements(parent);
    QCOMPARE(treeOf(home), before);
    QCOMPARE(core::takeSetAsideNotes(), QStringList());
}

void TestFolderReplacement::killedAfterTheUserSavedInTheNewFolder_data()
{
    QTest::addColumn<bool>("exchange");    // else two renames
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<bool>("takeUsers");   // the user's files taken; else only left out
    QTest::addColumn<bool>("noBirthTime"); // on an ext4 disk whose inodes hold no birth time
    QTest::newRow("exchanged, with hard links: its number tells the new folder") << true << true << true << false;
    QTest::newRow("by two renames, without hard links: its birth time tells it") << false << false << true << false;
    QTest::newRow("no birth time, exchanged, nothing taken: the disk keeps its numbers") << true << true << false << true;
    QTest::newRow("no birth time, by two renames, nothing taken") << false << true << false << true;
    QTest::newRow("no birth time, exchanged, the user's files taken") << true << true << true << true;
}

// Killed before each file operation of a replacement (the disk kept as it is, file numbers and all);
// where the new folder is in place, the user then saves a file written into it anew as an editor
// does (a copy, edited, renamed over it); the next start puts it right: the folder is the old one, or
// the new one with the user's save, and nothing is set aside.
void TestFolderReplacement::killedAfterTheUserSavedInTheNewFolder()
{
    QFETCH(bool, exchange);
    QFETCH(bool, hardLinks);
    QFETCH(bool, takeUsers);
    QFETCH(bool, noBirthTime);
    FileSystemBack back;
    core::refuseFolderExchange(!exchange);
    core::refuseHardLinks(!hardLinks);
    // (A disk that gives no birth time cannot tell it without hard links.)
    {
        QTemporaryDir probe;
        struct statx sx {};
        if (!hardLinks
            && (::statx(AT_FDCWD, QFile::encodeName(probe.path()).constData(), 0, STATX_BTIME, &sx) != 0
                || !(sx.stx_mask & STATX_BTIME)))
            QSKIP("the temporary folder's disk gives no birth time");
    }
    // The disk: the temporary folder's, or an ext4 image of small inodes (no room for a birth time).
    QTemporaryDir image;
    QString base = QDir::tempPath();
    struct Unmount {
        QString at;
        ~Unmount() { if (!at.isEmpty()) testing::runShell(u"umount -d \"$1\""_s, {at}); }
    } unmount;
    if (noBirthTime) {
        base = image.path() + u"/disk"_s;
        QVERIFY(QDir().mkpath(base));
        QVERIFY(testing::runShell(u"truncate -s 32M \"$1/img\" && mkfs.ext4 -q -I 128 \"$1/img\" && mount -o loop \"$1/img\" \"$2\""_s,
                                  {image.path(), base}));
        unmount.at = base;
        struct statx sx {};
        QVERIFY(::statx(AT_FDCWD, QFile::encodeName(base).constData(), 0, STATX_BTIME, &sx) == 0 && !(sx.stx_mask & STATX_BTIME));
    }
    const QStringList laid = takeUsers ? QStringList{u"kept.txt"_s, u"gone.txt"_s, u"材料/a.pdf"_s, u"用户/b.txt"_s}
                                       : QStringList{u"gone.txt"_s, u"材料/a.pdf"_s};
    // The replacement: exit code 0 when stopped before operation `stop`, 3 when it ended before it.
    auto replace = [takeUsers](const QString& folder, int stop) {
        int count = 0;
        core::setFileOperationObserver([&] {
            if (++count == stop)
                std::_Exit(0);
        });
        core::FolderReplacement next(folder);
        if (next.open() == core::FolderOutcome::Done && next.makeFolder(core::EntryPath::fromText(u"材料"_s)) && next.writeIn(core::EntryPath::fromText(u"材料/b.pdf"_s), "new")
            && next.writeIn(core::EntryPath::fromText(u"VLMRN.xck"_s), "manifest") && next.writeIn(core::EntryPath::fromText(u"材料清单.txt"_s), "list")
            && (!takeUsers
                || (next.take(core::EntryPath::fromText(u"kept.txt"_s), core::EntryPath::fromText(u"kept.txt"_s)) == core::FolderOutcome::Done
                    && next.take(core::EntryPath::fromText(u"用户"_s), core::EntryPath::fromText(u"用户"_s)) == core::FolderOutcome::Done))
            && next.sync()) {
            next.leaveOut(core::EntryPath::fromText(u"gone.txt"_s));
            next.leaveOut(core::EntryPath::fromText(u"材料/a.pdf"_s));
            next.commit();
        }
        core::waitForFolderRemovals();
        std::_Exit(3);
    };
    auto run = [&](const QString& folder, int stop) {
        const pid_t child = ::fork();
        if (child == 0)
            replace(folder, stop);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    QMap<QString, QByteArray> meant;
    {
        QTemporaryDir dir(base + u"/t-XXXXXX"_s);
        const QString folder = dir.path() + u"/申报附件/新立(某项目)"_s;
        lay(folder, laid);
        QCOMPARE(run(folder, 0), 3);
        meant = treeOf(folder);
    }
    QMap<QString, QByteArray> meantSaved = meant;
    meantSaved.insert(u"材料/b.pdf"_s, "file:saved by the user");
    for (int n = 1;; ++n) {
        QVERIFY2(n < 200, "the replacement never ended");
        QTemporaryDir dir(base + u"/t-XXXXXX"_s);
        const QString parent = dir.path() + u"/申报附件"_s;
        const QString folder = parent + u"/新立(某项目)"_s;
        lay(folder, laid);
        const QMap<QString, QByteArray> before = treeOf(folder);
        const int ended = run(folder, n);
        QVERIFY(ended == 0 || ended == 3);
        // The user's editor saves the new document in the folder in place.
        const bool saved = QFileInfo::exists(folder + u"/材料/b.pdf"_s);
        if (saved) {
            writeFile(folder + u"/材料/.b.pdf.swp"_s, "saved by the user");
            QVERIFY(::rename(QFile::encodeName(folder + u"/材料/.b.pdf.swp"_s).constData(),
                             QFile::encodeName(folder + u"/材料/b.pdf"_s).constData()) == 0);
        }
        core::putRightReplacements(parent);
        const QMap<QString, QByteArray> now = treeOf(folder);
        QVERIFY2(now == before || now == (saved ? meantSaved : meant), qPrintable(u"killed before operation %1"_s.arg(n)));
        QVERIFY2(entryNames(parent) == QStringList{u"新立(某项目)"_s},
                 qPrintable(u"killed before operation %1: %2"_s.arg(n).arg(entryNames(parent).join(u", "_s))));
        core::takeSetAsideNotes();
        if (ended == 3)
            break;
    }
}

void TestFolderReplacement::keptWhatWasWrittenDuringIt_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<bool>("hardLinks");
    QTest::newRow("exchanged") << true << true;
    QTest::newRow("by two renames, copied") << false << false;
}

// What the user writes into the folder after it was listed for the last time, before the swap, is in
// the new folder: a new file under its name (a free name where the replacement wrote that name), a
// file saved anew in place of what was taken of it, a file left out that changed; named.
void TestFolderReplacement::keptWhatWasWrittenDuringIt()
{
    QFETCH(bool, exchange);
    QFETCH(bool, hardLinks);
    FileSystemBack back;
    core::refuseFolderExchange(!exchange);
    core::refuseHardLinks(!hardLinks);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/p"_s;
    const QString folder = parent + u"/s"_s;
    lay(folder, {u"taken.txt"_s, u"left.txt"_s, u"written.txt"_s, u"用户/a.txt"_s, u"材料/old.pdf"_s});
    core::FolderReplacement next(folder);
    QCOMPARE(next.open(), core::FolderOutcome::Done);
    QCOMPARE(next.take(core::EntryPath::fromText(u"taken.txt"_s), core::EntryPath::fromText(u"taken.txt"_s)), core::FolderOutcome::Done);
    QCOMPARE(next.take(core::EntryPath::fromText(u"用户"_s), core::EntryPath::fromText(u"用户"_s)), core::FolderOutcome::Done);
    next.leaveOut(core::EntryPath::fromText(u"left.txt"_s));
    next.leaveOut(core::EntryPath::fromText(u"written.txt"_s));
    next.leaveOut(core::EntryPath::fromText(u"材料"_s));
    QVERIFY(next.writeIn(core::EntryPath::fromText(u"written.txt"_s), "the replacement's"));
    QVERIFY(writesStoresOwn(next));
    QVERIFY(next.sync());
    // Meanwhile (before the first step of the swap):
    bool written = false;
    core::setFileOperationObserver([&] {
        if (written)
            return;
        written = true;
        writeFile(folder + u"/new.txt"_s, "new");
        writeFile(folder + u"/用户/b.txt"_s, "b");
        writeFile(folder + u"/taken.txt.tmp"_s, "saved again");
        ::rename(QFile::encodeName(folder + u"/taken.txt.tmp"_s).constData(), QFile::encodeName(folder + u"/taken.txt"_s).constData());
        writeFile(folder + u"/left.txt"_s, "changed");
        writeFile(folder + u"/written.txt.tmp"_s, "the user's");
        ::rename(QFile::encodeName(folder + u"/written.txt.tmp"_s).constData(), QFile::encodeName(folder + u"/written.txt"_s).constData());
        writeFile(folder + u"/材料/c.pdf"_s, "c");
    });
    QCOMPARE(next.commit(), core::FolderOutcome::Done);
    core::setFileOperationObserver({});
    QStringList moved;
    for (const core::EntryPath& path : next.movedIn())
        moved << path.text();
    moved.sort();
    // (Without hard links taken.txt is carried: the user's file itself, saved again or not, comes in
    // under its own name, which is no news.)
    QStringList told{u"left.txt"_s, u"new.txt"_s, u"taken.txt"_s, u"written(2).txt"_s, u"材料/c.pdf"_s, u"用户/b.txt"_s};
    if (!hardLinks)
        told.removeOne(u"taken.txt"_s);
    QCOMPARE(moved, told);
    core::waitForFolderRemovals();
    const QMap<QString, QByteArray> expected{
        {u"left.txt"_s, "file:changed"},
        {u"new.txt"_s, "file:new"},
        {u"taken.txt"_s, "file:saved again"},
        {u"written.txt"_s, "file:the replacement's"},
        {u"written(2).txt"_s, "file:the user's"},
        {u"材料"_s, "folder"},
        {u"材料/c.pdf"_s, "file:c"},
        {u"用户"_s, "folder"},
        {u"用户/a.txt"_s, "file:用户/a.txt"},
        {u"用户/b.txt"_s, "file:b"},
        {u"VLMRN.xck"_s, "file:manifest"},
        {u"材料清单.txt"_s, "file:list"},
    };
    QCOMPARE(treeOf(folder), expected);
    QCOMPARE(entryNames(parent), QStringList{u"s"_s});
}

// Killed before each step of the old folder's removal, after a file was written during the store,
// and put right as the next start does (the disk mounted anew: every file another number): the folder
// is as meant with that file, and nothing is beside it.
void TestFolderReplacement::removalStoppedAnywhereKeepsWhatWasWritten()
{
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the removal never ended");
        QTemporaryDir dir;
        const QString parent = dir.path() + u"/p"_s;
        const QString folder = parent + u"/s"_s;
        lay(folder, {u"taken.txt"_s, u"left.txt"_s, u"用户/a.txt"_s, u"材料/old.pdf"_s});
        core::FolderReplacement next(folder);
        QCOMPARE(next.open(), core::FolderOutcome::Done);
        QCOMPARE(next.take(core::EntryPath::fromText(u"taken.txt"_s), core::EntryPath::fromText(u"taken.txt"_s)), core::FolderOutcome::Done);
        QCOMPARE(next.take(core::EntryPath::fromText(u"用户"_s), core::EntryPath::fromText(u"用户"_s)), core::FolderOutcome::Done);
        next.leaveOut(core::EntryPath::fromText(u"left.txt"_s));
        next.leaveOut(core::EntryPath::fromText(u"材料"_s));
        QVERIFY(next.writeIn(core::EntryPath::fromText(u"VLMRN.xck"_s), "manifest") && next.writeIn(core::EntryPath::fromText(u"材料清单.txt"_s), "list"));
        QVERIFY(next.sync());
        QCOMPARE(next.commit(), core::FolderOutcome::Done);
        // Written after the swap into the old folder by a program that still had it open.
        const core::FolderPlaces places = core::folderPlacesFor(folder);
        const QString old = QFileInfo::exists(places.next) ? places.next : places.old;
        QVERIFY(QFileInfo(old).isDir());
        writeFile(old + u"/用户/late.txt"_s, "late");
        QMap<QString, QByteArray> kept;
        QMap<QString, qint64> keptTimes;
        int count = 0;
        core::setFileOperationObserver([&] {
            if (++count == n) {
                kept = treeOf(parent, &keptTimes);
            }
        });
        core::startFolderRemovals();
        core::waitForFolderRemovals();
        core::setFileOperationObserver({});
        const QMap<QString, QByteArray> meant = treeOf(folder);
        QCOMPARE(meant.value(u"用户/late.txt"_s), QByteArray("file:late"));
        QCOMPARE(entryNames(parent), QStringList{u"s"_s});
        if (count < n)
            break;
        testing::layFolderContent(kept, parent, keptTimes);
        core::putRightReplacements(parent);
        QVERIFY2(treeOf(folder) == meant, qPrintable(u"stopped before step %1"_s.arg(n)));
        QVERIFY2(entryNames(parent) == QStringList{u"s"_s}, qPrintable(u"stopped before step %1: %2"_s.arg(n).arg(entryNames(parent).join(u", "_s))));
    }
}

void TestFolderReplacement::removalNamesWhatItMovedInBelowTheFolder_data()
{
    QTest::addColumn<QStringList>("files");  // the folder's files before (laid as by lay())
    QTest::addColumn<bool>("inside");        // it lies inside another storage folder
    QTest::newRow("the user's files alone (a store with nothing linked)") << QStringList{u"说明.txt"_s, u"用户/a.txt"_s} << false;
    QTest::newRow("the user's files alone, a sub-folder of theirs holding a file named VLMRN.xck")
            << QStringList{u"说明.txt"_s, u"用户/VLMRN.xck"_s} << false;
    QTest::newRow("inside another storage folder") << QStringList{u"VLMRN.xck"_s, u"用户/a.txt"_s} << true;
}

// What the removal of the old folder moves into the folder (written into the old folder after the
// store read it) is named under the folder it was moved into, by its path below it, in order: whatever
// the folder holds, and whatever the folders around it hold.
void TestFolderReplacement::removalNamesWhatItMovedInBelowTheFolder()
{
    QFETCH(QStringList, files);
    QFETCH(bool, inside);
    QTemporaryDir dir;
    const QString parent = dir.path() + (inside ? u"/申报附件/新立(旧项目)"_s : u"/申报附件"_s);
    const QString folder = parent + u"/新立(某项目)"_s;
    lay(folder, files);
    if (inside)
        QVERIFY(writeFile(parent + u"/VLMRN.xck"_s, "the outer folder's stored manifest"));
    {
        core::FolderReplacement next(folder);
        QCOMPARE(next.open(), core::FolderOutcome::Done);
        for (const QString& name : entryNames(folder))
            QCOMPARE(next.take(core::EntryPath::fromText(name), core::EntryPath::fromText(name)), core::FolderOutcome::Done);
        QVERIFY(next.sync());
        QCOMPARE(next.commit(), core::FolderOutcome::Done);
    }
    // Written through the old folder after the swap, before its removal.
    const QString old = core::folderPlacesFor(folder).old;
    for (const QString& name : {u"用户/后写.txt"_s, u"b.txt"_s, u"a.txt"_s})
        QVERIFY(writeFile(old + u'/' + name, "meanwhile"));
    core::takeSetAsideNotes();
    core::startFolderRemovals();
    core::waitForFolderRemovals();
    QCOMPARE(core::takeSetAsideMessage(),
             u"以下文件在保存读取原存储目录之后、删除原存储目录之前写入,已移入存储目录【"_s + folder
                     + u"】：\r\na.txt\r\nb.txt\r\n用户/后写.txt"_s);
    QCOMPARE(readFile(folder + u"/用户/后写.txt"_s), QByteArray("meanwhile"));
}

// A replacement of a folder whose old folder is still being removed waits for the removal (the
// removal's names beside the folder would refuse it).
void TestFolderReplacement::waitsForTheRemovalOfTheOldFolder()
{
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/p"_s;
    const QString folder = parent + u"/s"_s;
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << u"f%1.txt"_s.arg(i);
    lay(folder, files);
    {
        core::FolderReplacement next(folder);
        QCOMPARE(next.open(), core::FolderOutcome::Done);
        for (const QString& name : files)
            next.leaveOut(core::EntryPath::fromText(name));
        QVERIFY(next.writeIn(core::EntryPath::fromText(u"one.txt"_s), "one"));
        QVERIFY(writesStoresOwn(next));
        QCOMPARE(next.commit(), core::FolderOutcome::Done);
    }
    // Each step of the removal takes a while; no step of this thread comes between two of its steps.
    const QThread* here = QThread::currentThread();
    QMutex mutex;
    QList<bool> steps;  // by whom: this thread or the removal
    core::setFileOperationObserver([&] {
        const bool mine = QThread::currentThread() == here;
        if (!mine)
            QThread::msleep(10);
        const QMutexLocker lock(&mutex);
        steps << mine;
    });
    core::startFolderRemovals();
    core::putRightReplacements(parent);
    core::FolderReplacement next(folder);
    QCOMPARE(next.open(), core::FolderOutcome::Done);
    core::setFileOperationObserver({});
    QVERIFY(steps.contains(false));
    QVERIFY2(steps.indexOf(true) < 0 || steps.indexOf(true) > steps.lastIndexOf(false), "a step of the store came during the removal");
    for (const QString& name : {u"one.txt"_s, u"VLMRN.xck"_s, u"材料清单.txt"_s})
        next.leaveOut(core::EntryPath::fromText(name));
    QVERIFY(next.writeIn(core::EntryPath::fromText(u"two.txt"_s), "two"));
    QVERIFY(writesStoresOwn(next));
    QCOMPARE(next.commit(), core::FolderOutcome::Done);
    core::waitForFolderRemovals();
    QCOMPARE(entryNames(folder), (QStringList{u"VLMRN.xck"_s, u"two.txt"_s, u"材料清单.txt"_s}));
    QCOMPARE(entryNames(parent), QStringList{u"s"_s});
}

void TestFolderReplacement::mountPointsRefused()
{
    if (::geteuid() != 0)
        QSKIP("mounting a file system needs root");
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/s"_s;
    lay(folder, {u"a.txt"_s, u"mounted/"_s});
    QVERIFY(::mount("tmpfs", QFile::encodeName(folder + u"/mounted"_s).constData(), "tmpfs", 0, "size=1m") == 0);
    writeFile(folder + u"/mounted/b.txt"_s, "b");
    const QMap<QString, QByteArray> before = treeOf(folder);
    {
        core::FolderReplacement next(folder);
        QCOMPARE(next.open(), core::FolderOutcome::Done);
        QCOMPARE(next.take(core::EntryPath::fromText(u"a.txt"_s), core::EntryPath::fromText(u"a.txt"_s)), core::FolderOutcome::Done);
        QCOMPARE(next.take(core::EntryPath::fromText(u"mounted"_s), core::EntryPath::fromText(u"mounted"_s)), core::FolderOutcome::MountPoint);
    }
    QCOMPARE(treeOf(folder), before);
    QCOMPARE(entryNames(dir.path()), QStringList{u"s"_s});
    ::umount(QFile::encodeName(folder + u"/mounted"_s).constData());

    // The folder itself a mount point: it cannot be renamed.
    QVERIFY(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") == 0);
    writeFile(folder + u"/c.txt"_s, "c");
    {
        core::FolderReplacement next(folder);
        QCOMPARE(next.open(), core::FolderOutcome::MountPoint);
    }
    QCOMPARE(entryNames(folder), QStringList{u"c.txt"_s});
    QCOMPARE(entryNames(dir.path()), QStringList{u"s"_s});
    ::umount(QFile::encodeName(folder).constData());
}

void TestFolderReplacement::wholeRemovalLeavesMountsAlone_data()
{
    QTest::addColumn<QString>("mounted");
    QTest::addColumn<bool>("bound");
    QTest::newRow("another disk mounted in it") << u"m"_s << false;
    QTest::newRow("a folder of the same disk bound in it") << u"m"_s << true;
    QTest::newRow("a folder of the same disk bound deep in it") << u"sub/deep/m"_s << true;
    QTest::newRow("the folder itself another disk") << QString() << false;
}

// The folder removed whole when nothing is linked: a mount point in it, or the folder itself one,
// leaves it as it is (the files of the mounted folder were removed through it), with nothing beside.
void TestFolderReplacement::wholeRemovalLeavesMountsAlone()
{
    QFETCH(QString, mounted);
    QFETCH(bool, bound);
    if (::geteuid() != 0)
        QSKIP("mounting a file system needs root");
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/p"_s;
    const QString folder = parent + u"/f"_s;
    const QString elsewhere = dir.path() + u"/elsewhere"_s;
    lay(folder, {u"a.txt"_s, u"sub/deep/b.txt"_s});
    lay(elsewhere, {u"keep/important.txt"_s});
    const QString on = mounted.isEmpty() ? folder : folder + u'/' + mounted;
    QDir().mkpath(on);
    const int done = bound ? ::mount(QFile::encodeName(elsewhere).constData(), QFile::encodeName(on).constData(), nullptr, MS_BIND, nullptr)
                           : ::mount("tmpfs", QFile::encodeName(on).constData(), "tmpfs", 0, "size=1m");
    QVERIFY(done == 0);
    if (!bound)
        writeFile(on + u"/c.txt"_s, "c");
    const QMap<QString, QByteArray> before = treeOf(folder);
    const QMap<QString, QByteArray> elsewhereBefore = treeOf(elsewhere);
    const core::FolderOutcome outcome = core::removeFolderWhole(folder);
    const QMap<QString, QByteArray> after = treeOf(folder);
    const QStringList beside = entryNames(parent);
    // (Wherever the mount went: a removal that renamed the folder aside took it along.)
    QFile mounts(u"/proc/self/mounts"_s);
    QVERIFY(mounts.open(QIODevice::ReadOnly));
    for (const QByteArray& line : mounts.readAll().split('\n'))
        if (const QByteArray point = line.split(' ').value(1); point.startsWith(QFile::encodeName(dir.path())))
            ::umount2(point.constData(), MNT_DETACH);
    QCOMPARE(outcome, core::FolderOutcome::MountPoint);
    QCOMPARE(after, before);
    QCOMPARE(treeOf(elsewhere), elsewhereBefore);
    QCOMPARE(beside, QStringList{u"f"_s});
}

void TestFolderReplacement::longNamesEnd_data()
{
    // A name of the user's that the replacement writes too: the user's file comes in under a free
    // name, which "(2)" makes too long for the disk.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("atRemoval");  // written into the old folder after the swap (else before it)
    const QByteArray longest = QByteArray(251, 'n') + ".txt";
    const QByteArray chinese = QString(83, QChar(0x540d)).toUtf8() + ".txt";  // (253 bytes)
    QByteArray gbk;
    for (int i = 0; i < 125; ++i)
        gbk += "\xc3\xfb";  // 名 in GBK: no UTF-8
    gbk += ".txt";
    QTest::newRow("255 bytes, written during the replacement") << longest << false;
    QTest::newRow("255 bytes, in the old folder at its removal") << longest << true;
    QTest::newRow("83 Chinese characters, written during the replacement") << chinese << false;
    QTest::newRow("GBK, in the old folder at its removal") << gbk << true;
    // (Most of the name after its last dot: that part is shortened too once the part before is gone.)
    const QByteArray numbered = "1." + QString(84, QChar(0x8bf4)).toUtf8() + "x";  // (255 bytes)
    QTest::newRow("a number, a dot and a long title, written during the replacement") << numbered << false;
    QTest::newRow("a short stem and 252 bytes after the dot, at the removal") << "v2." + QByteArray(252, 'x') << true;
}

// Finding a free name ends whatever the disk answers: the settling at the swap and the putting right
// of the old folder end (in a child, which must end within a generous bound), the replacement's file
// is in place under its name, and the user's bytes are kept in the folder under a name the disk takes.
void TestFolderReplacement::longNamesEnd()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, atRemoval);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/p"_s;
    const QString folder = parent + u"/s"_s;
    lay(folder, {u"taken.txt"_s});
    QVERIFY(testing::writeFileBytes(folder, name, "the user's first"));
    const core::EntryPath path = core::EntryPath::fromBytes(name);
    const int ended = testing::runBounded([&] {
        const auto rewrite = [&](const QString& in) {
            testing::writeFileBytes(in, "u.tmp", "the user's");
            ::rename(QFile::encodeName(in + u"/u.tmp"_s).constData(), QFile::encodeName(in + u'/').append(name).constData());
        };
        core::FolderReplacement next(folder);
        const core::EntryPath taken = core::EntryPath::fromText(u"taken.txt"_s);
        bool ok = next.open() == core::FolderOutcome::Done && next.take(taken, taken) == core::FolderOutcome::Done;
        next.leaveOut(path);
        ok = ok && next.writeIn(path, "the replacement's") && writesStoresOwn(next) && next.sync();
        bool written = atRemoval;
        core::setFileOperationObserver([&] {
            if (!written) {
                written = true;
                rewrite(folder);
            }
        });
        ok = ok && next.commit() == core::FolderOutcome::Done;
        core::setFileOperationObserver({});
        if (atRemoval)
            rewrite(core::folderPlacesFor(folder).old);
        core::putRightReplacements(parent);
        return ok ? 0 : 1;
    }, 20);
    QVERIFY2(ended != -1, "the replacement did not end");
    QCOMPARE(ended, 0);
    const QMap<QByteArray, QByteArray> tree = testing::folderBytes(parent);
    QCOMPARE(tree.value("s/" + name), QByteArray("file:the replacement's"));
    QCOMPARE(tree.values().count(QByteArray("file:the user's")), 1);
    QCOMPARE(tree.values().count(QByteArray("file:the user's first")), 0);
    const QByteArray kept = tree.key(QByteArray("file:the user's"));
    QVERIFY2(kept.startsWith("s/") && kept.count('/') == 1 && kept.size() <= 2 + 255, kept.constData());
    // (What could not be placed is set aside under a name the user sees: nothing of the program's stays.)
    for (const QByteArray& entry : tree.keys())
        QVERIFY2(!entry.startsWith(".velmora-"), entry.constData());
    core::removeTree(parent);
}

QTEST_GUILESS_MAIN(TestFolderReplacement)
#include "tst_folderreplacement.moc"
