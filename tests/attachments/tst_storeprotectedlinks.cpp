// Links and folders of other users in a 申报附件 that others may write. Another user's link under a
// storage folder's name is not followed: the user's other stored folder, or an empty folder of theirs
// open to all, stays as it was. Another user's folder under the storage folder's name that the user
// cannot replace stops the store. Either way nothing is saved, nothing changes, and the message names
// the entry with its owner. The user's own link to a folder of their own, a run as root over the user's
// folder and link, a team's 申报附件 without the sticky bit (another user's storage folder there
// included) and a link to a stick whose disk keeps no owner per file keep working. The store runs in a
// child process as the user, under an unused user number (testing::runAsUser), or as root.
#include "AnotherUser.h"
#include "AttributeTools.h"
#include "ExfatDisk.h"
#include "StoreSequence.h"
#include "folderreplacement/OthersEntries.h"

#include <QtTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing;
using namespace Qt::Literals::StringLiterals;

namespace {

// A group the user and the other user share (an unused number).
constexpr gid_t kTeam = 64010;

// The link `link` to `target`, of `owner`.
bool linkOf(const QString& target, const QString& link, uid_t owner)
{
    return QFile::link(target, link) && ::lchown(QFile::encodeName(link).constData(), owner, owner) == 0;
}


}  // namespace

class TestStoreProtectedLinks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void othersLinksAndFolders_data();
    void othersLinksAndFolders();
};

void TestStoreProtectedLinks::init()
{
    if (::geteuid() != 0)
        QSKIP("lays out other users' links and folders and runs the store as another user");
}

void TestStoreProtectedLinks::othersLinksAndFolders_data()
{
    QTest::addColumn<QString>("layout");  // what is laid out (see the test)
    QTest::addColumn<uint>("storer");     // who stores: the user, or root
    QTest::addColumn<QString>("named");   // the entry named (below the run's folder); "" where the store works
    QTest::addColumn<uint>("owner");      // its owner, as named
    const QString underName = u"program/申报附件/新立(某项目)"_s;
    QTest::newRow("another user's link under a new project's name to the user's stored folder")
        << u"link to the stored folder"_s << uint(kUser) << u"program/申报附件/新立(其他项目)"_s << uint(kOtherUser);
    QTest::newRow("the same, stored by root over the user's folder")
        << u"link to the stored folder"_s << 0u << u"program/申报附件/新立(其他项目)"_s << uint(kOtherUser);
    QTest::newRow("another user's link to an empty folder of theirs open to all")
        << u"link to theirs"_s << uint(kUser) << underName << uint(kOtherUser);
    QTest::newRow("the same, stored by root over the user's folder") << u"link to theirs"_s << 0u << underName << uint(kOtherUser);
    QTest::newRow("the user's link to an empty folder of another user's open to all")
        << u"own link to theirs"_s << uint(kUser) << u"theirs/空"_s << uint(kOtherUser);
    // (A link it leads to is judged as the link itself: run as root, by the owner of 申报附件, not by the
    // owner of the folder that holds it.)
    QTest::newRow("the user's link through another user's link to a folder of the user's")
        << u"chain through theirs"_s << uint(kUser) << u"hop/存储"_s << uint(kOtherUser);
    QTest::newRow("the same, stored by root over the user's folder") << u"chain through theirs"_s << 0u << u"hop/存储"_s << uint(kOtherUser);
    QTest::newRow("another user's folder under the storage folder's name, 申报附件 with the sticky bit")
        << u"their folder, sticky"_s << uint(kUser) << underName << uint(kOtherUser);
    QTest::newRow("another user's folder under the storage folder's name, 申报附件 the user cannot write")
        << u"their folder, unwritable"_s << uint(kUser) << underName << uint(kOtherUser);
    // (The user could replace it there, but would adopt what the other user put in it.)
    QTest::newRow("another user's folder open to all, holding a file and a link, in a 申报附件 with the sticky bit the user owns")
        << u"own sticky, their folder"_s << uint(kUser) << underName << uint(kOtherUser);
    // (Run as root, a link leads only to a folder of the link's owner: root's own folder is not one.)
    QTest::newRow("another user's link, in their 申报附件 with the sticky bit, to an empty folder of root's, stored by root")
        << u"their sticky, link to root's"_s << 0u << u"根的"_s << 0u;
    // (Another user's file under the name of the stamps kept beside the folder, which the store cannot
    // write over in a 申报附件 with the sticky bit.)
    QTest::newRow("another user's file under the stamps' name, 申报附件 with the sticky bit")
        << u"their stamps, sticky"_s << uint(kUser) << u"<stamps>"_s << uint(kOtherUser);
    // What keeps working.
    QTest::newRow("another user's file under the stamps' name in a team's 申报附件 without the sticky bit")
        << u"team, their stamps"_s << uint(kUser) << QString() << 0u;
    QTest::newRow("the user's own link to a folder of their own") << u"own link"_s << uint(kUser) << QString() << 0u;
    QTest::newRow("root over the user's own link") << u"own link"_s << 0u << QString() << 0u;
    QTest::newRow("root over the user's own link through another link of theirs") << u"own chain"_s << 0u << QString() << 0u;
    QTest::newRow("root's link to a folder of the user's") << u"root's link"_s << uint(kUser) << QString() << 0u;
    QTest::newRow("a team's 申报附件 without the sticky bit") << u"team"_s << uint(kUser) << QString() << 0u;
    QTest::newRow("another user's storage folder in a team's 申报附件 without the sticky bit")
        << u"team, their stored folder"_s << uint(kUser) << QString() << 0u;
    // (The new folder is the user's, as any folder the user makes; their link is named.)
    QTest::newRow("another user's storage folder holding a link of theirs in a team's 申报附件 without the sticky bit")
        << u"team, their stored folder with a link"_s << uint(kUser) << QString() << 0u;
    QTest::newRow("a link to a stick mounted by root for everyone") << u"stick"_s << uint(kUser) << QString() << 0u;
    QTest::newRow("a link to a stick mounted for another user") << u"stick of another user"_s << uint(kUser) << QString() << 0u;
}

