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
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using testing::entryNames;
using testing::kOtherUser;
using testing::kThirdUser;
using testing::kUser;

namespace {

const QString kName = u"新立(某项目)"_s;

// Every entry of `root` and below (`root` itself as ""), by path: its kind, owner, group and mode, a
// file's bytes, and with `numbers` its file number.
QMap<QString, QString> stateOf(const QString& root, bool numbers = false)
{
    QMap<QString, QString> state;
    auto add = [&](const QString& path, const QString& relative) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return;
        QString line = u"%1 %2:%3 %4"_s.arg(S_ISDIR(st.st_mode) ? u"folder"_s : S_ISLNK(st.st_mode) ? u"link"_s : u"file"_s)
                           .arg(st.st_uid)
                           .arg(st.st_gid)
                           .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        if (numbers)
            line += u" #%1"_s.arg(st.st_ino);
        if (S_ISREG(st.st_mode))
            line += u' ' + QString::fromUtf8(testing::readFile(path));
        state.insert(relative, line);
    };
    if (!QFileInfo::exists(root))
        return state;
    add(root, QString());
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        add(path, path.mid(root.size() + 1));
    }
    return state;
}

// The entries of `state` at `path` and below.
QMap<QString, QString> below(const QMap<QString, QString>& state, const QString& path)
{
    QMap<QString, QString> part;
    for (auto it = state.cbegin(); it != state.cend(); ++it)
        if (it.key() == path || it.key().startsWith(path + u'/'))
            part.insert(it.key(), it.value());
    return part;
}

bool give(const QString& path, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode) == 0;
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
// its old one left out, every other entry taken, and the old folder removed. "outcome\nreason\n" and
// whether `probe` was in the new folder before the swap ("1"/"0").
QByteArray store(const QString& folder, const QString& probe = QString())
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
        for (const QString& name : entryNames(folder)) {
            if (outcome != core::FolderOutcome::Done)
                break;
            if (name != u"材料")
                outcome = next.take(core::EntryPath::fromText(name), core::EntryPath::fromText(name), &error);
        }
        if (outcome == core::FolderOutcome::Done
            && !(next.writeIn(core::EntryPath::fromText(u"VLMRN.xck"_s), "manifest", &error) && next.writeIn(core::EntryPath::fromText(u"材料清单.txt"_s), "list", &error)
                 && next.sync(&error)))
            outcome = core::FolderOutcome::Failed;
        probed = !probe.isEmpty() && QFileInfo::exists(next.path() + u'/' + probe);
        if (outcome == core::FolderOutcome::Done)
            outcome = next.commit(&error);
    }
    core::waitForFolderRemovals();
    return QByteArray::number(int(outcome)) + '\n' + error.toUtf8() + '\n' + (probed ? "1" : "0");
}

using testing::FileSystemBack;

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
    const QByteArray known = "velmora-known 3\nroot " + QByteArray::number(self.st_dev) + ' ' + QByteArray::number(self.st_ino)
                             + " none\nfile " + QByteArray::number(mine.st_dev) + ' ' + QByteArray::number(mine.st_ino) + ' '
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
    void anotherUsersEntryUnderTheProgramsNameStopsTheStore();
};

