// A folder replaced by a user without root rights, holding entries of other users: another user's file
// or folder comes through with its owner, mode and ACLs (carried by a rename where it cannot be linked,
// never copied into the running user's own), also when the store is killed anywhere and put right as
// the next start does; what can be neither linked nor moved (a folder of root's, a file of another
// user's in another user's folder with the sticky bit) stops it before anything changes, with its
// reason, and once it is gone the store works. The store runs in a child process under an unused user
// number (testing::runAsUser); the test itself, as root, lays out the other users' entries.
#include "AnotherUser.h"
#include "AttributeTools.h"
#include "FileSystemBack.h"
#include "FolderState.h"
#include "TestFiles.h"
#include "ExfatDisk.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/OthersEntries.h"
#include "folderreplacement/SetAsideLeftovers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using testing::entryNames;
using testing::ownedState;
using testing::kOtherUser;
using testing::kThirdUser;
using testing::kUser;

using testing::give;

namespace {

const QString kName = u"新立(某项目)"_s;

// The entries of `state` at `path` and below.
QMap<QString, QString> below(const QMap<QString, QString>& state, const QString& path)
{
    QMap<QString, QString> part;
    for (auto it = state.cbegin(); it != state.cend(); ++it)
        if (it.key() == path || it.key().startsWith(path + u'/'))
            part.insert(it.key(), it.value());
    return part;
}

// Lays out the storage folder `folder` of the running user with the user's own file 我的.txt and the
// store's old document 材料/旧.pdf, and what `kind` names of other users:
//   "file"       共享/b.txt, another user's (664, its own group) in a folder of the user's, with an ACL
//                entry of a third user;
//   "folder"     他的/, another user's folder the user's group may write (775), with an ACL and a
//                default ACL, holding another user's c.txt and 深/d.txt;
//   "root"       根的/, a folder of root's (755) holding root's r.txt;
//   "material"   the material folder 材料/ root's (755), the old document in it root's;
//   "sticky"     the storage folder another user's with the sticky bit (1777), holding another user's
//                b.txt;
//   "immutable"  锁定/, a folder of the user's that nobody may change (chattr +i), holding a.txt;
//   "immutable file"  锁定.txt, a file of the user's that nobody may change;
//   "append-only file"  日志.txt, a file of the user's that may only grow (chattr +a);
//   "append-only folder"  追加/, a folder of the user's that may only get more (chattr +a), holding
//                a.txt.
bool lay(const QString& folder, const QString& kind)
{
    const QString parent = QFileInfo(folder).path();
    bool ok = QDir().mkpath(folder + u"/材料"_s) && give(parent, kUser, kUser, 0755) && give(folder, kUser, kUser, 0755)
              && give(folder + u"/材料"_s, kUser, kUser, 0755);
    for (const QString& file : {u"我的.txt"_s, u"材料/旧.pdf"_s})
        ok = ok && testing::writeFile(folder + u'/' + file, file.toUtf8()) && give(folder + u'/' + file, kUser, kUser, 0644);
    const QString acl = u"setfacl -m u:%1:rw- \"$1\""_s.arg(kThirdUser);
    if (kind == u"file") {
        ok = ok && QDir().mkpath(folder + u"/共享"_s) && give(folder + u"/共享"_s, kUser, kUser, 0755)
             && testing::writeFile(folder + u"/共享/b.txt"_s, "b") && give(folder + u"/共享/b.txt"_s, kOtherUser, kOtherUser, 0664)
             && testing::runShell(acl, {folder + u"/共享/b.txt"_s});
    } else if (kind == u"folder") {
        const QString his = folder + u"/他的"_s;
        ok = ok && QDir().mkpath(his + u"/深"_s) && testing::writeFile(his + u"/c.txt"_s, "c")
             && testing::writeFile(his + u"/深/d.txt"_s, "d") && give(his + u"/c.txt"_s, kOtherUser, kOtherUser, 0664)
             && give(his + u"/深/d.txt"_s, kOtherUser, kOtherUser, 0644) && give(his + u"/深"_s, kOtherUser, kOtherUser, 0755)
             && give(his, kOtherUser, kUser, 0775)
             && testing::runShell(u"setfacl -m u:%1:r-x -m d:u:%1:r-x \"$1\""_s.arg(kThirdUser), {his});
    } else if (kind == u"root") {
        ok = ok && QDir().mkpath(folder + u"/根的"_s) && testing::writeFile(folder + u"/根的/r.txt"_s, "r")
             && give(folder + u"/根的/r.txt"_s, 0, 0, 0644) && give(folder + u"/根的"_s, 0, 0, 0755);
    } else if (kind == u"material") {
        ok = ok && give(folder + u"/材料/旧.pdf"_s, 0, 0, 0644) && give(folder + u"/材料"_s, 0, 0, 0755);
    } else if (kind == u"sticky") {
        ok = ok && testing::writeFile(folder + u"/b.txt"_s, "b") && give(folder + u"/b.txt"_s, kOtherUser, kOtherUser, 0644)
             && give(folder, kOtherUser, kOtherUser, 01777);
    } else if (kind == u"immutable") {
        ok = ok && testing::writeFile(folder + u"/锁定/a.txt"_s, "a") && give(folder + u"/锁定/a.txt"_s, kUser, kUser, 0644)
             && give(folder + u"/锁定"_s, kUser, kUser, 0755) && testing::runShell(u"chattr +i \"$1\""_s, {folder + u"/锁定"_s});
    } else if (kind == u"immutable file" || kind == u"append-only file") {
        const QString file = folder + (kind == u"immutable file" ? u"/锁定.txt"_s : u"/日志.txt"_s);
        ok = ok && testing::writeFile(file, "a") && give(file, kUser, kUser, 0644)
             && testing::runShell(kind == u"immutable file" ? u"chattr +i \"$1\""_s : u"chattr +a \"$1\""_s, {file});
    } else if (kind == u"append-only folder") {
        ok = ok && testing::writeFile(folder + u"/追加/a.txt"_s, "a") && give(folder + u"/追加/a.txt"_s, kUser, kUser, 0644)
             && give(folder + u"/追加"_s, kUser, kUser, 0755) && testing::runShell(u"chattr +a \"$1\""_s, {folder + u"/追加"_s});
    }
    return ok;
}

// A store of `folder` as the program makes it: the material folder 材料 made anew with a new document,
// its old one left out, as are the store's own files of an earlier store, every other entry taken, and
// the old folder removed (after `swapped`, which runs where the store's message is shown). With
// `meanwhile`, that runs once every entry was taken, and every entry is then taken again, as the store
// takes again what the user changed in the folder meanwhile.
// "outcome\nreason\n" (the reason percent-encoded: it may hold lines) and whether `probe` was in the
// new folder before the swap ("1"/"0").
QByteArray store(const QString& folder, const QString& probe = QString(), const std::function<void()>& swapped = {},
                 const std::function<void()>& meanwhile = {})
{
    QString error;
    bool probed = false;
    core::FolderOutcome outcome = core::FolderOutcome::Done;
    {
        core::FolderReplacement next(folder);
        outcome = next.open(&error);
        if (outcome == core::FolderOutcome::Done) {
            if (next.makeFolder(core::EntryPath::fromText(u"材料"_s), &error) && next.writeIn(core::EntryPath::fromText(u"材料/新.pdf"_s), "new", &error))
                next.leaveOut(core::EntryPath::fromText(u"材料"_s));
            else
                outcome = core::FolderOutcome::Failed;
        }
        auto takeAll = [&] {
            for (const QString& name : entryNames(folder)) {
                if (outcome != core::FolderOutcome::Done)
                    break;
                // (The store's own files of an earlier store are written anew: left out.)
                if (name == u"VLMRN.xck" || name == u"材料清单.txt")
                    next.leaveOut(core::EntryPath::fromText(name));
                else if (name != u"材料")
                    outcome = next.take(core::EntryPath::fromText(name), core::EntryPath::fromText(name), &error);
            }
        };
        takeAll();
        if (meanwhile && outcome == core::FolderOutcome::Done) {
            meanwhile();
            takeAll();
        }
        if (outcome == core::FolderOutcome::Done
            && !(next.writeIn(core::EntryPath::fromText(u"VLMRN.xck"_s), "manifest", &error) && next.writeIn(core::EntryPath::fromText(u"材料清单.txt"_s), "list", &error)
                 && next.sync(&error)))
            outcome = core::FolderOutcome::Failed;
        probed = !probe.isEmpty() && QFileInfo::exists(next.path() + u'/' + probe);
        if (outcome == core::FolderOutcome::Done)
            outcome = next.commit(&error);
    }
    if (swapped)
        swapped();
    core::waitForFolderRemovals();
    return QByteArray::number(int(outcome)) + '\n' + error.toUtf8().toPercentEncoding() + '\n' + (probed ? "1" : "0");
}

// The reason in what store() returned.
QString reasonIn(const QByteArray& stored)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(stored.split('\n').value(1)));
}

