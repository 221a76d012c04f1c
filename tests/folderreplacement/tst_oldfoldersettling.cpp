// What a replacement finds on disk is believed only as far as the disk confirms it: its records are
// read by one reader that refuses any path not plainly beneath its folder, a record cut short or too
// large; a crafted leftover beside a storage folder never writes outside it nor replaces the user's
// files in it. When the old folder is settled, the user's latest bytes win and what the user deleted or
// renamed meanwhile stays so; a file that cannot be copied for want of room is carried in after the swap.
#include "FileSystemBack.h"
#include "FolderState.h"
#include "MountedDisk.h"
#include "TestFiles.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/ReplacementRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using testing::entryNames;
using testing::readFile;
using testing::writeFile;

namespace {

QMap<QString, QByteArray> treeOf(const QString& root) { return testing::folderContent(root, false); }

void lay(const QString& root, const QStringList& files)
{
    for (const QString& file : files) {
        QDir().mkpath(QFileInfo(root + u'/' + file).path());
        writeFile(root + u'/' + file, file.toUtf8());
    }
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// "size mtime path" of a file, as a mark line of a record.
QString markOf(const QString& path, const QString& as)
{
    const struct stat st = statOf(path);
    return u"mark %1 %2 %3"_s.arg(st.st_size).arg(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
        .arg(QString::fromLatin1(QFile::encodeName(as).toPercentEncoding()));
}

QByteArray record(const QStringList& lines, bool ended = true)
{
    QByteArray out = "velmora-known 4\nroot 0 0 none\nold 0 0 none\n";
    for (const QString& line : lines)
        out += line.toUtf8() + '\n';
    return ended ? out + "end\n" : out;
}

bool readRecordAt(const QString& path, core::KnownRecord* known)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY);
    const bool read = core::readKnownRecord(fd, QFile::encodeName(QFileInfo(path).fileName()), known);
    ::close(fd);
    return read;
}

void writeInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.write(bytes) == bytes.size());
}

void renameFile(const QString& from, const QString& to)
{
    QVERIFY(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0);
}

using testing::FileSystemBack;

// A storage folder `folder` in `parent`, for a store with or without hard links and the folder exchange.
struct StoreSetting {
    StoreSetting(bool hardLinks, bool exchange)
    {
        core::refuseHardLinks(!hardLinks);
        core::refuseFolderExchange(!exchange);
    }
    FileSystemBack back;
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/p"_s;
    const QString folder = parent + u"/s"_s;
};

// A replacement of `folder` that takes `taken` and writes what every store writes.
bool replaceTaking(core::FolderReplacement& next, const QStringList& taken)
{
    if (next.open() != core::FolderOutcome::Done)
        return false;
    for (const QString& name : taken)
        if (next.take(core::EntryPath::fromText(name), core::EntryPath::fromText(name)) != core::FolderOutcome::Done)
            return false;
    return next.writeIn(core::EntryPath::fromText(u"VLMRN.xck"_s), "manifest") && next.writeIn(core::EntryPath::fromText(u"材料清单.txt"_s), "list") && next.sync();
}

// Replaces `folder` taking `taken`, with `meanwhile` done once, right before the swap's first step.
void replaceChangedMeanwhile(const QString& folder, const QStringList& taken, const std::function<void()>& meanwhile)
{
    core::FolderReplacement next(folder);
    QVERIFY(replaceTaking(next, taken));
    bool done = false;
    core::setFileOperationObserver([&] {
        if (!done) {
            done = true;
            meanwhile();
        }
    });
    QCOMPARE(next.commit(), core::FolderOutcome::Done);
    core::setFileOperationObserver({});
}

}  // namespace

