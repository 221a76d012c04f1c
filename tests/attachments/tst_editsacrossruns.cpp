// A stored document the user changed is kept in every run: the stamps of the copies a store wrote are
// kept beside the storage folder, so that after the end of the run (the working manifest gone, a stick
// mounted again) and the opening of the stored submission, a store that would replace or remove an
// edited document keeps it out of the folder, in a folder beside it, and names it. Stamps are believed
// only while they hold the stored manifest the same store wrote and only as the user's own; a store that
// kept an edited document carries its old stamp forward; a store that cannot write them saves nothing;
// and the folder an edit was kept in by a store killed before its message is named at the next start.
#include "AnotherUser.h"
#include "BoundedChild.h"
#include "ExfatDisk.h"
#include "FileSizeLimit.h"
#include "StoreFixture.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/CopyStampFile.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/SetAsideLeftovers.h"

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing;
using namespace attachments;

namespace {

const QString kOther = QStringLiteral("XL16");
const QString kSub = QStringLiteral("其他材料/");
const QString kNote = QStringLiteral("以下文件在上次保存后被修改过,已移出存储目录");
// (A document the store cannot show to be its own copy: kept too, not named as an edit.)
const QString kUnprovenNote = QStringLiteral("以下文件无法确认是上次保存时写入的附件文件,已移出存储目录");

// The stored submission of the tests: one 其他材料 entry, and the plan, stored.
struct Stored : StoreFixture {
    std::unique_ptr<ExfatDisk> stick;

    // `exfat`: 申报附件 lies on an exFAT stick.
    explicit Stored(bool exfat)
    {
        if (exfat)
            stick = std::make_unique<ExfatDisk>(folder.file(QStringLiteral("申报附件")));
    }
    // Why the row cannot run here; "" where it can.
    QString missing() const { return stick ? stick->missing() : QString(); }
    QString document() const { return storedFile(kSub + AddedEntryTitle(1) + QStringLiteral(".pdf")); }
    // The folder beside the storage folder the n-th store that kept anything kept it in.
    QString keptFolder(int n = 1) const { return state.AnnexFolder + QStringLiteral(".未整理%1").arg(n); }
    QString keptAs(int n = 1) const { return keptFolder(n) + QLatin1Char('/') + kSub + AddedEntryTitle(1) + QStringLiteral(".pdf"); }
    // The store's note on the edit it kept (or, with kUnprovenNote, on the document it could not show to
    // be its own copy), as it ends its message.
    QString keptNote(const QString& relative = kSub + AddedEntryTitle(1) + QStringLiteral(".pdf"), int n = 1,
                     const QString& heading = kNote) const
    {
        return heading + QStringLiteral(",保留在【") + keptFolder(n) + QStringLiteral("】中：\r\n") + relative;
    }
    QString annex() const { return folder.file(QStringLiteral("申报附件")); }

    // Links the entry and the plan and stores them.
    bool storeFirst(int entries = 1, const QString& title = QString())
    {
        manifest.EnsureManifest();
        for (int n = 1; n <= entries; ++n) {
            const QString name = title.isEmpty() ? AddedEntryTitle(n) : title + QString::number(n);
            manifest.addWjlb(kOther, QString::number(n), name, name);
            link(kOther, QString::number(n), AttachmentFixture::document(QStringLiteral("s%1.pdf").arg(n), 3000, 's'));
        }
        link(QStringLiteral("XL05"), QStringLiteral("1"), AttachmentFixture::document(QStringLiteral("方案.doc"), 10));
        return store();
    }
    bool store()
    {
        prompter.asked.clear();
        storage.SaveAttachments();
        return prompter.lastText().startsWith(QStringLiteral("保存成功!  "));
    }
    // The end of a run and the start of the next: the working manifest goes (at exit and at start), the
    // stick is taken out and put back, what is beside the folder is put right, and the stored submission
    // is opened from its storage folder (打开 VLMRN.xck).
    bool nextRun(const std::function<void()>& between = {})
    {
        core::waitForFolderRemovals();
        QDir(folder.file(QStringLiteral("tempZip"))).removeRecursively();
        if (stick && !stick->remount())
            return false;
        if (between)
            between();
        core::putRightReplacements(annex());
        return stored.takeStoredManifest(KindNew, storedFile(QStringLiteral("VLMRN.xck")));
    }
    QStringList filesOf(const QString& sub) const
    {
        QStringList names = QDir(storedFile(sub)).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }
};

bool setModified(const QString& path, qint64 seconds)
{
    // (Both times: exfat-fuse leaves the last change as it was when the last access is left out.)
    const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

qint64 modifiedOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_mtim.tv_sec) : -1;
}

