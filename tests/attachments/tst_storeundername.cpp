// Another user's link or folder put under the storage folder's name while a store runs, at each of the
// store's file operations (its test hooks give the moments) in a 申报附件 every user may write (1777):
// the store works on the folder it judged. It ends as it began, or is refused before anything changes,
// naming what was put there with its owner; nothing of the user's goes into the other user's folder,
// no stamps are written beside it, and the user's other stored folder a link leads to stays as it was.
// And where the new folder cannot be built, the message names the folder it would be built in. The
// store runs in a child process as the user, under an unused user number (testing::runAsUser); the
// other user's entries are made by this process, as root, and given to that user.
#include "AnotherUser.h"
#include "AttributeTools.h"
#include "ExfatDisk.h"
#include "StoreSequence.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/OthersEntries.h"

#include <QtTest>

#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing;
using namespace Qt::Literals::StringLiterals;

namespace {

uid_t ownerOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// What one store did while `put` ran (as root, here) before its n-th file operation.
struct PutDuringStore {
    bool reached = false;  // the store made n file operations
    bool put = false;      // and what was put got the name then
    QString told;          // every message of the store
};

PutDuringStore storeWithPutAt(StoreSequence& s, int n, const std::function<bool()>& put)
{
    PutDuringStore outcome;
    int reached[2];
    int answered[2];
    if (::pipe(reached) != 0 || ::pipe(answered) != 0)
        return outcome;
    std::thread other([&] {
        char c = 0;
        if (::read(reached[0], &c, 1) == 1) {
            outcome.reached = true;
            outcome.put = put();
        }
        (void)!::write(answered[1], "", 1);
    });
    const std::optional<QByteArray> result = runAsUser(kUser, kUser, [&] {
        int count = 0;
        core::setFileOperationObserver([&] {
            char c = 0;
            if (++count == n && (::write(reached[1], "", 1) != 1 || ::read(answered[0], &c, 1) != 1))
                std::_Exit(4);
        });
        s.prompter.asked.clear();
        s.save();
        core::setFileOperationObserver({});
        return s.prompter.allTexts().toUtf8();
    });
    ::close(reached[1]);
    other.join();
    for (const int fd : {reached[0], answered[0], answered[1]})
        ::close(fd);
    outcome.told = result ? QString::fromUtf8(*result) : u"(the store did not end)"_s;
    return outcome;
}

}  // namespace

class TestStoreUnderName : public QObject {
    Q_OBJECT

private slots:
    void init();
    void putUnderTheNameDuringTheStore_data();
    void putUnderTheNameDuringTheStore();
    void folderItWouldBeBuiltInIsNamed();
};

void TestStoreUnderName::init()
{
    if (::geteuid() != 0)
        QSKIP("puts other users' links and folders under the name and runs the store as another user");
}

void TestStoreUnderName::putUnderTheNameDuringTheStore_data()
{
    QTest::addColumn<QString>("put");      // what the other user puts under the name of a project stored anew
    QTest::addColumn<bool>("afterOpen");  // only once the replacement is open (its record of the name is there)
    for (const bool afterOpen : {false, true}) {
        const char* const when = afterOpen ? ", once the replacement is open" : "";
        QTest::addRow("another user's link to an empty folder of theirs open to all%s", when) << u"link to theirs"_s << afterOpen;
        QTest::addRow("another user's link to the user's other stored folder%s", when) << u"link to the other folder"_s << afterOpen;
        QTest::addRow("another user's folder open to all%s", when) << u"their folder"_s << afterOpen;
    }
}