class TestOldFolderSettling : public QObject {
    Q_OBJECT

private slots:
    void recordsCheckedOut_data();
    void recordsCheckedOut();
    void onlyTheUsersOwnRecordIsBelieved_data();
    void onlyTheUsersOwnRecordIsBelieved();
    void craftedLeftoversChangeNothingOfTheUsers_data();
    void craftedLeftoversChangeNothingOfTheUsers();
    void theUsersLatestSaveStays_data();
    void theUsersLatestSaveStays();
    void sameSizeRewriteWhereTimesAreCoarse_data();
    void sameSizeRewriteWhereTimesAreCoarse();
    void anOriginalIsNeverOlderThanItsCopy_data();
    void anOriginalIsNeverOlderThanItsCopy();
    void deletedAndRenamedMeanwhileStaySo_data();
    void deletedAndRenamedMeanwhileStaySo();
    void carriedWhereNoCopyFits();
    void aFolderMadeInPlaceOfTheStorageFolderTakesNothing();
};

void TestOldFolderSettling::recordsCheckedOut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    const QString marks = u"mark 8 1 VLMRN.xck\nmark 4 1 %E6%9D%90%E6%96%99%E6%B8%85%E5%8D%95.txt"_s;
    QTest::newRow("a record as written") << record({u"file 1 2 3 4 1 a/b.txt"_s, u"folder a"_s, u"folder "_s, marks})
                                         << true;
    QTest::newRow("no marks: told by the folder's number") << record({u"file 1 2 3 4 1 a.txt"_s}) << true;
    // A name on the disk is bytes: one that is no UTF-8 (Latin-1, GBK) is a path as any other.
    QTest::newRow("paths that are no UTF-8")
        << record({u"file 1 2 3 4 1 caf%E9.txt"_s, u"folder %D5%D5%C6%AC"_s, u"file 1 3 3 4 1 %D5%D5%C6%AC/%E9.txt"_s,
                   u"carry %E8.txt %E8.txt"_s, marks})
        << true;
    QTest::newRow("a mark that is no UTF-8") << record({marks, u"mark 1 1 %E9/%C3%FB.pdf"_s}) << true;
    QTest::newRow("cut short") << record({u"file 1 2 3 4 1 a.txt"_s, marks}, false) << false;
    QTest::newRow("cut inside its end") << record({marks}).chopped(2) << false;
    QTest::newRow("an older kind of record") << record({marks}).replace("known 3", "known 2").replace("root 0 0 none", "root 0 0") << false;
    QTest::newRow("with the replacement's birth time") << record({marks}).replace("root 0 0 none", "root 0 0 1700000000123456789") << true;
    QTest::newRow("a path going up") << record({u"file 1 2 3 4 1 ../../home/a.txt"_s, marks}) << false;
    QTest::newRow("a path going up inside") << record({u"file 1 2 3 4 1 a/../../b.txt"_s, marks}) << false;
    QTest::newRow("a path going up, encoded") << record({u"file 1 2 3 4 1 %2E%2E%2Fb.txt"_s, marks}) << false;
    QTest::newRow("an absolute path") << record({u"file 1 2 3 4 1 /home/a.txt"_s, marks}) << false;
    QTest::newRow("an absolute folder") << record({u"folder /etc"_s, marks}) << false;
    QTest::newRow("an absolute path that is no UTF-8") << record({u"file 1 2 3 4 1 %2F%E9.txt"_s, marks}) << false;
    QTest::newRow("a path going up from a level that is no UTF-8") << record({u"carry %E9/%2E%2E/%2E%2E/a %E9"_s, marks}) << false;
    QTest::newRow("an empty level") << record({u"file 1 2 3 4 1 a//b.txt"_s, marks}) << false;
    QTest::newRow("a NUL in a path") << record({u"file 1 2 3 4 1 a%00b.txt"_s, marks}) << false;
    QTest::newRow("a mark going up") << record({marks, u"mark 1 1 ../../../home/docs/x.txt"_s}) << false;
    QTest::newRow("a carried file going up") << record({marks, u"carry a.txt ../a.txt"_s}) << false;
    QTest::newRow("a file taken under another name") << record({u"file 1 2 3 4 4 a/b.pdf"_s, u"took a/b.pdf a/b(2).pdf"_s}) << true;
    QTest::newRow("a file taken under another name going up") << record({u"took a/b.pdf ../b.pdf"_s}) << false;
    QTest::newRow("a file taken under a name cut short") << record({u"took a/b.pdf"_s}) << false;
    QTest::newRow("marks without the stored manifest") << record({u"mark 4 1 b.pdf"_s}) << false;
    QTest::newRow("a field that is no number") << record({u"file 1 2 x 4 1 a.txt"_s, marks}) << false;
    QTest::newRow("flags out of range") << record({u"file 1 2 3 4 8 a.txt"_s, marks}) << false;
    QTest::newRow("a second root") << record({u"root 1 1 none"_s, marks}) << false;
    QTest::newRow("an unknown line") << record({u"run rm -rf"_s, marks}) << false;
}