// The user's change of a stored document: "written over" (other bytes, another size), "editor's save"
// (a new file renamed over it, another size), "same size, another time"; its bytes now.
QByteArray edit(const QString& path, const QString& how)
{
    const qint64 was = modifiedOf(path);
    if (how == QLatin1String("written over")) {
        const QByteArray bytes(2000, 'u');
        return writeFile(path, bytes) ? bytes : QByteArray();
    }
    if (how == QLatin1String("editor's save")) {
        const QByteArray bytes(3500, 'e');
        const QString temporary = QFileInfo(path).path() + QStringLiteral("/~编辑.tmp");
        return writeFile(temporary, bytes) && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0
                       ? bytes
                       : QByteArray();
    }
    const QByteArray bytes(3000, 't');
    // (On the disk before its time is set: a disk in user space may set it again as it writes.)
    if (!writeFile(path, bytes))
        return QByteArray();
    ::sync();
    return setModified(path, was + 5) ? bytes : QByteArray();
}

void addDisks()
{
    QTest::addColumn<bool>("exfat");
}

}  // namespace

class TestEditsAcrossRuns : public QObject {
    Q_OBJECT

private slots:
    void editKeptAfterReopening_data();
    void editKeptAfterReopening();
    void editKeptByAStoreThenRelinked_data();
    void editKeptByAStoreThenRelinked();
    void staleStampsNeverApplied_data();
    void staleStampsNeverApplied();
    void stampsBelievedOnlyAsTheUsersOwn_data();
    void stampsBelievedOnlyAsTheUsersOwn();
    void stampsOnAFullDisk();
    void stampsGoWithTheirFolder_data();
    void stampsGoWithTheirFolder();
    void editNamedAfterAKill_data();
    void editNamedAfterAKill();
    void earlierStampLinesRead_data();
    void earlierStampLinesRead();
    void editLinkedAsItsOwnSource();
};

void TestEditsAcrossRuns::editKeptAfterReopening_data()
{
    QTest::addColumn<bool>("exfat");
    QTest::addColumn<QString>("how");     // the user's change; "" for none
    QTest::addColumn<QString>("action");  // "relinked", "cleared" or "deleted": what becomes of the entry
    for (const bool exfat : {false, true})
        for (const char* how : {"", "written over", "editor's save", "same size, another time"})
            for (const char* action : {"relinked", "cleared", "deleted"})
                QTest::addRow("%s, %s, %s", exfat ? "exFAT" : "ext4", *how ? how : "unchanged", action)
                    << exfat << QString::fromLatin1(how) << QString::fromLatin1(action);
}

// Stored, the run ended, the stored submission opened, a stored document changed by the user and its
// entry relinked, cleared or deleted: the edit is kept out of the folder, in the folder beside it, and
// named, also on a stick mounted again; an unchanged document is the store's and goes without a word.
void TestEditsAcrossRuns::editKeptAfterReopening()
{
    QFETCH(bool, exfat);
    QFETCH(QString, how);
    QFETCH(QString, action);
    Stored f(exfat);
    SKIP_WITHOUT_DISK(f);
    QVERIFY(f.storeFirst());
    QVERIFY(f.nextRun());
    QByteArray edited;
    if (!how.isEmpty()) {
        edited = edit(f.document(), how);
        QVERIFY(!edited.isEmpty());
    }
    QString linked;
    if (action == QLatin1String("relinked")) {
        linked = f.AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n');
        f.link(kOther, QStringLiteral("1"), linked);
    } else if (action == QLatin1String("cleared")) {
        f.link(kOther, QStringLiteral("1"), QString());
    } else {
        QVERIFY(f.manifest.DeleteFileEntry(kOther, QStringLiteral("1")));
    }
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));

    QStringList files;
    if (!linked.isEmpty()) {
        files << QFileInfo(f.document()).fileName();
        QCOMPARE(readFile(f.document()), readFile(linked));
    }
    const QString text = f.prompter.lastText();
    if (how.isEmpty()) {
        QVERIFY2(!text.contains(kNote), qPrintable(text));
    } else {
        QCOMPARE(readFile(f.keptAs()), edited);
        QVERIFY2(text.endsWith(QStringLiteral("\r\n") + f.keptNote()), qPrintable(text));
    }
    files.sort();
    QCOMPARE(f.filesOf(kSub), files);
    // Named at every start while it stays beside the folder.
    QCOMPARE(core::leftoversIn(f.annex()), how.isEmpty() ? QStringList() : QStringList{f.keptFolder()});
}