void TestStoreProtectedLinks::othersLinksAndFolders()
{
    QFETCH(QString, layout);
    QFETCH(uint, storer);
    QFETCH(QString, named);
    QFETCH(uint, owner);
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString run = dir.path() + u"/run"_s;
    std::optional<ExfatDisk> stick;
    StoreSequence s(run);
    const QString annex = s.parentFolder();
    QVERIFY(QDir().mkpath(annex));
    const bool team = layout.startsWith(u"team"_s);
    if (layout == u"link to the stored folder" || layout.startsWith(u"team, their stored folder"_s)) {
        s.storeThree();
        QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
    } else {
        s.link(StoreSequence::Fixed, 0);
    }
    QVERIFY(runShell(u"chown -R %1:%1 \"$1\""_s.arg(kUser), {run}));
    // The folder the store would write: the storage folder, or the folder its link leads to.
    QString target = s.folder();
    QString folder = s.folder();
    QString hop;  // the link the storage folder's link leads to, if any
    if (layout == u"link to the stored folder") {
        folder = annex + u"/新立(其他项目)"_s;
        QVERIFY(give(annex, kUser, kUser, 01777) && linkOf(u"新立(某项目)"_s, folder, kOtherUser));
    } else if (layout == u"link to theirs" || layout == u"own link to theirs") {
        target = run + u"/theirs/空"_s;
        QVERIFY(QDir().mkpath(target) && give(target, kOtherUser, kOtherUser, 0777)
                && give(run + u"/theirs"_s, kOtherUser, kOtherUser, 0777) && give(annex, kUser, kUser, 01777)
                && linkOf(target, folder, layout == u"link to theirs" ? kOtherUser : kUser));
    } else if (layout.startsWith(u"their folder"_s)) {
        QVERIFY(QDir().mkpath(folder) && give(folder, kOtherUser, kOtherUser, 0777)
                && give(annex, 0, 0, layout.endsWith(u"sticky"_s) ? 01777 : 0755));
    } else if (layout == u"own sticky, their folder") {
        // Their folder holds a file of theirs and a link of theirs to a private file of the user's.
        QVERIFY(writeFile(run + u"/私人.txt"_s, "private") && give(run + u"/私人.txt"_s, kUser, kUser, 0600));
        QVERIFY(QDir().mkpath(folder) && writeFile(folder + u"/他的.txt"_s, "theirs")
                && give(folder + u"/他的.txt"_s, kOtherUser, kOtherUser, 0666)
                && linkOf(run + u"/私人.txt"_s, folder + u"/他的链接"_s, kOtherUser) && give(folder, kOtherUser, kOtherUser, 0777)
                && give(annex, kUser, kUser, 01777));
    } else if (layout == u"their sticky, link to root's") {
        target = run + u"/根的"_s;
        QVERIFY(QDir().mkpath(target) && give(target, 0, 0, 0755) && give(annex, kOtherUser, kOtherUser, 01777)
                && linkOf(target, folder, kOtherUser));
    } else if (layout == u"own chain" || layout == u"chain through theirs") {
        // 申报附件/新立(某项目) -> hop/存储 (of the user's, or of another user's in a folder of theirs)
        // -> mine/存储.
        const uid_t hopOwner = layout == u"own chain" ? kUser : kOtherUser;
        target = run + u"/mine/存储"_s;
        hop = run + u"/hop/存储"_s;
        QVERIFY(QDir().mkpath(target) && give(target, kUser, kUser, 0755) && give(run + u"/mine"_s, kUser, kUser, 0755)
                && QDir().mkpath(run + u"/hop"_s) && give(run + u"/hop"_s, hopOwner, hopOwner, 0755)
                && linkOf(target, hop, hopOwner) && give(annex, kUser, kUser, 01777) && linkOf(hop, folder, kUser));
    } else if (layout == u"own link" || layout == u"root's link") {
        target = run + u"/mine/存储"_s;
        QVERIFY(QDir().mkpath(target) && give(target, kUser, kUser, 0755) && give(run + u"/mine"_s, kUser, kUser, 0755)
                && give(annex, kUser, kUser, 0755) && linkOf(target, folder, layout == u"own link" ? kUser : 0));
    } else if (layout == u"their stamps, sticky") {
        const QString stamps = core::folderPlacesFor(folder).stamps;
        QVERIFY(give(annex, 0, 0, 01777) && writeFile(stamps, "theirs") && give(stamps, kOtherUser, kOtherUser, 0644));
        named = stamps.mid(run.size() + 1);
    } else if (team) {
        QVERIFY(give(annex, kOtherUser, kTeam, 02775));
        if (layout == u"team, their stamps") {
            const QString stamps = core::folderPlacesFor(folder).stamps;
            QVERIFY(writeFile(stamps, "theirs") && give(stamps, kOtherUser, kOtherUser, 0600));
        }
        if (layout == u"team, their stored folder with a link")
            QVERIFY(linkOf(run + u"/docs"_s, folder + u"/他的链接"_s, kOtherUser));
        if (layout.startsWith(u"team, their stored folder"_s))
            QVERIFY(runShell(u"chown -R %1:%2 \"$1\" && chmod -R g+w \"$1\" && find \"$1\" -type d -exec chmod g+s {} +"_s
                                 .arg(kOtherUser)
                                 .arg(kTeam),
                             {folder}));
    } else if (layout.startsWith(u"stick"_s)) {
        QStringList options{u"allow_other"_s, u"umask=0"_s};
        if (layout == u"stick of another user")
            options << u"uid=%1"_s.arg(kOtherUser) << u"gid=%1"_s.arg(kOtherUser);
        stick.emplace(run + u"/stick"_s, 64LL * 1024 * 1024, options.join(u','));
        if (!stick->missing().isEmpty()) {
            if (qgetenv("CI") == "true")
                QFAIL(qPrintable(stick->missing()));
            QSKIP(qPrintable(stick->missing()));
        }
        QVERIFY(stick->active());
        target = run + u"/stick/存储"_s;
        QVERIFY(QDir().mkpath(target) && give(annex, kUser, kUser, 0755) && linkOf(target, folder, kUser));
    }
    const QMap<QString, QByteArray> annexBefore = folderContent(annex, true);
    const QMap<QString, QByteArray> targetBefore = folderContent(target, true);

    const gid_t group = storer == 0 ? 0 : team ? kTeam : kUser;
    const std::optional<QByteArray> result = runAsUser(storer, group, [&] {
        s.state.AnnexFolder = folder;
        s.prompter.asked.clear();
        s.save();
        return s.prompter.allTexts().toUtf8();
    });
    QVERIFY(result);
    const QString text = QString::fromUtf8(*result);
    if (!named.isEmpty()) {
        // Nothing saved, nothing changed, and the entry named with its owner.
        QVERIFY2(text.contains(u"没有保存任何内容"_s) && !text.contains(u"保存成功"_s) && !text.contains(u"没有访问权限"_s),
                 qPrintable(text));
        QVERIFY2(text.contains(u"%1/%2(%3)"_s.arg(run, named, core::ownerText(owner))), qPrintable(text));
        QCOMPARE(folderContent(annex, true), annexBefore);
        QCOMPARE(folderContent(target, true), targetBefore);
        return;
    }
    // (The link is followed on a stick of one owner: not refused for whose it is.)
    QVERIFY2(!text.contains(u"属于其他用户"_s), qPrintable(text));
    QVERIFY2(text.contains(u"保存成功!"_s) && !text.contains(u"没有保存任何内容"_s), qPrintable(text));
    QVERIFY(QFileInfo(target + u"/VLMRN.xck"_s).isFile());
    // A link stays a link, and nothing is left beside the folder it leads to.
    if (folder != target) {
        QCOMPARE(QFileInfo(folder).symLinkTarget(), hop.isEmpty() ? target : hop);
        // (The stamps of its copies are the folder's own, kept beside it.)
        QCOMPARE(entryNames(QFileInfo(target).path()),
                 (QStringList{QFileInfo(core::folderPlacesFor(target).stamps).fileName(), QFileInfo(target).fileName()}));
    }
    QCOMPARE(s.besideFolder(), QStringList());
    if (layout == u"team, their stored folder with a link") {
        // The folder is the user's, never as open as the other user's was; their link stays, named.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &st) == 0);
        QCOMPARE(st.st_uid, uid_t(kUser));
        QCOMPARE(st.st_mode & 07777, 0777 & ~mask);
        QCOMPARE(QFileInfo(folder + u"/他的链接"_s).symLinkTarget(), run + u"/docs"_s);
        QVERIFY2(text.contains(u"%1/他的链接(%2)"_s.arg(folder, core::ownerText(kOtherUser))), qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TestStoreProtectedLinks)
#include "tst_storeprotectedlinks.moc"