void TestOldFolderSettling::recordsCheckedOut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.path() + u"/.velmora-0123456789abcdef.known"_s;
    QVERIFY(writeFile(path, bytes));
    core::KnownRecord known;
    QCOMPARE(readRecordAt(path, &known), read);
    // Through a link it is no record, nor when larger than any record can be.
    QVERIFY(QFile::link(path, dir.path() + u"/link.known"_s));
    QVERIFY(!readRecordAt(dir.path() + u"/link.known"_s, &known));
    QVERIFY(::truncate(QFile::encodeName(path).constData(), (qint64(64) << 20) + 1) == 0);
    QVERIFY(!readRecordAt(path, &known));
}

void TestOldFolderSettling::onlyTheUsersOwnRecordIsBelieved_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("anotherUsers");
    QTest::addColumn<bool>("read");
    QTest::newRow("the user's own") << 0600 << false << true;
    QTest::newRow("the user's own, readable by all") << 0644 << false << true;
    QTest::newRow("writable by the group") << 0620 << false << false;
    QTest::newRow("writable by anyone") << 0606 << false << false;
    QTest::newRow("another user's") << 0600 << true << false;
}

// Whoever looked at the record's name before, the reader believes only the file it opened, and that
// only where it is the running user's and nobody else may write it.
void TestOldFolderSettling::onlyTheUsersOwnRecordIsBelieved()
{
    QFETCH(int, mode);
    QFETCH(bool, anotherUsers);
    QFETCH(bool, read);
    if (anotherUsers && ::geteuid() != 0)
        QSKIP("another user's file can be made only as root");
    QTemporaryDir dir;
    const QString path = dir.path() + u"/.velmora-0123456789abcdef.known"_s;
    QVERIFY(writeFile(path, record({u"mark 8 1 VLMRN.xck\nmark 4 1 %E6%9D%90%E6%96%99%E6%B8%85%E5%8D%95.txt"_s})));
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
    if (anotherUsers)
        QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
    core::KnownRecord known;
    QCOMPARE(readRecordAt(path, &known), read);
}

