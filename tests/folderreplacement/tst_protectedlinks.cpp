// Links in a 申报附件 that others may write, as the putting right and the naming of leftovers follow
// them: a storage folder's link is followed only where it is the running user's or root's (run as root,
// also the owner of 申报附件's), and only to a folder of the link's owner, the running user or root.
// Another user's link to a folder of theirs elsewhere, which holds a leftover of a replacement and a
// leftover set aside: their entries stay untouched, and nothing is said about their paths. The user's
// own link, root's link and a run as root over the user's link are followed as before. The putting
// right runs in a child process as the user, under an unused user number (testing::runAsUser), or as
// root.
#include "AnotherUser.h"
#include "FolderState.h"
#include "TestFiles.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/SetAsideLeftovers.h"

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
using testing::kOtherUser;
using testing::give;
using testing::kUser;

class TestProtectedLinks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void followedOnlyAsProtectedLinks_data();
    void followedOnlyAsProtectedLinks();
};

void TestProtectedLinks::init()
{
    if (::geteuid() != 0)
        QSKIP("lays out other users' links and folders and runs as another user");
}

void TestProtectedLinks::followedOnlyAsProtectedLinks_data()
{
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<uint>("folderOwner");  // of the folder it leads to, and of the folder that holds it
    QTest::addColumn<uint>("runner");       // who puts right and names the leftovers
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link to a folder of theirs") << uint(kOtherUser) << uint(kOtherUser) << uint(kUser) << false;
    QTest::newRow("the same, run by root over the user's 申报附件") << uint(kOtherUser) << uint(kOtherUser) << 0u << false;
    QTest::newRow("another user's link to a folder of the user's") << uint(kOtherUser) << uint(kUser) << uint(kUser) << false;
    QTest::newRow("the user's link to a folder of another user's") << uint(kUser) << uint(kOtherUser) << uint(kUser) << false;
    QTest::newRow("the user's own link to a folder of their own") << uint(kUser) << uint(kUser) << uint(kUser) << true;
    QTest::newRow("root's link to a folder of the user's") << 0u << uint(kUser) << uint(kUser) << true;
    QTest::newRow("root over the user's own link") << uint(kUser) << uint(kUser) << 0u << true;
}

// In 申报附件 (the user's, with the sticky bit, open to all) the storage folder 新立(某项目) is a link to
// elsewhere/存储 (a storage folder: it holds a stored manifest), and beside that folder are a
// replacement its owner left (.velmora-<h>.next, holding a file) and a leftover set aside of the
// runner's (存储.未整理1). Followed, the replacement is dealt with and the leftover named; not followed,
// everything there stays as it is and no path there is named.
void TestProtectedLinks::followedOnlyAsProtectedLinks()
{
    QFETCH(uint, linkOwner);
    QFETCH(uint, folderOwner);
    QFETCH(uint, runner);
    QFETCH(bool, followed);
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString annex = dir.path() + u"/申报附件"_s;
    const QString elsewhere = dir.path() + u"/elsewhere"_s;
    const QString real = elsewhere + u"/存储"_s;
    const QString link = annex + u"/新立(某项目)"_s;
    const core::FolderPlaces places = core::folderPlacesFor(real);
    const QString setAside = elsewhere + u"/存储.未整理1"_s;
    QVERIFY(QDir().mkpath(annex) && give(annex, kUser, 01777));
    QVERIFY(testing::writeFile(real + u"/VLMRN.xck"_s, "manifest") && give(real + u"/VLMRN.xck"_s, folderOwner, 0644)
            && give(real, folderOwner, 0777));
    QVERIFY(testing::writeFile(places.next + u"/a.txt"_s, "theirs") && give(places.next + u"/a.txt"_s, folderOwner, 0644)
            && give(places.next, folderOwner, 0777));
    QVERIFY(QDir().mkpath(setAside) && give(setAside, runner, 0755) && give(elsewhere, folderOwner, 0777));
    QVERIFY(QFile::link(real, link) && ::lchown(QFile::encodeName(link).constData(), linkOwner, linkOwner) == 0);
    const QMap<QString, QString> before = testing::ownedState(elsewhere, true);

    const std::optional<QByteArray> result = testing::runAsUser(runner, runner, [&] {
        core::putRightReplacements(annex);
        const QStringList told = core::takeSetAsideNotes() + core::leftoversIn(annex) + core::leftoversBeside(link);
        return told.join(u'\n').toUtf8();
    });
    QVERIFY(result);
    const QString told = QString::fromUtf8(*result);
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    if (!followed) {
        QCOMPARE(testing::ownedState(elsewhere, true), before);
        QVERIFY2(!told.contains(elsewhere), qPrintable(told));
        return;
    }
    // Followed: the replacement beside the folder is gone from its place (removed, or set aside where
    // it is not the runner's), and the leftover is named.
    QVERIFY(!QFileInfo::exists(places.next));
    QVERIFY2(told.contains(setAside), qPrintable(told));
    QVERIFY(QFileInfo(real + u"/VLMRN.xck"_s).isFile());
}

QTEST_GUILESS_MAIN(TestProtectedLinks)
#include "tst_protectedlinks.moc"