void TestStoreUnderName::putUnderTheNameDuringTheStore()
{
    QFETCH(QString, put);
    QFETCH(bool, afterOpen);
    for (int n = 1;; ++n) {
        QVERIFY2(n < 400, "the store never ended");
        const QString at = u" (put before file operation %1)"_s.arg(n);
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString run = dir.path() + u"/run"_s;
        StoreSequence s(run);
        const QString annex = s.parentFolder();
        const QString folder = s.folder();
        const QString other = annex + u"/新立(其他项目)"_s;
        const QString stampsName = QFileInfo(core::folderPlacesFor(folder).stamps).fileName();
        const QString record = core::folderPlacesFor(folder).record;
        QVERIFY(QDir().mkpath(annex));
        if (put == u"link to the other folder") {
            // The user's other stored folder (stored under this name, then renamed, without its stamps).
            s.storeThree();
            QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
            QVERIFY(QFile::remove(annex + u'/' + stampsName) && QFile::rename(folder, other));
        } else {
            s.link(StoreSequence::Fixed, 0);
        }
        const QString theirs = run + u"/theirs/空"_s;
        QVERIFY(QDir().mkpath(theirs));
        QVERIFY(runShell(u"chown -R %1:%1 \"$1\""_s.arg(kUser), {run}));
        QVERIFY(give(theirs, kOtherUser, kOtherUser, 0777) && give(run + u"/theirs"_s, kOtherUser, kOtherUser, 0777)
                && give(annex, 0, 0, 01777));
        const QString target = put == u"link to the other folder" ? other : theirs;
        const QMap<QString, QByteArray> targetBefore = folderContent(target, true);
        const QStringList annexBefore = entryNames(annex);
        const QStringList theirsBefore = entryNames(run + u"/theirs"_s);

        const PutDuringStore done = storeWithPutAt(s, n, [&] {
            if (afterOpen && !QFileInfo::exists(record))
                return false;
            if (put == u"their folder")
                return QDir().mkdir(folder) && give(folder, kOtherUser, kOtherUser, 0777);
            return QFile::link(target, folder) && ::lchown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser) == 0;
        });
        const QString& text = done.told;
        // Nothing of the user's went where the other user may write, nor into the other folder.
        QVERIFY2(folderContent(target, true) == targetBefore, qPrintable(text + at));
        QVERIFY2(entryNames(run + u"/theirs"_s) == theirsBefore, qPrintable(text + at));
        if (done.put) {
            // Refused, what was put named with its owner; beside it nothing new but the user's own stamps.
            QVERIFY2(text.contains(u"没有保存任何内容"_s) && !text.contains(u"保存成功"_s) && !text.contains(u"没有访问权限"_s),
                     qPrintable(text + at));
            QVERIFY2(text.contains(u"%1(%2)"_s.arg(folder, core::ownerText(kOtherUser))), qPrintable(text + at));
            QCOMPARE(ownerOf(folder), kOtherUser);
            QStringList now = entryNames(annex);
            now.removeAll(QFileInfo(folder).fileName());
            if (now.contains(stampsName) && ownerOf(annex + u'/' + stampsName) == kUser)
                now.removeAll(stampsName);
            QVERIFY2(now == annexBefore, qPrintable(now.join(u", "_s) + at));
        } else {
            // Stored before anything was put (or nothing could be put: the name was the store's by then).
            QVERIFY2(text.contains(u"保存成功"_s) && !text.contains(u"没有保存任何内容"_s), qPrintable(text + at));
            QVERIFY(!QFileInfo(folder).isSymLink() && QFileInfo(folder + u"/VLMRN.xck"_s).isFile());
            QCOMPARE(ownerOf(folder), kUser);
        }
        if (!done.reached)
            break;
    }
}

// The user's own link to a folder on a stick the user cannot write (mounted for another user): the
// new folder would be built beside the folder the link leads to, which is the folder named; not
// 申报附件, which the user may write.
void TestStoreUnderName::folderItWouldBeBuiltInIsNamed()
{
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString run = dir.path() + u"/run"_s;
    StoreSequence s(run);
    const QString annex = s.parentFolder();
    QVERIFY(QDir().mkpath(annex));
    s.link(StoreSequence::Fixed, 0);
    QVERIFY(runShell(u"chown -R %1:%1 \"$1\""_s.arg(kUser), {run}));
    const QString mount = run + u"/stick"_s;
    ExfatDisk stick(mount, 64LL * 1024 * 1024,
                    u"allow_other,umask=022,uid=%1,gid=%1"_s.arg(kOtherUser));
    if (!stick.missing().isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL(qPrintable(stick.missing()));
        QSKIP(qPrintable(stick.missing()));
    }
    QVERIFY(stick.active());
    const QString target = mount + u"/存储"_s;
    QVERIFY(QDir().mkpath(target) && QFile::link(target, s.folder())
            && ::lchown(QFile::encodeName(s.folder()).constData(), kUser, kUser) == 0);
    const QMap<QString, QByteArray> stickBefore = folderContent(mount, true);
    const std::optional<QByteArray> result = runAsUser(kUser, kUser, [&] {
        s.prompter.asked.clear();
        s.save();
        return s.prompter.allTexts().toUtf8();
    });
    QVERIFY(result);
    const QString text = QString::fromUtf8(*result);
    QVERIFY2(text.contains(u"无法在【%1】中建立新的存储目录"_s.arg(QFileInfo(mount).canonicalFilePath())), qPrintable(text));
    QVERIFY2(text.contains(u"没有保存任何内容"_s), qPrintable(text));
    QCOMPARE(folderContent(mount, true), stickBefore);
}

QTEST_GUILESS_MAIN(TestStoreUnderName)
#include "tst_storeundername.moc"