using testing::FileSystemBack;

// A store of `folder` as `storer` (see store) during which, once the folder is swapped and while its
// message is open, `meanwhile` runs in this process (as root); with `killed` the program is then killed
// before the old folder's removal. What the store returned, then what the removal set aside as the
// program tells it ("" when nothing); empty when it was killed.
std::optional<QByteArray> storeWithMessageOpen(uid_t storer, const QString& folder, bool killed, const std::function<void()>& meanwhile)
{
    int swapped[2];
    int answered[2];
    if (::pipe(swapped) != 0 || ::pipe(answered) != 0)
        return std::nullopt;
    std::thread other([&] {
        char c = 0;
        if (::read(swapped[0], &c, 1) == 1)
            meanwhile();
        (void)!::write(answered[1], "", 1);
    });
    const std::optional<QByteArray> result = testing::runAsUser(storer, storer, [&] {
        const QByteArray done = store(folder, QString(), [&] {
            char c = 0;
            if (::write(swapped[1], "", 1) != 1 || ::read(answered[0], &c, 1) != 1 || killed)
                std::_Exit(0);
        });
        return done + '\n' + core::setAsideMessage(core::takeSetAsideNotes()).toUtf8();
    });
    // (A store that ended before its swap: nothing runs meanwhile.)
    ::close(swapped[1]);
    other.join();
    for (const int fd : {swapped[0], answered[0], answered[1]})
        ::close(fd);
    return result;
}