void TestOldFolderSettling::craftedLeftoversChangeNothingOfTheUsers_data()
{
    // What is laid beside the storage folder "s" (a folder of the user's holding 我的资料.txt, b.txt,
    // a link "外" to a folder outside holding 合同.txt): "O" an old folder, "N" a new folder, with the
    // files named after the colon (crafted bytes), and the record of what was known ("K" lines).
    QTest::addColumn<QString>("aside");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("known");  // "%M" stands for the marks of s's own two files
    QTest::addColumn<bool>("keptAside");      // the leftover is set aside whole, not removed
    const QString claimB = u"file 0 0 0 0 1 b.txt"_s;  // b.txt claimed as taken by the store under its name
    // (A record without marks is confirmed by nothing on another disk: its leftover is set aside.)
    QTest::newRow("an old folder claims the user's file as the store's own")
        << u"O"_s << QStringList{u"我的资料.txt"_s} << QStringList{u"file 0 0 0 0 1 我的资料.txt"_s} << true;
    QTest::newRow("an old folder claims a file outside through a link")
        << u"O"_s << QStringList{u"外/合同.txt"_s} << QStringList{u"folder 外"_s, u"file 0 0 0 0 1 外/合同.txt"_s} << true;
    QTest::newRow("an old folder carries its files into folders it makes")
        << u"O"_s << QStringList{u"我的资料/evil.txt"_s, u"deep/x.desktop"_s}
        << QStringList{u"folder 我的资料"_s, u"carry deep 我的资料/深/更深"_s} << true;
    QTest::newRow("a new folder whose mark names a file outside")
        << u"N"_s << QStringList{u"b.txt"_s} << QStringList{u"%M"_s, claimB, u"mark-outside ../../outside/合同.txt"_s}
        << true;
    QTest::newRow("a new folder whose mark names a file outside by an absolute path")
        << u"N"_s << QStringList{u"b.txt"_s} << QStringList{u"%M"_s, claimB, u"mark-outside-absolute"_s} << true;
    QTest::newRow("a new folder whose mark reaches a file outside through a link")
        << u"N"_s << QStringList{u"b.txt"_s} << QStringList{u"%M"_s, claimB, u"mark-outside 外/合同.txt"_s} << false;
    QTest::newRow("an old folder whose record is cut short")
        << u"O"_s << QStringList{u"b.txt"_s} << QStringList{claimB, u"cut"_s} << true;
    QTest::newRow("a new folder whose record is cut short")
        << u"N"_s << QStringList{u"b.txt"_s} << QStringList{u"%M"_s, claimB, u"cut"_s} << true;
}

void TestOldFolderSettling::craftedLeftoversChangeNothingOfTheUsers()
{
    QFETCH(QString, aside);
    QFETCH(QStringList, files);
    QFETCH(QStringList, known);
    QFETCH(bool, keptAside);
    QTemporaryDir dir;
    const QString outside = dir.path() + u"/outside"_s;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u"/s"_s;
    lay(outside, {u"合同.txt"_s});
    lay(folder, {u"我的资料.txt"_s, u"b.txt"_s, u"VLMRN.xck"_s, u"材料清单.txt"_s});
    QVERIFY(QFile::link(outside, folder + u"/外"_s));
    const core::FolderPlaces places = core::folderPlacesFor(folder);
    const QString leftover = aside == u"O" ? places.old : places.next;
    for (const QString& file : files)
        QVERIFY(writeFile(leftover + u'/' + file, "crafted"));
    QStringList lines;
    bool ended = true;
    for (const QString& line : std::as_const(known)) {
        if (line == u"%M")
            lines << markOf(folder + u"/VLMRN.xck"_s, u"VLMRN.xck"_s) << markOf(folder + u"/材料清单.txt"_s, u"材料清单.txt"_s);
        else if (line.startsWith(u"mark-outside "_s))
            lines << markOf(outside + u"/合同.txt"_s, line.section(u' ', 1));
        else if (line == u"mark-outside-absolute")
            lines << markOf(outside + u"/合同.txt"_s, outside + u"/合同.txt"_s);
        else if (line == u"cut")
            ended = false;
        else
            lines << line;
    }
    QVERIFY(writeFile(places.known, record(lines, ended)));
    QVERIFY(writeFile(places.record, places.name.toUtf8()));
    const QMap<QString, QByteArray> outsideBefore = treeOf(outside);
    const QMap<QString, QByteArray> folderBefore = treeOf(folder);

    core::putRightReplacements(parent);

    QCOMPARE(treeOf(outside), outsideBefore);
    // Nothing of the user's changed; anything that came in came under a name of its own.
    const QMap<QString, QByteArray> now = treeOf(folder);
    for (auto it = folderBefore.cbegin(); it != folderBefore.cend(); ++it)
        QCOMPARE(now.value(it.key()), it.value());
    // Nothing the program's own is left beside it; a crafted folder is removed only where its record
    // shows it is a replacement that was never swapped in, else it is set aside.
    for (const QString& name : entryNames(parent))
        QVERIFY2(!name.startsWith(u".velmora-"_s), qPrintable(name));
    if (keptAside)
        QCOMPARE(now, folderBefore);
    if (keptAside)
        for (const QString& file : files)
            QCOMPARE(readFile(parent + u"/s.未整理1/"_s + file), QByteArray("crafted"));
}