void TestAnotherUsersEntries::init()
{
    if (::geteuid() != 0)
        QSKIP("lays out other users' files and runs the store as another user");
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
    QTest::newRow("a folder of root's") << u"root"_s << true << QString() << u"属于其他用户"_s << u"根的"_s;
    QTest::newRow("a material folder of root's holding the old document")
        << u"material"_s << true << QString() << u"文件【材料/旧.pdf】属于其他用户"_s << u"材料"_s;
    QTest::newRow("another user's file in another user's folder with the sticky bit")
        << u"sticky"_s << true << QString() << u"属于其他用户"_s << u"b.txt"_s;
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
    QVERIFY(lay(folder, kind));
    const QMap<QString, QString> before = stateOf(folder, true);
    const QMap<QString, QByteArray> attributes = testing::attributesBelow(folder);
    QVERIFY(!attributes.isEmpty());

    const std::optional<QByteArray> result = testing::runAsUser(kUser, kUser, [&] { return store(folder, others); });
    QVERIFY(result);
    const QList<QByteArray> lines = result->split('\n');
    QCOMPARE(lines.size(), 3);
    const QString error = QString::fromUtf8(lines[1]);
    QCOMPARE(entryNames(parent), QStringList{kName});
    if (others.isEmpty()) {
        // Stopped before anything changed: every entry as it was, with its owner, mode and number.
        QCOMPARE(lines[0].toInt(), int(core::FolderOutcome::Failed));
        QCOMPARE(error, reason);
        QCOMPARE(stateOf(folder, true), before);
        const QString differences = testing::attributeDifferences(attributes, testing::attributesBelow(folder));
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
        // Once it is gone, the store works.
        const QString gone = folder + u'/' + blocker;
        QVERIFY(testing::runShell(u"chattr -R -i -a \"$1\" 2>/dev/null; rm -r \"$1\""_s, {gone}));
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
    const QMap<QString, QString> after = stateOf(folder, true);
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
        meant = stateOf(folder);
    }
    for (int n = 1;; ++n) {
        QVERIFY2(n < 300, "the store never ended");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString parent = dir.path() + u"/申报附件"_s;
        const QString folder = parent + u'/' + kName;
        QVERIFY(layBoth(folder));
        const QMap<QString, QString> before = stateOf(folder);
        const QMap<QString, QString> others = below(stateOf(folder, true), u"共享/b.txt"_s);
        const QMap<QString, QString> othersFolder = below(stateOf(folder, true), u"他的"_s);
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
        const QMap<QString, QString> now = stateOf(folder);
        QVERIFY2(now == before || now == meant, qPrintable(u"killed before operation %1"_s.arg(n)));
        QVERIFY2(entryNames(parent) == QStringList{kName},
                 qPrintable(u"killed before operation %1: %2"_s.arg(n).arg(entryNames(parent).join(u", "_s))));
        const QMap<QString, QString> numbered = stateOf(folder, true);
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
    const QMap<QString, QString> before = stateOf(folder, true);
    const QMap<QString, QString> beside = stateOf(parent);
    auto putRight = [&] {
        core::putRightReplacements(parent);
        return QByteArray("put right");
    };
    if (asRoot)
        putRight();
    else
        QCOMPARE(testing::runAsUser(kUser, kUser, putRight), std::optional<QByteArray>("put right"));
    QCOMPARE(stateOf(folder, true), before);
    if (!asRoot) {
        QCOMPARE(stateOf(parent), beside);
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

// Another user's entry under a name of the program's beside the storage folder (an empty replacement
// folder, in a 申报附件 shared by every user) that the user may not move: the store stops before any
// change, naming the entry and its owner, and the entry stays.
void TestAnotherUsersEntries::anotherUsersEntryUnderTheProgramsNameStopsTheStore()
{
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u'/' + kName;
    QVERIFY(lay(folder, QString()) && give(parent, 0, 0, 01777));
    const core::FolderPlaces places = core::folderPlacesFor(folder);
    QVERIFY(QDir().mkpath(places.next) && give(places.next, kOtherUser, kOtherUser, 0755));
    const QMap<QString, QString> before = stateOf(parent, true);
    const std::optional<QByteArray> result = testing::runAsUser(kUser, kUser, [&] {
        core::putRightReplacements(parent);
        return store(folder);
    });
    QVERIFY(result);
    const QList<QByteArray> lines = result->split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].toInt(), int(core::FolderOutcome::Failed));
    QCOMPARE(QString::fromUtf8(lines[1]), places.next + u"(%1)属于其他用户,请删除后重新保存"_s.arg(kOtherUser));
    QCOMPARE(stateOf(parent, true), before);
}

QTEST_GUILESS_MAIN(TestAnotherUsersEntries)
#include "tst_anotherusersentries.moc"