// What the start tells, as the main window does (the user's leftovers set aside, another user's entries
// that stay), once it put right `parent` as `user`.
QString startMessage(uid_t user, const QString& parent)
{
    const std::optional<QByteArray> told = testing::runAsUser(user, user, [&] {
        core::putRightReplacements(parent);
        return core::setAsideMessage(core::takeSetAsideNotes() + core::leftoversIn(parent), core::othersLeftoversIn(parent))
            .toUtf8();
    });
    return told ? QString::fromUtf8(*told) : u"(the start did not end)"_s;
}

// The storage folder `folder` of the user (see lay) in a 申报附件 shared by every user (1777, root's),
// and beside it what another user left under the program's names: records readable by all that name
// the folder, its real device and number, and the real size and time of the user's 我的.txt (taken
// under its own name), and carry the other user's x into deep/new/evil.txt; an old folder open to all
// (777) holding another 我的.txt and x.
bool layAnotherUsersLeftovers(const QString& folder)
{
    const QString parent = QFileInfo(folder).path();
    if (!lay(folder, QString()) || !give(parent, 0, 0, 01777))
        return false;
    const core::FolderPlaces places = core::folderPlacesFor(folder);
    struct stat self {};
    struct stat mine {};
    if (::lstat(QFile::encodeName(folder).constData(), &self) != 0
        || ::lstat(QFile::encodeName(folder + u"/我的.txt"_s).constData(), &mine) != 0)
        return false;
    const QByteArray known = "velmora-known 4\nroot " + QByteArray::number(self.st_dev) + ' ' + QByteArray::number(self.st_ino)
                             + " none\nold 0 0 none\nfile " + QByteArray::number(mine.st_dev) + ' ' + QByteArray::number(mine.st_ino) + ' '
                             + QByteArray::number(mine.st_size) + ' '
                             + QByteArray::number(qint64(mine.st_mtim.tv_sec) * 1000000000 + mine.st_mtim.tv_nsec) + " 3 "
                             + QFile::encodeName(u"我的.txt"_s).toPercentEncoding() + "\ncarry x "
                             + QByteArray("deep/new/evil.txt").toPercentEncoding() + "\nfolder \nend\n";
    return testing::writeFile(places.record, places.name.toUtf8()) && give(places.record, kOtherUser, kOtherUser, 0644)
           && testing::writeFile(places.known, known) && give(places.known, kOtherUser, kOtherUser, 0644)
           && testing::writeFile(places.old + u"/我的.txt"_s, "theirs") && testing::writeFile(places.old + u"/x"_s, "evil")
           && give(places.old + u"/我的.txt"_s, kOtherUser, kOtherUser, 0666) && give(places.old + u"/x"_s, kOtherUser, kOtherUser, 0666)
           && give(places.old, kOtherUser, kOtherUser, 0777);
}

}  // namespace

class TestAnotherUsersEntries : public QObject {
    Q_OBJECT

private slots:
    void init();
    void comesThroughOrStopsTheStore_data();
    void comesThroughOrStopsTheStore();
    void killedAnywhereKeepsAnotherUsersFile_data();
    void killedAnywhereKeepsAnotherUsersFile();
    void anotherUsersLeftoversAreNotBelieved_data();
    void anotherUsersLeftoversAreNotBelieved();
    void anotherUsersEntryGoneMeanwhile_data();
    void anotherUsersEntryGoneMeanwhile();
    void anotherUsersEntryUnderTheProgramsNameStopsTheStore();
    void anotherUsersNextIsNeverTaken_data();
    void anotherUsersNextIsNeverTaken();
    void stickOfOneOwnerIsStoredOn_data();
    void stickOfOneOwnerIsStoredOn();
};

void TestAnotherUsersEntries::init()
{
    if (::geteuid() != 0)
        QSKIP("lays out other users' files and runs the store as another user");
    // (What an earlier test set aside in this process is not told again by the steps run in a child.)
    core::takeSetAsideNotes();
}

