// A storage folder judged once: what stood under its name when it was judged is what the checks of
// links and of another user's folder look at, not what stands there when they look. Another user who
// takes their link or folder away from the name just after the folder was judged, and puts it back,
// must not get past the checks with the store then working on what was held: their folder. The checks
// run in a child process as the user (or as root over the user's 申报附件), under unused user numbers
// (testing::runAsUser); the other user's entries are laid out by this process, as root.
#include "AnotherUser.h"
#include "folderreplacement/HeldFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using testing::kOtherUser;
using testing::give;
using testing::kUser;

class TestHeldFolder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void checkedAsJudged_data();
    void checkedAsJudged();
};

void TestHeldFolder::init()
{
    if (::geteuid() != 0)
        QSKIP("lays out another user's links and folders and runs as another user");
}

void TestHeldFolder::checkedAsJudged_data()
{
    QTest::addColumn<QString>("put");  // what the other user has under the name when it is judged
    QTest::addColumn<uint>("runner");
    QTest::newRow("another user's link to a folder of theirs") << u"link"_s << uint(kUser);
    QTest::newRow("the same, run by root over the user's 申报附件") << u"link"_s << 0u;
    QTest::newRow("another user's folder open to all, in the user's 申报附件 with the sticky bit") << u"folder"_s << uint(kUser);
}

void TestHeldFolder::checkedAsJudged()
{
    QFETCH(QString, put);
    QFETCH(uint, runner);
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString annex = dir.path() + u"/申报附件"_s;
    const QString theirs = dir.path() + u"/theirs/空"_s;
    const QString folder = annex + u"/新立(某项目)"_s;
    const QString aside = annex + u"/别处"_s;
    QVERIFY(QDir().mkpath(annex) && give(annex, kUser, 01777));
    QVERIFY(QDir().mkpath(theirs) && give(theirs, kOtherUser, 0777) && give(dir.path() + u"/theirs"_s, kOtherUser, 0777));
    if (put == u"link")
        QVERIFY(QFile::link(theirs, folder) && ::lchown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser) == 0);
    else
        QVERIFY(QDir().mkdir(folder) && give(folder, kOtherUser, 0777));

    const std::optional<QByteArray> result = testing::runAsUser(runner, runner, [&] {
        const core::HeldFolder held(folder);
        // Taken away from the name (the user owns 申报附件: what the other user would do, done here),
        // while the checks look; put back after them.
        if (!QFile::rename(folder, aside))
            return QByteArray("not moved aside");
        const std::optional<core::OthersEntry> refused = put == u"link" ? held.refusedLink() : held.unreplaceable();
        if (!QFile::rename(aside, folder))
            return QByteArray("not put back");
        return refused ? (refused->path + u'(' + QString::number(refused->owner) + u')').toUtf8() : QByteArray("nothing refused");
    });
    QVERIFY(result);
    // Refused, named by what stood under the name when it was judged, with its owner.
    QCOMPARE(QString::fromUtf8(*result), u"%1(%2)"_s.arg(folder).arg(kOtherUser));
}

QTEST_GUILESS_MAIN(TestHeldFolder)
#include "tst_heldfolder.moc"