void TestOldFolderSettling::theUsersLatestSaveStays_data()
{
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<bool>("exchange");
    QTest::newRow("hard links, exchanged") << true << true;
    QTest::newRow("hard links, two renames") << true << false;
    QTest::newRow("copied") << false << true;
}

// The user edits a file in place during the store, then saves it again (a new file renamed over it)
// after the swap, before the old folder is removed: the newest save stays, and no older one replaces it.
void TestOldFolderSettling::theUsersLatestSaveStays()
{
    QFETCH(bool, hardLinks);
    QFETCH(bool, exchange);
    const StoreSetting setting(hardLinks, exchange);
    const QString& parent = setting.parent;
    const QString& folder = setting.folder;
    lay(folder, {u"用户说明.txt"_s});
    replaceChangedMeanwhile(folder, {u"用户说明.txt"_s},
                            [&] { writeInPlace(folder + u"/用户说明.txt"_s, "edited in place during the store"); });
    QVERIFY(writeFile(folder + u"/用户说明.txt.tmp"_s, "saved again after it"));
    renameFile(folder + u"/用户说明.txt.tmp"_s, folder + u"/用户说明.txt"_s);
    core::startFolderRemovals();
    core::waitForFolderRemovals();
    QCOMPARE(readFile(folder + u"/用户说明.txt"_s), QByteArray("saved again after it"));
    QCOMPARE(entryNames(parent), QStringList{u"s"_s});
}

void TestOldFolderSettling::sameSizeRewriteWhereTimesAreCoarse_data()
{
    QTest::addColumn<bool>("afterTheSwap");  // rewritten in the new folder while the message is open
    QTest::newRow("rewritten in the old folder before the swap") << false;
    QTest::newRow("rewritten in the new folder after the swap") << true;
}

// Where there are no hard links and times are kept to the second, a file rewritten with the same size
// within the second (its time as before) during the store is the user's very file with the bytes last
// written: it is carried, not copied, so there is no copy of it to tell apart by its bytes.
void TestOldFolderSettling::sameSizeRewriteWhereTimesAreCoarse()
{
    QFETCH(bool, afterTheSwap);
    const StoreSetting setting(false, true);
    const QString& folder = setting.folder;
    lay(folder, {u"a.txt"_s});
    const QString file = folder + u"/a.txt"_s;
    const struct stat before = statOf(file);
    const auto rewrite = [&] {
        writeInPlace(file, "A.TXT");
        // (As a disk that keeps times to the second shows it: the same time.)
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
    };
    replaceChangedMeanwhile(folder, {u"a.txt"_s}, afterTheSwap ? std::function<void()>([] {}) : rewrite);
    if (afterTheSwap) {
        rewrite();
        core::startFolderRemovals();
    }
    core::waitForFolderRemovals();
    QCOMPARE(entryNames(folder), (QStringList{u"VLMRN.xck"_s, u"a.txt"_s, u"材料清单.txt"_s}));
    QCOMPARE(readFile(file), QByteArray("A.TXT"));
    QCOMPARE(statOf(file).st_ino, before.st_ino);
    core::takeSetAsideNotes();
}