void TestAnotherUsersEntries::comesThroughOrStopsTheStore_data()
{
    QTest::addColumn<QString>("kind");  // what is laid out (see lay)
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<QString>("others");  // the other users' entry that comes through; "" when the store stops
    QTest::addColumn<QString>("reason");  // why the store stops
    QTest::addColumn<QString>("blocker"); // what, once removed, lets the store work
    QTest::newRow("another user's file in a folder of the user's") << u"file"_s << true << u"共享/b.txt"_s << QString() << QString();
    QTest::newRow("another user's file, without hard links") << u"file"_s << false << u"共享/b.txt"_s << QString() << QString();
    QTest::newRow("another user's folder the user may write") << u"folder"_s << true << u"他的"_s << QString() << QString();
    QTest::newRow("another user's folder, without hard links") << u"folder"_s << false << u"他的"_s << QString() << QString();
    // (Each entry of another user's named with its owner, and who may remove it.)
    const QString root = core::ownerText(0);
    const QString other = core::ownerText(kOtherUser);
    const QString removeIt = u"\r\n以上文件或文件夹属于其他用户,本用户无法删除,需由其所有者或系统管理员删除后重新保存"_s;
    QTest::newRow("a folder of root's") << u"root"_s << true << QString() << u"根的(%1)"_s.arg(root) + removeIt << u"根的"_s;
    QTest::newRow("a material folder of root's holding the old document")
        << u"material"_s << true << QString() << u"材料(%1)"_s.arg(root) + removeIt << u"材料"_s;
    QTest::newRow("another user's file in another user's folder with the sticky bit")
        << u"sticky"_s << true << QString() << u"b.txt(%1)"_s.arg(other) + removeIt << u"b.txt"_s;
    QTest::newRow("every one of them, the material folder's and root's folder")
        << u"root+material"_s << true << QString() << u"材料(%1)\r\n根的(%1)"_s.arg(root) + removeIt << u"根的+材料"_s;
    QTest::newRow("every one of them, without hard links")
        << u"root+material"_s << false << QString() << u"材料(%1)\r\n根的(%1)"_s.arg(root) + removeIt << u"根的+材料"_s;
    // (Nobody but an administrator can clear the flag: the message says so.)
    const QString flagged = u"设置了不可修改属性,需由管理员清除后重新保存"_s;
    QTest::newRow("a file in a folder of the user's that nobody may change")
        << u"immutable"_s << true << QString() << flagged << u"锁定"_s;
    QTest::newRow("a file of the user's that nobody may change") << u"immutable file"_s << true << QString() << flagged << u"锁定.txt"_s;
    QTest::newRow("a file that nobody may change, without hard links")
        << u"immutable file"_s << false << QString() << flagged << u"锁定.txt"_s;
    QTest::newRow("a file of the user's that may only grow") << u"append-only file"_s << true << QString() << flagged << u"日志.txt"_s;
    QTest::newRow("a folder of the user's that may only get more") << u"append-only folder"_s << true << QString() << flagged << u"追加"_s;
}

void TestAnotherUsersEntries::comesThroughOrStopsTheStore()
{
    QFETCH(QString, kind);
    QFETCH(bool, hardLinks);
    QFETCH(QString, others);
    QFETCH(QString, reason);
    QFETCH(QString, blocker);
    FileSystemBack back;
    core::refuseHardLinks(!hardLinks);
    QTemporaryDir dir;
    VELMORA_REQUIRE_FILE_ATTRIBUTES(dir.path());
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u'/' + kName;
    if (kind.startsWith(u"immutable"_s) || kind.startsWith(u"append-only"_s))
        if (!testing::runShell(u"mkdir \"$1\" && chattr +i \"$1\" && chattr -i \"$1\""_s, {dir.path() + u"/probe"_s}))
            QSKIP("the file system of the temporary folder has no immutable flag");
    // (What nobody may change is made changeable again for the temporary folder's removal.)
    const struct Changeable {
        QString folder;
        ~Changeable() { testing::runShell(u"chattr -R -i -a \"$1\" 2>/dev/null; true"_s, {folder}); }
    } changeable{dir.path()};
    for (const QString& part : kind.split(u'+'))
        QVERIFY(lay(folder, part));
    const QMap<QString, QString> before = ownedState(folder, true);
    const QMap<QString, QByteArray> attributes = testing::attributesBelow(folder);
    QVERIFY(!attributes.isEmpty());

    const std::optional<QByteArray> result = testing::runAsUser(kUser, kUser, [&] { return store(folder, others); });
    QVERIFY(result);
    const QList<QByteArray> lines = result->split('\n');
    QCOMPARE(lines.size(), 3);
    const QString error = reasonIn(*result);
    QCOMPARE(entryNames(parent), QStringList{kName});
    if (others.isEmpty()) {
        // Stopped before anything changed: every entry as it was, with its owner, mode and number.
        QCOMPARE(lines[0].toInt(), int(core::FolderOutcome::Failed));
        QCOMPARE(error, reason);
        QCOMPARE(ownedState(folder, true), before);
        const QString differences = testing::attributeDifferences(attributes, testing::attributesBelow(folder));
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
        // Once it is gone, the store works.
        for (const QString& part : blocker.split(u'+')) {
            const QString gone = folder + u'/' + part;
            QVERIFY(testing::runShell(u"chattr -R -i -a \"$1\" 2>/dev/null; rm -r \"$1\""_s, {gone}));
        }
        const std::optional<QByteArray> again = testing::runAsUser(kUser, kUser, [&] { return store(folder); });
        QVERIFY(again);
        QVERIFY2(again->startsWith(QByteArray::number(int(core::FolderOutcome::Done)) + '\n'), again->constData());
        QCOMPARE(entryNames(parent), QStringList{kName});
        QVERIFY(QFileInfo::exists(folder + u"/材料/新.pdf"_s));
        return;
    }
    QVERIFY2(lines[0].toInt() == int(core::FolderOutcome::Done), qPrintable(error));
    // Another user's file is linked where the system lets this user (and so is the same file); else,
    // like another user's folder, it is carried: not in the new folder before the swap.
    const bool linked = kind == u"file" && hardLinks && testing::protectedHardLinks() == 0;
    QCOMPARE(lines[2] == "1", linked);
    // The same file or folder, with its owner, group, mode, ACLs and what it holds.
    const QMap<QString, QString> after = ownedState(folder, true);
    QCOMPARE(below(after, others), below(before, others));
    const QMap<QString, QByteArray> attributesAfter = testing::attributesBelow(folder);
    QMap<QString, QByteArray> othersBefore;
    QMap<QString, QByteArray> othersAfter;
    for (const QString& path : below(before, others).keys()) {
        othersBefore.insert(path, attributes.value(path));
        othersAfter.insert(path, attributesAfter.value(path));
    }
    const QString differences = testing::attributeDifferences(othersBefore, othersAfter);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    // The rest of the store as meant.
    QVERIFY(after.value(u"材料/新.pdf"_s).endsWith(u" new"_s));
    QVERIFY(!after.contains(u"材料/旧.pdf"_s));
    QCOMPARE(after.value(u"我的.txt"_s).section(u' ', 0, 2), before.value(u"我的.txt"_s).section(u' ', 0, 2));
}