void TestEditsAcrossRuns::editKeptByAStoreThenRelinked_data()
{
    QTest::addColumn<bool>("exfat");
    QTest::newRow("ext4") << false;
    QTest::newRow("exFAT") << true;
}

// A stored document the user changed, then a store that keeps it as it is (the entry unchanged), in
// another run: the edit stays the entry's document, with the stamp of the copy the store wrote. The
// entry relinked in a later run, the edit is kept out of the folder and named.
void TestEditsAcrossRuns::editKeptByAStoreThenRelinked()
{
    QFETCH(bool, exfat);
    Stored f(exfat);
    SKIP_WITHOUT_DISK(f);
    QVERIFY(f.storeFirst());
    QVERIFY(f.nextRun());
    const QByteArray edited = edit(f.document(), QStringLiteral("same size, another time"));
    QVERIFY(!edited.isEmpty());
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QVERIFY2(!f.prompter.lastText().contains(kNote), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.document()), edited);
    QVERIFY(f.nextRun());
    const QString linked = f.AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n');
    f.link(kOther, QStringLiteral("1"), linked);
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QVERIFY2(f.prompter.lastText().endsWith(f.keptNote()), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.keptAs()), edited);
    QCOMPARE(readFile(f.document()), readFile(linked));
}

void TestEditsAcrossRuns::staleStampsNeverApplied_data()
{
    QTest::addColumn<bool>("exfat");
    QTest::addColumn<QString>("between");  // what happens to the folder between the runs
    QTest::addColumn<QString>("note");     // the note that names the edit: as an edit where the stamps
                                           // hold, else as a document the store cannot show to be its own
    for (const bool exfat : {false, true}) {
        const char* disk = exfat ? "exFAT" : "ext4";
        QTest::addRow("%s, nothing", disk) << exfat << "" << kNote;
        QTest::addRow("%s, the folder renamed to one whose folder was deleted", disk) << exfat << "renamed" << kUnprovenNote;
        QTest::addRow("%s, stored into by another program", disk) << exfat << "another program" << kUnprovenNote;
        // (The stored manifest with the bytes the store wrote: its stamps hold, whatever its time.)
        QTest::addRow("%s, replaced by a copy", disk) << exfat << "copied" << kNote;
    }
}