void TestOldFolderSettling::anOriginalIsNeverOlderThanItsCopy_data()
{
    QTest::addColumn<bool>("copyChanged");  // the copy in place was changed after the swap
    QTest::newRow("the very copy in place") << false;
    QTest::newRow("the copy in place changed after the swap") << true;
}

// A store that copied a file (an earlier one, where there were no hard links) was cut short after the
// swap; the original in the old folder and the copy in place have the same size and time but other
// bytes (the file was written again within the second, or while it was read). The original was written
// last: it goes over the very copy, or, where the copy in place was changed since, comes in under a
// free name beside it.
void TestOldFolderSettling::anOriginalIsNeverOlderThanItsCopy()
{
    QFETCH(bool, copyChanged);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u"/s"_s;
    const core::FolderPlaces places = core::folderPlacesFor(folder);
    QVERIFY(writeFile(places.old + u"/a.txt"_s, "THE LATEST"));
    QVERIFY(writeFile(folder + u"/a.txt"_s, QByteArray("THE\0\0\0\0\0\0\0", 10)));
    lay(folder, {u"VLMRN.xck"_s, u"材料清单.txt"_s});
    const struct stat a = statOf(places.old + u"/a.txt"_s);
    const struct timespec times[2] = {a.st_atim, a.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(folder + u"/a.txt"_s).constData(), times, 0) == 0);
    QVERIFY(writeFile(places.record, places.name.toUtf8()));
    QVERIFY(writeFile(places.known,
                      record({u"file %1 %2 %3 %4 3 a.txt"_s.arg(a.st_dev).arg(a.st_ino).arg(a.st_size)
                                  .arg(qint64(a.st_mtim.tv_sec) * 1000000000 + a.st_mtim.tv_nsec),
                              u"folder "_s, markOf(folder + u"/VLMRN.xck"_s, u"VLMRN.xck"_s),
                              markOf(folder + u"/材料清单.txt"_s, u"材料清单.txt"_s)})));
    if (copyChanged)
        writeInPlace(folder + u"/a.txt"_s, "changed after the swap");
    core::putRightReplacements(parent);
    QCOMPARE(entryNames(parent), QStringList{u"s"_s});
    if (copyChanged) {
        QCOMPARE(entryNames(folder), (QStringList{u"VLMRN.xck"_s, u"a(2).txt"_s, u"a.txt"_s, u"材料清单.txt"_s}));
        QCOMPARE(readFile(folder + u"/a.txt"_s), QByteArray("changed after the swap"));
        QCOMPARE(readFile(folder + u"/a(2).txt"_s), QByteArray("THE LATEST"));
    } else {
        QCOMPARE(entryNames(folder), (QStringList{u"VLMRN.xck"_s, u"a.txt"_s, u"材料清单.txt"_s}));
        QCOMPARE(readFile(folder + u"/a.txt"_s), QByteArray("THE LATEST"));
    }
    core::takeSetAsideNotes();
}

void TestOldFolderSettling::deletedAndRenamedMeanwhileStaySo_data()
{
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<bool>("exchange");
    QTest::newRow("hard links, exchanged") << true << true;
    QTest::newRow("copied, two renames") << false << false;
}

// What the user deletes or renames in the folder after the store read it stays deleted or renamed.
void TestOldFolderSettling::deletedAndRenamedMeanwhileStaySo()
{
    QFETCH(bool, hardLinks);
    QFETCH(bool, exchange);
    const StoreSetting setting(hardLinks, exchange);
    const QString& parent = setting.parent;
    const QString& folder = setting.folder;
    lay(folder, {u"我的资料/私人.txt"_s, u"我的资料/备注.txt"_s, u"我的资料/留.txt"_s, u"旧目录/x.txt"_s});
    replaceChangedMeanwhile(folder, {u"我的资料"_s, u"旧目录"_s}, [&] {
        QVERIFY(QFile::remove(folder + u"/我的资料/私人.txt"_s));
        renameFile(folder + u"/我的资料/备注.txt"_s, folder + u"/我的资料/备注-改名.txt"_s);
        QVERIFY(QDir(folder + u"/旧目录"_s).removeRecursively());
    });
    core::waitForFolderRemovals();
    QCOMPARE(entryNames(folder + u"/我的资料"_s), (QStringList{u"备注-改名.txt"_s, u"留.txt"_s}));
    QCOMPARE(readFile(folder + u"/我的资料/备注-改名.txt"_s), QByteArray("我的资料/备注.txt"));
    QVERIFY(!QFileInfo::exists(folder + u"/旧目录"_s));
    QCOMPARE(entryNames(parent), QStringList{u"s"_s});
}