void TestAnotherUsersEntries::anotherUsersEntryGoneMeanwhile_data()
{
    QTest::addColumn<QString>("path");    // a folder of root's holding r.txt, in the storage folder or in 我的夹/, a folder of the user's
    QTest::addColumn<QString>("change");  // what its owner does with it while the store runs
    QTest::addColumn<QString>("reason");  // why the store stops; "" when it works
    const QString removeIt = u"\r\n以上文件或文件夹属于其他用户,本用户无法删除,需由其所有者或系统管理员删除后重新保存"_s;
    const QString root = core::ownerText(0);
    QTest::newRow("removed by its owner") << u"根的"_s << u"remove"_s << QString();
    QTest::newRow("removed by its owner from a folder of the user's") << u"我的夹/根的"_s << u"remove"_s << QString();
    QTest::newRow("renamed by its owner: named as it is called now")
        << u"根的"_s << u"rename"_s << u"改名(%1)"_s.arg(root) + removeIt;
    QTest::newRow("renamed by its owner in a folder of the user's: named as it is called now")
        << u"我的夹/根的"_s << u"rename"_s << u"我的夹/改名(%1)"_s.arg(root) + removeIt;
    QTest::newRow("left as it is") << u"根的"_s << QString() << u"根的(%1)"_s.arg(root) + removeIt;
}

// An entry of another user's that keeps the store's files where they are, removed or renamed by its
// owner while the store runs (as the store's message asks), no longer stops the store by the name it
// had: what is named is what is there when the store would swap, by the name it has then. (The store
// runs as the user; root, its owner, changes it here meanwhile.)
void TestAnotherUsersEntries::anotherUsersEntryGoneMeanwhile()
{
    QFETCH(QString, path);
    QFETCH(QString, change);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.path() + u"/申报附件/"_s + kName;
    QVERIFY(lay(folder, QString()) && QDir().mkpath(folder + u'/' + path));
    if (path.contains(u'/'))
        QVERIFY(give(folder + u"/我的夹"_s, kUser, kUser, 0755));
    QVERIFY(testing::writeFile(folder + u'/' + path + u"/r.txt"_s, "r") && give(folder + u'/' + path + u"/r.txt"_s, 0, 0, 0644)
            && give(folder + u'/' + path, 0, 0, 0755));
    const QString renamed = QFileInfo(path).path() == u"."_s ? u"改名"_s : QFileInfo(path).path() + u"/改名"_s;
    int asked[2];
    int answered[2];
    QVERIFY(::pipe(asked) == 0 && ::pipe(answered) == 0);
    std::thread owner([&] {
        char c = 0;
        if (::read(asked[0], &c, 1) == 1) {
            if (change == u"remove")
                QDir(folder + u'/' + path).removeRecursively();
            else if (change == u"rename")
                QFile::rename(folder + u'/' + path, folder + u'/' + renamed);
        }
        (void)!::write(answered[1], "", 1);
    });
    const std::optional<QByteArray> result = testing::runAsUser(kUser, kUser, [&] {
        return store(folder, QString(), {}, [&] {
            char c = 0;
            if (::write(asked[1], "", 1) != 1 || ::read(answered[0], &c, 1) != 1)
                std::_Exit(4);
        });
    });
    // (A store that ended before it took everything: nothing runs meanwhile.)
    ::close(asked[1]);
    owner.join();
    for (const int fd : {asked[0], answered[0], answered[1]})
        ::close(fd);
    QVERIFY(result);
    const int outcome = result->split('\n').value(0).toInt();
    if (reason.isEmpty()) {
        QVERIFY2(outcome == int(core::FolderOutcome::Done), qPrintable(reasonIn(*result)));
        QVERIFY(QFileInfo::exists(folder + u"/材料/新.pdf"_s) && QFileInfo::exists(folder + u"/我的.txt"_s));
        QVERIFY(!QFileInfo::exists(folder + u'/' + path) && !QFileInfo::exists(folder + u'/' + renamed));
        return;
    }
    QCOMPARE(outcome, int(core::FolderOutcome::Failed));
    QCOMPARE(reasonIn(*result), reason);
    QVERIFY(QFileInfo::exists(folder + u"/材料/旧.pdf"_s));
}