// Stamps that do not hold the folder's stored manifest as their store wrote it are never applied: a
// folder renamed to the name of one that was deleted (whose stamps stayed), or stored into by another
// program, has none, and its documents are kept as ones the store cannot show to be its own, not as
// edits. A folder replaced by a copy has the stored manifest's bytes: its stamps are believed.
void TestEditsAcrossRuns::staleStampsNeverApplied()
{
    QFETCH(bool, exfat);
    QFETCH(QString, between);
    QFETCH(QString, note);
    Stored f(exfat);
    SKIP_WITHOUT_DISK(f);
    const QString folder = f.state.AnnexFolder;
    const QString renamed = f.annex() + QStringLiteral("/新立(另一项目)");
    if (between == QLatin1String("renamed")) {
        // Another project stored under the name first, its folder then deleted by hand.
        f.state.AnnexFolder = renamed;
        QVERIFY(f.storeFirst());
        core::waitForFolderRemovals();
        QVERIFY(QDir(renamed).removeRecursively());
        // (Another plan: the two stored manifests differ, as two projects' do.)
        f.state.AnnexFolder = folder;
        f.link(QStringLiteral("XL05"), QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("方案.txt"), 10));
        QVERIFY(f.store());
    } else {
        QVERIFY(f.storeFirst());
    }
    QVERIFY(f.nextRun([&] {
        if (between == QLatin1String("renamed")) {
            QVERIFY(QDir().rename(folder, renamed));
            f.state.AnnexFolder = renamed;
        } else if (between == QLatin1String("another program")) {
            // Its stored manifest written anew, its document copied again.
            const QString manifest = folder + QStringLiteral("/VLMRN.xck");
            const QByteArray bytes = readFile(manifest) + "\r\n";
            QVERIFY(QFile::remove(manifest));
            QVERIFY(writeFile(manifest, bytes));
            QVERIFY(writeFile(folder + QLatin1Char('/') + kSub + AddedEntryTitle(1) + QStringLiteral(".pdf"), QByteArray(3000, 'o')));
        } else if (between == QLatin1String("copied")) {
            const QString copy = f.annex() + QStringLiteral("/副本");
            QVERIFY(QDir().mkpath(copy + QLatin1Char('/') + kSub));
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString to = copy + QLatin1Char('/') + QDir(folder).relativeFilePath(path);
                QVERIFY(QDir().mkpath(QFileInfo(to).path()));
                QVERIFY(QFile::copy(path, to));
                ::sync();
                QVERIFY(setModified(to, modifiedOf(path) + 60));
            }
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(QDir().rename(copy, folder));
        }
    }));
    if (between == QLatin1String("renamed"))
        QCOMPARE(f.state.AnnexFolder, renamed);
    const QString document = f.state.AnnexFolder + QLatin1Char('/') + kSub + AddedEntryTitle(1) + QStringLiteral(".pdf");
    const QByteArray edited = edit(document, QStringLiteral("same size, another time"));
    QVERIFY(!edited.isEmpty());
    const QString linked = f.AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n');
    f.link(kOther, QStringLiteral("1"), linked);
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QVERIFY2(f.prompter.lastText().endsWith(f.keptNote(kSub + AddedEntryTitle(1) + QStringLiteral(".pdf"), 1, note)),
             qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.keptAs()), edited);
    QCOMPARE(readFile(document), readFile(linked));
    QCOMPARE(QDir(f.state.AnnexFolder + QLatin1Char('/') + kSub).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(document).fileName()});
}

void TestEditsAcrossRuns::stampsBelievedOnlyAsTheUsersOwn_data()
{
    QTest::addColumn<QString>("stamps");  // what the file of stamps beside the folder is made
    QTest::addColumn<QString>("note");  // the note that names the edit
    QTest::newRow("the user's own") << "" << kNote;
    QTest::newRow("another user's") << "another user's" << kUnprovenNote;
    QTest::newRow("writable by others") << "writable by others" << kUnprovenNote;
    QTest::newRow("a link to a copy of it") << "link" << kUnprovenNote;
    QTest::newRow("cut short") << "cut short" << kUnprovenNote;
}

// The stamps are believed only where the file is the running user's own record: another user's, one
// others may write, a link, or one cut short is not believed, and the documents are kept as ones the
// store cannot show to be its own, not as edits.
void TestEditsAcrossRuns::stampsBelievedOnlyAsTheUsersOwn()
{
    QFETCH(QString, stamps);
    QFETCH(QString, note);
    if (stamps == QLatin1String("another user's") && ::geteuid() != 0)
        QSKIP("another user's file is made as root");
    Stored f(false);
    QVERIFY(f.storeFirst());
    const QString file = core::folderPlacesFor(f.state.AnnexFolder).stamps;
    QVERIFY(QFileInfo(file).isFile());
    QVERIFY(f.nextRun([&] {
        const QByteArray path = QFile::encodeName(file);
        if (stamps == QLatin1String("another user's")) {
            QCOMPARE(::chown(path.constData(), kOtherUser, kOtherUser), 0);
        } else if (stamps == QLatin1String("writable by others")) {
            QCOMPARE(::chmod(path.constData(), 0666), 0);
        } else if (stamps == QLatin1String("link")) {
            const QString copy = f.folder.file(QStringLiteral("stamps"));
            QVERIFY(QFile::copy(file, copy));
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::link(copy, file));
        } else if (stamps == QLatin1String("cut short")) {
            const QByteArray bytes = readFile(file);
            QVERIFY(writeFile(file, bytes.left(bytes.size() - 2)));
        }
    }));
    const QByteArray edited = edit(f.document(), QStringLiteral("same size, another time"));
    QVERIFY(!edited.isEmpty());
    f.link(kOther, QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n'));
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QVERIFY2(f.prompter.lastText().endsWith(f.keptNote(kSub + AddedEntryTitle(1) + QStringLiteral(".pdf"), 1, note)),
             qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.keptAs()), edited);
}