// Where there are no hard links and the disk has no room for a copy of a file, the file itself is moved
// into the new folder once it is swapped in.
void TestOldFolderSettling::carriedWhereNoCopyFits()
{
    FileSystemBack back;
    core::refuseHardLinks(true);
    testing::MountedDisk disk(1 << 20);
    QVERIFY(disk.active());
    const QString folder = disk.path() + u"/s"_s;
    const QByteArray big(700 << 10, 'b');
    QVERIFY(writeFile(folder + u"/材料/big.pdf"_s, big));
    lay(folder, {u"small.txt"_s});
    const ino_t number = statOf(folder + u"/材料/big.pdf"_s).st_ino;
    core::FolderReplacement next(folder);
    QVERIFY(replaceTaking(next, {u"材料"_s, u"small.txt"_s}));
    QVERIFY(next.holds(core::EntryPath::fromText(u"材料/big.pdf"_s)));
    QCOMPARE(next.commit(), core::FolderOutcome::Done);
    QVERIFY(next.movedIn().isEmpty());
    core::waitForFolderRemovals();
    QCOMPARE(readFile(folder + u"/材料/big.pdf"_s), big);
    QCOMPARE(statOf(folder + u"/材料/big.pdf"_s).st_ino, number);
    QCOMPARE(readFile(folder + u"/small.txt"_s), QByteArray("small.txt"));
    QCOMPARE(entryNames(disk.path()), QStringList{u"s"_s});
}

// Killed between the two renames of a swap, and before the next start a folder of the same name was
// made (empty): it is not the replacement the record names, so the old folder is not settled into it
// (its files, known as they are, would go): it is set aside whole.
void TestOldFolderSettling::aFolderMadeInPlaceOfTheStorageFolderTakesNothing()
{
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u"/s"_s;
    const core::FolderPlaces places = core::folderPlacesFor(folder);
    lay(places.old, {u"a.txt"_s});
    lay(places.next, {u"a.txt"_s, u"VLMRN.xck"_s, u"材料清单.txt"_s});
    QDir().mkpath(folder);
    const struct stat a = statOf(places.old + u"/a.txt"_s);
    QVERIFY(writeFile(places.record, places.name.toUtf8()));
    QVERIFY(writeFile(places.known,
                      record({u"file %1 %2 %3 %4 5 a.txt"_s.arg(a.st_dev).arg(a.st_ino).arg(a.st_size)
                                  .arg(qint64(a.st_mtim.tv_sec) * 1000000000 + a.st_mtim.tv_nsec),
                              u"folder "_s, markOf(places.next + u"/VLMRN.xck"_s, u"VLMRN.xck"_s),
                              markOf(places.next + u"/材料清单.txt"_s, u"材料清单.txt"_s)})));
    core::putRightReplacements(parent);
    QCOMPARE(readFile(parent + u"/s.未整理1/a.txt"_s), QByteArray("a.txt"));
    QCOMPARE(entryNames(folder), QStringList());
    QCOMPARE(entryNames(parent), (QStringList{u"s"_s, u"s.未整理1"_s}));
    core::takeSetAsideNotes();
}

QTEST_GUILESS_MAIN(TestOldFolderSettling)
#include "tst_oldfoldersettling.moc"