void TestAnotherUsersEntries::killedAnywhereKeepsAnotherUsersFile_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<bool>("asRoot");
    QTest::newRow("exchanged") << true << true << false;
    QTest::newRow("by two renames, without hard links") << false << false << false;
    QTest::newRow("by root, exchanged") << true << true << true;
    QTest::newRow("by root, by two renames") << false << true << true;
}

// Killed before each file operation of a store that carries another user's file (and folder), and put
// right as the next start does: the folder is the old one or the new one, the other user's file in it
// the same file, with its owner and mode; nothing is beside it. Stored and put right by root too, whose
// replacement gets the user's folder's owner.
void TestAnotherUsersEntries::killedAnywhereKeepsAnotherUsersFile()
{
    QFETCH(bool, exchange);
    QFETCH(bool, hardLinks);
    QFETCH(bool, asRoot);
    const uid_t storer = asRoot ? 0 : kUser;
    FileSystemBack back;
    core::refuseFolderExchange(!exchange);
    core::refuseHardLinks(!hardLinks);
    // What the store leaves when nothing stops it (relative to the folder, so the same in every folder).
    // (Root makes another user's folder anew with its owner rather than carrying it: only a file, then.)
    auto layBoth = [asRoot](const QString& folder) {
        return lay(folder, u"file"_s) && (asRoot || lay(folder, u"folder"_s));
    };
    QMap<QString, QString> meant;
    {
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString folder = dir.path() + u"/申报附件/"_s + kName;
        QVERIFY(layBoth(folder));
        const std::optional<QByteArray> done = testing::runAsUser(storer, storer, [&] { return store(folder); });
        QVERIFY(done && done->startsWith(QByteArray::number(int(core::FolderOutcome::Done)) + '\n'));
        meant = ownedState(folder);
    }
    for (int n = 1;; ++n) {
        QVERIFY2(n < 300, "the store never ended");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString parent = dir.path() + u"/申报附件"_s;
        const QString folder = parent + u'/' + kName;
        QVERIFY(layBoth(folder));
        const QMap<QString, QString> before = ownedState(folder);
        const QMap<QString, QString> others = below(ownedState(folder, true), u"共享/b.txt"_s);
        const QMap<QString, QString> othersFolder = below(ownedState(folder, true), u"他的"_s);
        const std::optional<QByteArray> run = testing::runAsUser(storer, storer, [&] {
            int count = 0;
            core::setFileOperationObserver([&] {
                if (++count == n)
                    std::_Exit(0);  // killed: nothing comes back
            });
            return store(folder);
        });
        QVERIFY(run);
        const bool ended = !run->isEmpty();
        // The next start.
        QVERIFY(testing::runAsUser(storer, storer, [&] {
            core::putRightReplacements(parent);
            return QByteArray("put right");
        }) == QByteArray("put right"));
        const QMap<QString, QString> now = ownedState(folder);
        QVERIFY2(now == before || now == meant, qPrintable(u"killed before operation %1"_s.arg(n)));
        QVERIFY2(entryNames(parent) == QStringList{kName},
                 qPrintable(u"killed before operation %1: %2"_s.arg(n).arg(entryNames(parent).join(u", "_s))));
        const QMap<QString, QString> numbered = ownedState(folder, true);
        QVERIFY2(below(numbered, u"共享/b.txt"_s) == others, qPrintable(u"killed before operation %1"_s.arg(n)));
        QVERIFY2(below(numbered, u"他的"_s) == othersFolder, qPrintable(u"killed before operation %1"_s.arg(n)));
        if (ended) {
            QCOMPARE(now, meant);
            break;
        }
    }
}

void TestAnotherUsersEntries::anotherUsersLeftoversAreNotBelieved_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::newRow("put right by the user") << false;
    QTest::newRow("put right by root") << true;
}

// Records and an old folder another user left under the program's names beside the user's storage
// folder, naming its real number and the real size and time of the user's file: the putting right
// changes nothing of the user's and makes nothing. Run as the user, they stay as they are (the user
// may not move them); run as root, they are set aside whole, with what they hold.
void TestAnotherUsersEntries::anotherUsersLeftoversAreNotBelieved()
{
    QFETCH(bool, asRoot);
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u'/' + kName;
    QVERIFY(layAnotherUsersLeftovers(folder));
    const QMap<QString, QString> before = ownedState(folder, true);
    const QMap<QString, QString> beside = ownedState(parent);
    auto putRight = [&] {
        core::putRightReplacements(parent);
        return QByteArray("put right");
    };
    if (asRoot)
        putRight();
    else
        QCOMPARE(testing::runAsUser(kUser, kUser, putRight), std::optional<QByteArray>("put right"));
    QCOMPARE(ownedState(folder, true), before);
    if (!asRoot) {
        QCOMPARE(ownedState(parent), beside);
        return;
    }
    // Set aside, nothing lost: the other user's old folder with its files, its records.
    QStringList aside;
    QStringList held;
    for (const QString& name : entryNames(parent)) {
        if (name == kName)
            continue;
        QVERIFY2(name.startsWith(u"存储目录.未整理"_s), qPrintable(name));
        aside << name;
        if (QFileInfo(parent + u'/' + name).isDir())
            held = entryNames(parent + u'/' + name);
    }
    QCOMPARE(aside.size(), 3);
    QCOMPARE(held, (QStringList{u"x"_s, u"我的.txt"_s}));
}