// The stamps cannot be written (a full disk): nothing is saved, the folder and the earlier stamps stay
// as they were, and the message names the file. Stored again once there is room, the earlier stamps
// still hold: the user's edit is kept.
void TestEditsAcrossRuns::stampsOnAFullDisk()
{
    Stored f(false);
    // Long names, so that the stamps of both the folder as it is and as it will be are the largest file
    // the store writes.
    QVERIFY(f.storeFirst(20, QString(80, QChar(0x957F))));
    QVERIFY(f.nextRun());
    const QString file = core::folderPlacesFor(f.state.AnnexFolder).stamps;
    const qint64 one = QFileInfo(file).size();
    qint64 largest = 0;
    for (const QString& path : {f.storedFile(QStringLiteral("VLMRN.xck")), f.working(), f.storedFile(QStringLiteral("材料清单.txt"))})
        largest = qMax(largest, QFileInfo(path).size());
    const qint64 room = (largest + 2 * one) / 2;
    QVERIFY2(room > largest + 512 && room + 512 < 2 * one, qPrintable(QStringLiteral("%1 %2").arg(largest).arg(one)));
    const QString title = QString(80, QChar(0x957F)) + QStringLiteral("1");
    const QString document = f.storedFile(kSub + title + QStringLiteral(".pdf"));
    const QByteArray edited = edit(document, QStringLiteral("written over"));
    f.link(kOther, QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("新.pdf"), 1000, 'n'));
    const QMap<QString, QByteArray> before = treeHashes(f.state.AnnexFolder);
    const QByteArray stampsBefore = readFile(file);
    {
        const FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.active());
        QVERIFY(!f.store());
    }
    QCOMPARE(f.prompter.asked.size(), 1);
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("无法写入存储目录的附件修改记录,存储目录中的附件文件没有移动,没有保存任何内容...\r\n")
                                              + file + QStringLiteral("："))
                 && f.prompter.lastText().contains(QStringLiteral("文件太大")),
             qPrintable(f.prompter.lastText()));
    QCOMPARE(treeHashes(f.state.AnnexFolder), before);
    QCOMPARE(readFile(file), stampsBefore);
    QCOMPARE(QDir(f.annex()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);

    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    const QString keptAs = kSub + title + QStringLiteral(".pdf");
    QVERIFY2(f.prompter.lastText().endsWith(f.keptNote(keptAs)), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.keptFolder() + QLatin1Char('/') + keptAs), edited);
}

void TestEditsAcrossRuns::stampsGoWithTheirFolder_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("put right beside it") << "put right";
    QTest::newRow("the folder removed whole") << "removed whole";
    QTest::newRow("a store with nothing linked") << "nothing linked";
}

// The stamps are the folder's own: the putting right leaves them as they are, neither set aside nor
// named; they go with the folder when it is removed whole or a store with nothing linked removes it.
void TestEditsAcrossRuns::stampsGoWithTheirFolder()
{
    QFETCH(QString, step);
    Stored f(false);
    QVERIFY(f.storeFirst());
    core::waitForFolderRemovals();
    const QString file = core::folderPlacesFor(f.state.AnnexFolder).stamps;
    const QByteArray stamps = readFile(file);
    QVERIFY(!stamps.isEmpty());
    auto beside = [&] { return QDir(f.annex()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); };
    if (step == QLatin1String("put right")) {
        core::putRightReplacements(f.annex());
        QCOMPARE(readFile(file), stamps);
        QCOMPARE(core::takeSetAsideNotes(), QStringList());
        QCOMPARE(core::leftoversIn(f.annex()), QStringList());
        QCOMPARE(beside(), (QStringList{QFileInfo(file).fileName(), QFileInfo(f.state.AnnexFolder).fileName()}));
        return;
    }
    if (step == QLatin1String("removed whole")) {
        QCOMPARE(core::removeFolderWhole(f.state.AnnexFolder), core::FolderOutcome::Done);
    } else {
        f.link(kOther, QStringLiteral("1"), QString());
        f.link(QStringLiteral("XL05"), QStringLiteral("1"), QString());
        f.store();
        QVERIFY2(f.prompter.lastText().contains(QStringLiteral("尚未链接任何申报材料附件文件")), qPrintable(f.prompter.lastText()));
        core::waitForFolderRemovals();
    }
    QCOMPARE(beside(), QStringList());
}

