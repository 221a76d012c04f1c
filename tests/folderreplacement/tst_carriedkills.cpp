// A store of a folder on a disk without hard links carries the user's files into the new folder after
// the swap. Killed at any moment of it, and the stick mounted anew (its files get other numbers) before
// the next start, the folder is put right exactly: nothing of the user's is set aside.
#include "BoundedChild.h"
#include "ExfatDisk.h"
#include "FolderState.h"
#include "TestFiles.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

#include <sys/mount.h>

using namespace Qt::Literals::StringLiterals;
using testing::entryNames;
using testing::writeFile;

namespace {

core::EntryPath pathOf(const QString& name) { return core::EntryPath::fromText(name); }

// The device mounted on `folder`, from the mount table.
QString deviceOn(const QString& folder)
{
    QFile mounts(u"/proc/self/mounts"_s);
    if (!mounts.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 2 && fields[1] == QFile::encodeName(folder))
            return QString::fromLocal8Bit(fields[0]);
    }
    return QString();
}

// The stick taken out and put back in.
bool mountAnew(const QString& folder)
{
    const QString device = deviceOn(folder);
    if (device.isEmpty() || ::umount2(QFile::encodeName(folder).constData(), 0) != 0)
        return false;
    int code = -1;
    testing::runTool(u"mount.exfat-fuse"_s, {device, folder}, &code);
    return code == 0;
}

}  // namespace

class TestCarriedKills : public QObject {
    Q_OBJECT

private slots:
    void putRightAfterTheStickIsMountedAnew_data();
    void putRightAfterTheStickIsMountedAnew();
};

void TestCarriedKills::putRightAfterTheStickIsMountedAnew_data()
{
    // From the record on (before it, the replacement beside the folder holds nothing of the user's); 0:
    // the store ends, and the program is killed before it removes the old folder.
    QTest::addColumn<int>("killedAt");
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 0})
        QTest::addRow("killed before operation %d", n) << n;
}

void TestCarriedKills::putRightAfterTheStickIsMountedAnew()
{
    QFETCH(int, killedAt);
    QTemporaryDir dir;
    testing::ExfatDisk disk(dir.path() + u"/stick"_s);
    if (!disk.active())
        QSKIP(qPrintable(u"no exFAT disk: "_s + disk.missing()));
    const QString parent = dir.path() + u"/stick/申报附件"_s;
    const QString folder = parent + u"/s"_s;
    QVERIFY(writeFile(folder + u"/我的笔记.txt"_s, "notes"));
    QVERIFY(writeFile(folder + u"/私人/密.txt"_s, "secret"));
    const QMap<QString, QByteArray> before = testing::folderContent(folder);

    // A store that writes nothing anew, killed: no destructor, no removal of the old folder.
    const int stopped = testing::runBounded([&]() -> int {
        auto* next = new core::FolderReplacement(folder);
        QString error;
        if (next->open(&error) != core::FolderOutcome::Done
            || next->take(pathOf(u"我的笔记.txt"_s), pathOf(u"我的笔记.txt"_s), &error) != core::FolderOutcome::Done
            || next->take(pathOf(u"私人"_s), pathOf(u"私人"_s), &error) != core::FolderOutcome::Done || !next->sync(&error))
            std::_Exit(3);
        core::interruptFileOperationAt(killedAt);
        const core::FolderOutcome outcome = next->commit(&error);
        std::_Exit(killedAt == 0 ? (outcome == core::FolderOutcome::Done ? 0 : 4)
                                 : (core::fileOperationsSoFar() >= killedAt ? 0 : 5));
    });
    QCOMPARE(stopped, 0);

    QVERIFY(mountAnew(dir.path() + u"/stick"_s));
    core::putRightReplacements(parent);
    QCOMPARE(core::takeSetAsideNotes(), QStringList());
    QCOMPARE(entryNames(parent), QStringList{u"s"_s});
    QCOMPARE(testing::folderContent(folder), before);
}

QTEST_GUILESS_MAIN(TestCarriedKills)
#include "tst_carriedkills.moc"