// Another user's entries under names of the program's beside the storage folder (an empty replacement
// folder and a record, in a 申报附件 shared by every user) that the user may not move: the store stops
// before any change, naming every one with its owner and who may remove them, and they stay.
void TestAnotherUsersEntries::anotherUsersEntryUnderTheProgramsNameStopsTheStore()
{
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u'/' + kName;
    QVERIFY(lay(folder, QString()) && give(parent, 0, 0, 01777));
    const core::FolderPlaces places = core::folderPlacesFor(folder);
    QVERIFY(QDir().mkpath(places.next) && give(places.next, kOtherUser, kOtherUser, 0755));
    QVERIFY(testing::writeFile(places.known, "theirs") && give(places.known, kThirdUser, kThirdUser, 0644));
    const QMap<QString, QString> before = ownedState(parent, true);
    const std::optional<QByteArray> result = testing::runAsUser(kUser, kUser, [&] {
        core::putRightReplacements(parent);
        return store(folder);
    });
    QVERIFY(result);
    const QList<QByteArray> lines = result->split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].toInt(), int(core::FolderOutcome::Failed));
    const QString reason = reasonIn(*result);
    QCOMPARE(reason, core::othersEntriesReason({core::OthersEntry{places.next, kOtherUser}, core::OthersEntry{places.known, kThirdUser}}));
    QVERIFY(reason.contains(QString::number(kOtherUser)) && reason.contains(QString::number(kThirdUser)));
    QCOMPARE(ownedState(parent, true), before);
}

void TestAnotherUsersEntries::anotherUsersNextIsNeverTaken_data()
{
    QTest::addColumn<bool>("killed");  // killed with the message open, then started again
    QTest::addColumn<bool>("asRoot");  // the store and the start run as root over the user's folder
    QTest::newRow("with the message open") << false << false;
    QTest::newRow("killed with the message open, then a start") << true << false;
    QTest::newRow("by root, with the message open") << false << true;
    QTest::newRow("by root, killed with the message open, then a start") << true << true;
}

// In a 申报附件 shared by every user (1777), another user makes the program's ".next" beside the user's
// storage folder, open to all and holding a file under the name of the user's and one of their own,
// while the store's message is open (after the swap, before the old folder's removal), or after the
// program was killed then. Nothing of it comes into the folder: the user's file keeps its bytes and
// owner. The user may not move it: it stays, nothing beside it is settled while it does, and the start
// and the store name it with its owner; once it is gone the rest is settled. Root sets it aside whole,
// and settles the user's old folder, known by its own number and birth time.
void TestAnotherUsersEntries::anotherUsersNextIsNeverTaken()
{
    QFETCH(bool, killed);
    QFETCH(bool, asRoot);
    const uid_t storer = asRoot ? 0 : kUser;
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u'/' + kName;
    QVERIFY(lay(folder, QString()) && give(parent, 0, 0, 01777));
    const core::FolderPlaces places = core::folderPlacesFor(folder);
    QMap<QString, QString> theirs;
    const std::optional<QByteArray> stored = storeWithMessageOpen(storer, folder, killed, [&] {
        const bool made = QDir().mkpath(places.next) && testing::writeFile(places.next + u"/我的.txt"_s, "theirs")
                          && testing::writeFile(places.next + u"/B注入.txt"_s, "injected")
                          && give(places.next + u"/我的.txt"_s, kOtherUser, kOtherUser, 0666)
                          && give(places.next + u"/B注入.txt"_s, kOtherUser, kOtherUser, 0666)
                          && give(places.next, kOtherUser, kOtherUser, 0777);
        if (made)
            theirs = ownedState(places.next, true);
    });
    QVERIFY(stored);
    QVERIFY(!theirs.isEmpty());
    QCOMPARE(stored->isEmpty(), killed);
    if (!killed)
        QVERIFY2(stored->startsWith(QByteArray::number(int(core::FolderOutcome::Done)) + '\n'), stored->constData());
    const QString told = startMessage(storer, parent);

    // Nothing of theirs in the user's folder; the user's file as it was.
    auto verifyFolder = [&] {
        QCOMPARE(entryNames(folder), (QStringList{u"VLMRN.xck"_s, u"我的.txt"_s, u"材料"_s, u"材料清单.txt"_s}));
        QCOMPARE(entryNames(folder + u"/材料"_s), QStringList{u"新.pdf"_s});
        QCOMPARE(ownedState(folder).value(u"我的.txt"_s), u"file %1:%1 0644 我的.txt"_s.arg(kUser));
    };
    verifyFolder();
    if (asRoot) {
        // Set aside whole, and told; the user's old folder settled.
        const QString aside = folder + u".未整理1"_s;
        QCOMPARE(entryNames(parent), (QStringList{kName, kName + u".未整理1"_s}));
        QCOMPARE(ownedState(aside, true), theirs);
        const QString named = killed ? told : QString::fromUtf8(stored->split('\n').mid(3).join('\n'));
        QVERIFY2(named.contains(aside), qPrintable(named));
        return;
    }
    // It stays, as they made it, and is named with its owner at the start and by the store.
    QCOMPARE(ownedState(places.next, true), theirs);
    const QString reason = core::othersEntriesReason({core::OthersEntry{places.next, kOtherUser}});
    QVERIFY2(told.contains(reason), qPrintable(told));
    QVERIFY2(!told.contains(u"已改名保留"_s), qPrintable(told));
    const std::optional<QByteArray> again = testing::runAsUser(kUser, kUser, [&] { return store(folder); });
    QVERIFY(again);
    QCOMPARE(again->split('\n').value(0).toInt(), int(core::FolderOutcome::Failed));
    QCOMPARE(reasonIn(*again), reason);
    verifyFolder();
    // Once its owner removed it, the start settles what the store left, and nothing else is beside it.
    QVERIFY(testing::runShell(u"rm -r \"$1\""_s, {places.next}));
    QCOMPARE(startMessage(kUser, parent), QString());
    QCOMPARE(entryNames(parent), QStringList{kName});
    verifyFolder();
}

