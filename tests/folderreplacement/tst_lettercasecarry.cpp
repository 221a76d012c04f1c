// On a real exFAT disk (names ignore letter case, no hard links, a file has another number for each name
// it is looked up by) a file is carried into the new folder after the swap. Asked for under its name in
// another letter case than the folder lists, and left out under the listed name, the removal of the old
// folder never takes it: the new folder holds it.
#include "ExfatDisk.h"
#include "FolderState.h"
#include "TestFiles.h"
#include "folderreplacement/FolderReplacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using testing::writeFile;

namespace {

core::EntryPath pathOf(const QString& name) { return core::EntryPath::fromText(name); }

// The file of the folder `sub` as the folder lists it, with its bytes: "name=bytes", one a line.
QStringList listed(const QString& sub)
{
    QStringList out;
    for (const QString& name : QDir(sub).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        out << name + u'=' + QString::fromUtf8(testing::readFile(sub + u'/' + name));
    return out;
}

}  // namespace

class TestLetterCaseCarry : public QObject {
    Q_OBJECT

private slots:
    void neverRemovesWhatTheNewFolderIsToHold_data();
    void neverRemovesWhatTheNewFolderIsToHold();
};

void TestLetterCaseCarry::neverRemovesWhatTheNewFolderIsToHold_data()
{
    // The name the file is taken by and the name it is left out by, in the order the steps are asked
    // (the folder lists it as "d/X.PDF"); what the new folder holds in "d" afterwards.
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("leftOut");
    QTest::addColumn<bool>("leftOutFirst");
    QTest::addColumn<QStringList>("held");
    QTest::newRow("taken under another case, then left out as listed")
            << u"d/X.pdf"_s << u"d/X.PDF"_s << false << QStringList{u"X.pdf=user's"_s};
    QTest::newRow("left out as listed, then taken under another case")
            << u"d/X.pdf"_s << u"d/X.PDF"_s << true << QStringList{u"X.pdf=user's"_s};
    QTest::newRow("taken as listed, then left out under another case")
            << u"d/X.PDF"_s << u"d/X.pdf"_s << false << QStringList{u"X.PDF=user's"_s};
    // (The old folder is settled by the names it lists: one it does not list is not known there.)
    QTest::newRow("left out under another case only")
            << QString() << u"d/X.pdf"_s << false << QStringList{u"X.PDF=user's"_s};
}

void TestLetterCaseCarry::neverRemovesWhatTheNewFolderIsToHold()
{
    QFETCH(QString, taken);
    QFETCH(QString, leftOut);
    QFETCH(bool, leftOutFirst);
    QFETCH(QStringList, held);
    QTemporaryDir dir;
    testing::ExfatDisk disk(dir.path() + u"/stick"_s);
    if (!disk.missing().isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL(qPrintable(disk.missing()));
        QSKIP(qPrintable(disk.missing()));
    }
    QVERIFY(disk.active());
    const QString folder = dir.path() + u"/stick/申报附件/s"_s;
    QVERIFY(writeFile(folder + u"/d/X.PDF"_s, "user's"));
    QVERIFY(writeFile(folder + u"/d/other.txt"_s, "other"));

    {
        core::FolderReplacement next(folder);
        QString error;
        QCOMPARE(next.open(&error), core::FolderOutcome::Done);
        // (As a store lays a folder of documents: made anew, its files taken or left out one by one.)
        QVERIFY2(next.makeFolder(pathOf(u"d"_s), &error), qPrintable(error));
        QCOMPARE(next.take(pathOf(u"d/other.txt"_s), pathOf(u"d/other.txt"_s), &error), core::FolderOutcome::Done);
        if (leftOutFirst)
            next.leaveOut(pathOf(leftOut));
        if (!taken.isEmpty())
            QCOMPARE(next.take(pathOf(taken), pathOf(taken), &error), core::FolderOutcome::Done);
        if (!leftOutFirst)
            next.leaveOut(pathOf(leftOut));
        QVERIFY2(next.sync(&error), qPrintable(error));
        QCOMPARE(next.commit(&error), core::FolderOutcome::Done);
        core::startFolderRemovals();
        core::waitForFolderRemovals();
    }
    QCOMPARE(listed(folder + u"/d"_s), held + QStringList{u"other.txt=other"_s});
    QCOMPARE(core::takeSetAsideNotes(), QStringList());
    QCOMPARE(testing::entryNames(QFileInfo(folder).path()), QStringList{u"s"_s});
}

QTEST_GUILESS_MAIN(TestLetterCaseCarry)
#include "tst_lettercasecarry.moc"
