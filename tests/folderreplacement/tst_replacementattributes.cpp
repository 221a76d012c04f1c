// A folder replaced as a whole keeps the ACLs (access and default) and extended attributes of each of
// its folders, its own included, and of each file copied where there are no hard links: getfacl and
// getfattr show the same before and after. What the folder holding it hands down by its default ACL
// does not reach the new folders, and a file written anew gets what its own folder hands down.
#include "AttributeTools.h"
#include "PermissionsApply.h"
#include "TestFiles.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct HardLinksBack {
    ~HardLinksBack() { core::refuseHardLinks(false); }
};

const QString kDenied = u"setfacl -m u:nobody:--- \"$1\""_s;
const QString kDefault = u"setfacl -d -m u:nobody:r-x,g:nogroup:--- \"$1\""_s;
const QString kUserAttribute = u"setfattr -n user.x -v 1 \"$1\""_s;
// What the folder holding the storage folder hands down to what is made in it.
const QString kParentDefault = u"setfacl -d -m u:nobody:rwx,g:nogroup:rwx \"$1\""_s;

}  // namespace

class TestReplacementAttributes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keptAsTheyWere_data();
    void keptAsTheyWere();
    void refusedStopsBeforeTheSwap_data();
    void refusedStopsBeforeTheSwap();
};

// The temporary folder's file system holds ACLs and user.* attributes.
void TestReplacementAttributes::initTestCase()
{
    QTemporaryDir dir;
    VELMORA_REQUIRE_FILE_ATTRIBUTES(dir.path());
}

void TestReplacementAttributes::keptAsTheyWere_data()
{
    QTest::addColumn<QString>("place");       // relative to the storage folder
    QTest::addColumn<QString>("attributes");  // a script run on it ($1)
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<bool>("parentDefault");  // the folder holding the storage folder has a default ACL
    const QList<std::pair<QString, const char*>> folders{
        {QString(), "the storage folder"},
        {u"材料"_s, "a material folder"},
        {u"用户目录"_s, "a user's folder"},
        {u"用户目录/深"_s, "a folder in a user's folder"},
    };
    const QList<std::pair<QString, const char*>> files{
        {u"说明.txt"_s, "a user's file"},
        {u"用户目录/日记.txt"_s, "a file in a user's folder"},
    };
    const QList<std::pair<QString, const char*>> kinds{
        {kDenied, "a deny entry"},
        {kDefault, "a default ACL"},
        {kUserAttribute, "a user attribute"},
    };
    for (const bool hardLinks : {true, false}) {
        const char* links = hardLinks ? "with hard links" : "without";
        for (const auto& [place, placeName] : folders)
            for (const auto& [script, kindName] : kinds)
                QTest::addRow("%s on %s, %s", kindName, placeName, links) << place << script << hardLinks << false;
        QTest::addRow("a parent's default ACL, %s", links) << QString() << QString() << hardLinks << true;
        QTest::addRow("a deny entry on a material folder under a parent's default ACL, %s", links)
            << u"材料"_s << kDenied << hardLinks << true;
    }
    // (With hard links a file is the very same file.)
    for (const auto& [place, placeName] : files) {
        for (const auto& [script, kindName] : kinds) {
            if (script != kDefault)
                QTest::addRow("%s on %s, copied", kindName, placeName) << place << script << false << false;
        }
    }
    QTest::addRow("a deny entry on a user's file under a parent's default ACL, copied")
        << u"说明.txt"_s << kDenied << false << true;
}

// A storage folder with a material folder (an old document left out, a new one written), a user's
// folder taken whole and a user's file, one of them with `attributes`: after the replacement each
// shows the same ACLs and attributes as before, and the new document what its folder hands down.
void TestReplacementAttributes::keptAsTheyWere()
{
    QFETCH(QString, place);
    QFETCH(QString, attributes);
    QFETCH(bool, hardLinks);
    QFETCH(bool, parentDefault);
    HardLinksBack back;
    core::refuseHardLinks(!hardLinks);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u"/新立(某项目)"_s;
    for (const QString& file : {u"材料/旧.pdf"_s, u"用户目录/日记.txt"_s, u"用户目录/深/照片.jpg"_s, u"说明.txt"_s})
        QVERIFY(testing::writeFile(folder + u'/' + file, file.toUtf8()));
    if (!attributes.isEmpty())
        QVERIFY(testing::runShell(attributes, {QDir::cleanPath(folder + u'/' + place)}));
    if (parentDefault)
        QVERIFY(testing::runShell(kParentDefault, {parent}));
    QMap<QString, QByteArray> before = testing::attributesBelow(folder);
    before.remove(u"材料/旧.pdf"_s);

    {
        core::FolderReplacement next(folder);
        QString error;
        QCOMPARE(next.open(&error), core::FolderOutcome::Done);
        QVERIFY2(next.makeFolder(core::EntryPath::fromText(u"材料"_s), &error), qPrintable(error));
        next.leaveOut(core::EntryPath::fromText(u"材料/旧.pdf"_s));
        QVERIFY2(next.writeIn(core::EntryPath::fromText(u"材料/新.pdf"_s), "new", &error), qPrintable(error));
        for (const QString& name : {u"用户目录"_s, u"说明.txt"_s})
            QCOMPARE(next.take(core::EntryPath::fromText(name), core::EntryPath::fromText(name), &error), core::FolderOutcome::Done);
        QVERIFY2(next.sync(&error), qPrintable(error));
        QCOMPARE(next.commit(&error), core::FolderOutcome::Done);
        core::waitForFolderRemovals();
    }

    QMap<QString, QByteArray> after = testing::attributesBelow(folder);
    const QByteArray document = after.take(u"材料/新.pdf"_s);
    const QString differences = testing::attributeDifferences(before, after);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    // A file made in the material folder now gets what the new document got.
    const QString probe = folder + u"/材料/probe"_s;
    const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    QVERIFY(fd >= 0);
    ::close(fd);
    QVERIFY(!document.isEmpty());
    QCOMPARE(document, testing::attributesBelow(probe).value(QString()));
}