void TestAnotherUsersEntries::stickOfOneOwnerIsStoredOn_data()
{
    QTest::addColumn<QString>("options");  // how the stick is mounted
    QTest::addColumn<bool>("killed");      // the first store killed with its message open, then a start
    QTest::newRow("mounted for everyone by root") << u"umask=0"_s << false;
    QTest::newRow("mounted for everyone by root, killed") << u"umask=0"_s << true;
    QTest::newRow("mounted as another user's") << u"uid=%1,gid=%1,umask=0"_s.arg(kOtherUser) << false;
    QTest::newRow("mounted as another user's, killed") << u"uid=%1,gid=%1,umask=0"_s.arg(kOtherUser) << true;
    QTest::newRow("mounted as the user's") << u"uid=%1,gid=%1"_s.arg(kUser) << true;
}

// An exFAT stick whose files all show one owner (the mount's), which the user may write: the user's
// stores work, their records and leftovers are the program's, and nothing is set aside or named.
void TestAnotherUsersEntries::stickOfOneOwnerIsStoredOn()
{
    QFETCH(QString, options);
    QFETCH(bool, killed);
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    testing::ExfatDisk disk(dir.path() + u"/stick"_s, 64LL * 1024 * 1024, options);
    if (!disk.missing().isEmpty())
        QSKIP(qPrintable(disk.missing()));
    QVERIFY(disk.active());
    const QString parent = dir.path() + u"/stick/申报附件"_s;
    const QString folder = parent + u'/' + kName;
    QVERIFY(QDir().mkpath(folder + u"/材料"_s));
    QVERIFY(testing::writeFile(folder + u"/我的.txt"_s, "mine") && testing::writeFile(folder + u"/材料/旧.pdf"_s, "old"));
    const std::optional<QByteArray> first = storeWithMessageOpen(kUser, folder, killed, [] {});
    QVERIFY(first);
    if (!killed)
        QVERIFY2(first->startsWith(QByteArray::number(int(core::FolderOutcome::Done)) + '\n') && first->endsWith("\n0\n"),
                 first->constData());
    QCOMPARE(startMessage(kUser, parent), QString());
    QCOMPARE(entryNames(parent), QStringList{kName});
    for (int n = 0; n < 2; ++n) {
        const std::optional<QByteArray> again = testing::runAsUser(kUser, kUser, [&] {
            const QByteArray done = store(folder);
            return done + '\n' + core::setAsideMessage(core::takeSetAsideNotes() + core::leftoversBeside(folder)).toUtf8();
        });
        QVERIFY(again);
        QVERIFY2(again->startsWith(QByteArray::number(int(core::FolderOutcome::Done)) + '\n'), again->constData());
        QVERIFY2(again->endsWith("\n0\n"), again->constData());
        QCOMPARE(entryNames(parent), QStringList{kName});
        QCOMPARE(entryNames(folder).join(u", "_s), u"VLMRN.xck, 我的.txt, 材料, 材料清单.txt"_s);
        QCOMPARE(entryNames(folder + u"/材料"_s), QStringList{u"新.pdf"_s});
        QCOMPARE(testing::readFile(folder + u"/我的.txt"_s), QByteArray("mine"));
    }
    QCOMPARE(startMessage(kUser, parent), QString());
}

QTEST_GUILESS_MAIN(TestAnotherUsersEntries)
#include "tst_anotherusersentries.moc"
