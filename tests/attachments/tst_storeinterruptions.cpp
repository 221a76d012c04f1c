// Stores stopped part way, the program going on (the scripts of StoreScript.h: store stop:*, stop:N),
// and the stores after them, each judged by the exact oracle of StoreSequence: whatever file operation
// a store stops at, the storage folder claims no other entry's document, keeps what a stored entry
// keeps, and hides nothing. Stores the program does not live to end are in
// tst_storekilledsequences.
#include "StoreScript.h"

#include <QtTest>

using namespace testing;

class TestStoreInterruptions : public QObject {
    Q_OBJECT

private slots:
    void sequence_data();
    void sequence();
};

void TestStoreInterruptions::sequence_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("a store stopped at any file operation is repaired")
        << "add; add; add; link O1; link O2; link O3; store; reopen; delete O1; link O1 doc; store stop:*; "
           "reopen; expect-clean; store";
    QTest::newRow("a renamed entry's copy, the store stopped, keeps its record")
        << "add; link O1; store; reopen; rename O1 新名; store stop:11; store";
    QTest::newRow("an entry added, the store stopped once its stored manifest has its new name")
        << "add; add; link O2 Pdf; link O1; link F1 PDF; store; add; store stop:*; reopen; store";
    QTest::newRow("a chain of renumbered copies stopped at any file operation")
        << "add; add; add; link O1; link O2; link O3; store; reopen; delete O1; store stop:*; reopen; store";
    QTest::newRow("two stored copies trading names, stopped at any file operation")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; rename O2 甲; "
           "rename O1 乙; store stop:*; reopen; expect-clean; store; expect-kept 2 3";
    // A copy whose earlier copy another entry's new copy replaces, while its own new name stays another
    // entry's (that entry's copy failed and it kept its earlier one there): it keeps its earlier copy.
    QTest::newRow("three new documents along a chain of titles, stopped at any file operation")
        << "add; add; add; link O1; link O2; link O3; rename O1 甲; rename O2 乙; rename O3 丙; store; reopen; "
           "rename O3 丁; rename O2 丙; rename O1 乙; link O1; link O2; link O3; store stop:*; expect-kept 2 3 4; "
           "reopen; expect-clean; store";
    // A copy that fails keeps its earlier copy, whose name differs only in letter case from the name
    // another entry's new copy is given: the disc's reader sees one name.
    QTest::newRow("an earlier copy kept beside a new copy whose name differs only in letter case")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; rename O1 丙; rename O2 甲; link O1; "
           "link O2 PDF; store stop:*; reopen; store";
    // The stored manifest cannot be written once: the next store still removes the earlier copy the
    // renumbered entry's new copy replaced.
    QTest::newRow("an earlier copy replaced while the stored manifest could not be written, then stored again")
        << "add; add; link O1; link O2; store; delete O1; store stop:*; store";
    // The fifth file operation is the folder sync after the working manifest's rename: the plan's
    // records are on disk though the store says it could not write them and moved nothing.
    QTest::newRow("a plan whose working manifest is renamed but not synced, then stored again")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; rename O2 甲; "
           "rename O1 乙; store stop:5; store";
    // Stored from a copy in another folder, renumbered, and the working manifest's last write fails only
    // at the sync of its folder: the links it holds name documents of this folder, and the next store
    // must read them there, not in the copy.
    QTest::newRow("renumbered while stored from a copy in another folder, stopped at any file operation, then stored again")
        << "add; add; link O1; link O2; store; reopen copy; delete O1; store stop:*; store";
    // Two reopened copies move along a chain of titles while the first entry's new document takes the
    // name the last one held; one file operation fails: no document is left aside, and none is left
    // under a name its list does not name.
    QTest::newRow("a new document at the head of a chain of reopened copies, stopped at any file operation")
        << "add; add; add; rename O1 丁; rename O2 甲; rename O3 乙; link O1; link O2; link O3; store; reopen; "
           "rename O1 戊; rename O2 丙; rename O3 甲; rename O1 乙; rename O2 丁; link O1; store stop:*; reopen; "
           "expect-clean; store";
    // The same with the last stored copy in another letter case: a copy given back beside a name that
    // differs only in letter case is not lost.
    QTest::newRow("a new document at the head of a chain of reopened copies in two letter cases, stopped anywhere")
        << "add; add; add; rename O1 丁; rename O2 甲; rename O3 乙; link O1; link O2; link O3 PDF; store; reopen; "
           "rename O1 戊; rename O2 丙; rename O3 甲; rename O1 乙; rename O2 丁; link O1; store stop:*; reopen; store";
    // The same while the stored manifest then cannot be written: the one on disk must not keep that claim.
    QTest::newRow("an unlinked entry's earlier copy replaced by another entry's copy, stopped at any file operation")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; clear O1; rename O1 丙; rename O2 甲; "
           "store stop:*";
    QTest::newRow("an unlinked entry's earlier copy replaced by a renumbered copy, stopped at any file operation")
        << "add; add; add; link O1; link O2; link O3; store; reopen; clear O2; delete O1; store stop:*";
    // A deleted entry's document whose claim the moves already dropped from the stored manifest on disk,
    // while the new stored manifest cannot be written: it goes all the same, not left unclaimed for good.
    QTest::newRow("a deleted entry's document beside a name in another letter case, stopped at any file operation")
        << "add; add; add; link O1 doc; rename O1 甲; link O2 PDF; rename O2 乙; link O3 pdf; store; reopen; "
           "delete O2; rename O2 乙; store stop:*; reopen; store";
    // New copies made by a store whose stored manifest then cannot be written: none is left unclaimed
    // once the submission is opened from a copy elsewhere and stored again.
    QTest::newRow("new copies of a store whose stored manifest is not written, then stored from a copy")
        << "add; add; add; link O1 pdf; link O3 pdf; store; reopen; rename O3 附件1.1; link F1 PDF; link O2 doc; "
           "vanish O1; store stop:*; reopen copy; store";
}

void TestStoreInterruptions::sequence()
{
    QFETCH(QString, script);
    const QString fault = scriptFault(script);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestStoreInterruptions)
#include "tst_storeinterruptions.moc"