void TestReplacementAttributes::refusedStopsBeforeTheSwap_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");  // "": not copied but carried (moved into the new folder as it is)
    QTest::newRow("a material folder") << u"材料"_s << u"文件夹【材料】无法保留扩展属性user.x：没有访问权限"_s;
    QTest::newRow("a user's file that cannot be copied with it: carried") << u"说明.txt"_s << QString();
}

// A user without root rights, and an attribute of another user's folder it cannot set: the replacement
// stops before the swap with the reason, and the folder stays as it was. Such a file is not copied but
// carried, the same file with its attributes.
void TestReplacementAttributes::refusedStopsBeforeTheSwap()
{
    QFETCH(QString, place);
    QFETCH(QString, reason);
    if (::geteuid() != 0)
        QSKIP("gives a folder to another user");
    HardLinksBack back;
    core::refuseHardLinks(true);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/申报附件"_s;
    const QString folder = parent + u"/新立(某项目)"_s;
    for (const QString& file : {u"材料/旧.pdf"_s, u"说明.txt"_s})
        QVERIFY(testing::writeFile(folder + u'/' + file, file.toUtf8()));
    QVERIFY(testing::runShell(kUserAttribute + u" && chown nobody \"$1\" && chmod a-w \"$1\""_s, {folder + u'/' + place}));
    const QMap<QString, QByteArray> before = testing::attributesBelow(folder);
    const QStringList names = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    struct stat laid {};
    QVERIFY(::lstat(QFile::encodeName(folder + u'/' + place).constData(), &laid) == 0);

    QString error;
    {
        core::FolderReplacement next(folder);
        QCOMPARE(next.open(&error), core::FolderOutcome::Done);
        QVERIFY(next.makeFolder(core::EntryPath::fromText(u"材料"_s), &error));
        next.leaveOut(core::EntryPath::fromText(u"材料/旧.pdf"_s));
        QVERIFY(next.writeIn(core::EntryPath::fromText(u"材料/新.pdf"_s), "new", &error));
        testing::PermissionsApply user;
        QVERIFY(user.active());
        const core::FolderOutcome taken = next.take(core::EntryPath::fromText(u"说明.txt"_s), core::EntryPath::fromText(u"说明.txt"_s), &error);
        QVERIFY(taken == core::FolderOutcome::Done || taken == core::FolderOutcome::Failed);
        if (reason.isEmpty()) {
            QCOMPARE(taken, core::FolderOutcome::Done);
            QVERIFY2(next.writeIn(core::EntryPath::fromText(u"VLMRN.xck"_s), "manifest", &error) && next.writeIn(core::EntryPath::fromText(u"材料清单.txt"_s), "list", &error)
                         && next.sync(&error),
                     qPrintable(error));
            QCOMPARE(next.commit(&error), core::FolderOutcome::Done);
            core::waitForFolderRemovals();
            struct stat now {};
            QVERIFY(::lstat(QFile::encodeName(folder + u'/' + place).constData(), &now) == 0);
            QCOMPARE(now.st_ino, laid.st_ino);
            QCOMPARE(testing::attributesBelow(folder).value(place), before.value(place));
            QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), names);
            return;
        }
        if (taken == core::FolderOutcome::Done)
            QVERIFY(!next.sync(&error));
    }
    QCOMPARE(error, reason);
    const QString differences = testing::attributeDifferences(before, testing::attributesBelow(folder));
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), names);
}

QTEST_GUILESS_MAIN(TestReplacementAttributes)
#include "tst_replacementattributes.moc"