void TestEditsAcrossRuns::editNamedAfterAKill_data()
{
    QTest::addColumn<bool>("exfat");
    QTest::addColumn<QString>("when");  // "after the swap", "with the message open"
    QTest::addColumn<QString>("store");  // "relinked"; "nothing linked" (every link cleared); "nothing linked,
                                         // then changed" (the kept file changed before the next start)
    for (const bool exfat : {false, true})
        for (const char* when : {"after the swap", "with the message open"})
            for (const char* store : {"relinked", "nothing linked"})
                QTest::addRow("%s, %s, killed %s", exfat ? "exFAT" : "ext4", store, when)
                    << exfat << QString::fromLatin1(when) << QString::fromLatin1(store);
    QTest::newRow("ext4, nothing linked, killed with the message open, the kept file changed since")
        << false << QStringLiteral("with the message open") << QStringLiteral("nothing linked, then changed");
}

// A store that keeps an edit out of the folder and is killed before the user is told (right after the
// swap, or with its message open): the next start names the folder it was kept in as what is set aside
// is named, also where the store linked nothing and whatever the user did to the kept file, at every
// start while it stays; never its file again as an edit, and never back in the folder.
void TestEditsAcrossRuns::editNamedAfterAKill()
{
    QFETCH(bool, exfat);
    QFETCH(QString, when);
    QFETCH(QString, store);
    const bool nothingLinked = store.startsWith(QStringLiteral("nothing linked"));
    Stored f(exfat);
    SKIP_WITHOUT_DISK(f);
    QVERIFY(f.storeFirst());
    QVERIFY(f.nextRun());
    const QByteArray edited = edit(f.document(), QStringLiteral("written over"));
    if (nothingLinked) {
        f.link(kOther, QStringLiteral("1"), QString());
        f.link(QStringLiteral("XL05"), QStringLiteral("1"), QString());
    } else {
        f.link(kOther, QStringLiteral("1"), f.AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n'));
    }
    const QString keptAs = f.keptAs();
    const int ended = runBounded([&] {
        if (when == QLatin1String("after the swap")) {
            core::setFileOperationObserver([&] {
                if (QFileInfo::exists(keptAs))
                    ::raise(SIGKILL);
            });
        } else {
            f.prompter.whileShown = [](const AskedMessage&) { ::raise(SIGKILL); };
        }
        f.storage.SaveAttachments();
        return 0;
    });
    QCOMPARE(ended, -3);  // killed
    core::setFileOperationObserver({});
    // The next start: the stick mounted again, what is beside the folder put right, the kept folder named.
    if (f.stick)
        QVERIFY(f.stick->remount());
    core::putRightReplacements(f.annex());
    QCOMPARE(readFile(keptAs), edited);
    if (store == QStringLiteral("nothing linked, then changed"))
        QVERIFY(writeFile(keptAs, "another file"));
    for (int start = 0; start < 2; ++start) {
        core::putRightReplacements(f.annex());
        QCOMPARE(core::leftoversIn(f.annex()), QStringList{f.keptFolder()});
        const QString told = core::takeSetAsideMessage(core::leftoversIn(f.annex()));
        QVERIFY2(told.contains(f.keptFolder()) && !told.contains(kNote), qPrintable(told));
    }
    QVERIFY(!QFileInfo::exists(f.document()) || readFile(f.document()) != edited);
    if (nothingLinked)
        return;
    // The stamps still hold: the next store is the store's own, and names the kept folder while it stays.
    QVERIFY(f.nextRun());
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QVERIFY2(!f.prompter.lastText().contains(kNote) && f.prompter.lastText().contains(f.keptFolder()), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(keptAs), edited);
    // Once the user removes it, it is named no more.
    QVERIFY(QDir(f.keptFolder()).removeRecursively());
    QCOMPARE(core::leftoversIn(f.annex()), QStringList());
}

void TestEditsAcrossRuns::earlierStampLinesRead_data()
{
    QTest::addColumn<QByteArray>("lines");  // the generations: %m the line of the stored manifest there, %c its
                                            // copies' lines, %s a file's stamp ("<size> <time>"), %p its path
    QTest::addColumn<bool>("believed");
    QTest::newRow("an edit kept inside the folder, after the generation's copies")
        << QByteArray("%m\n%c\nkept %p\n") << true;
    QTest::newRow("a generation without a stored manifest before it")
        << QByteArray("nomanifest\nkept %s %p\n%m\n%c\n") << true;
    QTest::newRow("a generation without a stored manifest after it")
        << QByteArray("%m\n%c\nnomanifest\nkept %s %p\n") << true;
    QTest::newRow("a copy's line in a generation without a stored manifest")
        << QByteArray("nomanifest\ncopy %s %p\n%m\n%c\n") << false;
    QTest::newRow("a word after its line") << QByteArray("nomanifest 0\n%m\n%c\n") << false;
    QTest::newRow("an edit's line before any generation") << QByteArray("kept %p\n%m\n%c\n") << false;
}

// The stamps an earlier version wrote, with the lines of the edits it kept inside the folder and of a
// store that linked nothing, are read as they were: those lines name nothing now, and the generation of
// the stored manifest there holds; anything else amiss, the file is not believed.
void TestEditsAcrossRuns::earlierStampLinesRead()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, believed);
    Stored f(false);
    QVERIFY(f.storeFirst());
    core::waitForFolderRemovals();
    const QString file = core::folderPlacesFor(f.state.AnnexFolder).stamps;
    const QList<QByteArray> written = readFile(file).split('\n');
    QVERIFY(written.size() > 5 && written[2].startsWith("manifest ") && written[3].startsWith("copy "));
    QByteArray copies;
    for (qsizetype i = 3; i < written.size() && written[i].startsWith("copy "); ++i)
        copies += (copies.isEmpty() ? "" : "\n") + written[i];
    const QString kept = kSub + AddedEntryTitle(1) + QStringLiteral("(2).pdf");
    QVERIFY(writeFile(f.storedFile(kept), "the user's edit"));
    const core::FileStamp stamp = core::fileStampOf(QFile::encodeName(f.storedFile(kept)));
    lines.replace("%m", written[2]).replace("%c", copies)
        .replace("%s", QByteArray::number(stamp.size) + ' ' + QByteArray::number(stamp.modified))
        .replace("%p", QFile::encodeName(kept).toPercentEncoding());
    QVERIFY(writeFile(file, written[0] + '\n' + written[1] + '\n' + lines + "end\n"));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    QCOMPARE(core::readCopyStamps(f.state.AnnexFolder).copies.isEmpty(), !believed);
}

// A stored document the user changed and then linked its entry to (the file in the storage folder
// itself): the store takes it as it is and did not write it, so it has no stamp of the store's. The
// entry relinked in a later run, the edit is kept out of the folder and named.
void TestEditsAcrossRuns::editLinkedAsItsOwnSource()
{
    Stored f(false);
    QVERIFY(f.storeFirst());
    QVERIFY(f.nextRun());
    const QByteArray edited = edit(f.document(), QStringLiteral("written over"));
    QVERIFY(!edited.isEmpty());
    f.link(kOther, QStringLiteral("1"), f.document());
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.document()), edited);
    QVERIFY(f.nextRun());
    const QString linked = f.AttachmentFixture::document(QStringLiteral("新.pdf"), 4000, 'n');
    f.link(kOther, QStringLiteral("1"), linked);
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.document()), readFile(linked));
    QVERIFY2(f.prompter.lastText().endsWith(f.keptNote()), qPrintable(f.prompter.lastText()));
    QCOMPARE(readFile(f.keptAs()), edited);
}

QTEST_MAIN(TestEditsAcrossRuns)
#include "tst_editsacrossruns.moc"
