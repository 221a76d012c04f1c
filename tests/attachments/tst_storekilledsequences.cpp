// Stores the program does not live to end (the scripts of StoreScript.h: store kill:*, killat:*), and
// the stores after them, each judged by the exact oracle of StoreSequence: whatever file operation a
// store is killed before, once the next start has put right what the kill left, the storage folder is
// byte for byte as it was before the store or as the store meant it, and nothing of the store's is
// left beside it.
#include "StoreScript.h"

#include <QtTest>

using namespace testing;

class TestStoreKilledSequences : public QObject {
    Q_OBJECT

private slots:
    void sequence_data();
    void sequence();
};

void TestStoreKilledSequences::sequence_data()
{
    QTest::addColumn<QString>("script");
    // The ways a store changes the folder, each killed before every file operation.
    QTest::newRow("a first store killed anywhere") << "link F1; add; link O1; store kill:*";
    QTest::newRow("a first store killed anywhere, then stored again")
        << "link F1; add; link O1; store killat:*; reopen; expect-clean";
    QTest::newRow("a store over a stored submission killed anywhere")
        << "add; link F1; link O1; store; link F1 doc; link O1; store kill:*";
    QTest::newRow("an entry deleted, killed anywhere") << "add; add; link O1; link O2; store; delete O2; store kill:*";
    QTest::newRow("the store that removes the whole folder, killed anywhere")
        << "add; link O1; store; clear O1; store kill:*";
    // (Nothing written anew: the replacement is known by holding none of what it left out; the edited
    // document is kept beside the folder.)
    QTest::newRow("the store that removes the store's files and keeps a document the user changed, killed anywhere")
        << "link F1; store; clear-all; edit F1 over; store kill:*";
    // (And the folder it is kept in named at the next start where the store was killed before it could
    // name it.)
    QTest::newRow("the store that removes the store's files and keeps a document the user changed, killed anywhere, then stored again")
        << "link F1; store; clear-all; edit F1 over; store killat:*; reopen; store";
    QTest::newRow("the same by two renames")
        << "no-exchange; link F1; store; clear-all; edit F1 save; store killat:*; reopen; store";
    // (The old folder's removal stopped once it was empty; the stored document changed since: the empty
    // folder goes, whatever the disk says of the folder in place.)
    QTest::newRow("an old folder left empty by a stopped removal, a stored document changed, the next store killed anywhere")
        << "link F1 jpg; user-file F gbk; store; user-file O gbk; store stop:48; edit F1 over; no-hard-links; store kill:*";
    // (The old folder's removal stopped before it was empty; a stored document changed since: the folder
    // in place is the replacement by its stored manifest and material list.)
    QTest::newRow("an old folder left by a removal stopped anywhere, a stored document changed, the next store killed anywhere")
        << "add; link F1; link O1; user-file own gbk; store stop:*; edit F1 save; no-hard-links; store kill:*";
    QTest::newRow("the same by two renames, killed anywhere, then stored again")
        << "link F1; user-file O gbk; user-file own gbk; store stop:44; edit F1 same; no-exchange; store killat:*; reopen; store";
    QTest::newRow("the store that removes the store's files and leaves the user's, killed anywhere, then stored again")
        << "add; link F1; link O1; user-file top; user-file O; store; user-file F; clear-all; store killat:*; "
           "link O1; store";
    // The user's names that are not UTF-8, and a stored document's name in another letter case beside
    // it, through a store that renames a document and one that removes the store's files.
    QTest::newRow("the user's names that are no text and a document's name in another letter case, killed anywhere")
        << "add; add; link F1; link O1; link O2; user-file top latin1; user-file own gbk-folder; store; user-file F gbk; "
           "user-file O case; rename O1 甲; link F1 doc; store kill:*; clear-all; store kill:*";
    QTest::newRow("the user's names that are no text without hard links, killed anywhere, then stored again")
        << "no-hard-links; add; link F1; link O1; user-file top gbk; user-file F latin1; store; user-file O gbk-folder; "
           "user-file F case; link F1 doc; store killat:*; reopen; store";
    QTest::newRow("a material's folder emptied of documents beside the user's file, killed anywhere")
        << "add; link F1; link O1; store; user-file O; clear O1; store kill:*";
    QTest::newRow("renumbered without hard links, killed anywhere")
        << "no-hard-links; add; add; add; link O1; link O2; link O3; store; reopen; delete O1; store kill:*";
    QTest::newRow("names that trade places without hard links, killed anywhere, then stored again")
        << "no-hard-links; add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; "
           "rename O2 甲; rename O1 乙; store killat:*; reopen; store; expect-kept 2 3";
    QTest::newRow("names that trade places, swapped by two renames, killed anywhere")
        << "no-exchange; add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; "
           "rename O2 甲; rename O1 乙; store kill:*";
    QTest::newRow("a store over a stored submission by two renames, killed anywhere, then stored again")
        << "no-exchange; add; link F1; link O1; store; link O1 doc; store killat:*; reopen; store; expect-saved";
    QTest::newRow("a chain of renumbered copies killed anywhere")
        << "add; add; add; link O1; link O2; link O3; store; reopen; delete O1; store kill:*; reopen; store";
    QTest::newRow("a copy's old name taken by another entry, killed anywhere")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O2 丙; rename O1 乙; "
           "link O2 doc; store kill:*; reopen; store kill:*";
    QTest::newRow("stored from a copy in another folder, killed anywhere")
        << "add; add; link F1; link O1; link O2; store; reopen copy; store kill:*; reopen; store";
    QTest::newRow("stored from a copy in another folder, killed anywhere, then stored again")
        << "add; add; link F1; link O1; link O2; store; reopen copy; store killat:*; reopen; expect-clean; store";
    QTest::newRow("renumbered while stored from a copy in another folder, killed anywhere")
        << "add; add; add; link O1; link O2; link O3; store; reopen copy; delete O1; store kill:*; reopen; store";
    QTest::newRow("a new entry's copy in a deleted entry's name, killed anywhere")
        << "add; add; link O1; link O2; store; reopen; delete O1; add; link O2; store kill:*";
    QTest::newRow("two new documents linked to entries that trade titles, killed anywhere")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; rename O1 丙; rename O2 甲; "
           "rename O1 乙; link O1; link O2; store kill:*";
    // The entry whose source is gone keeps its earlier copy under its new name; the other's new document
    // is stored.
    QTest::newRow("an unreadable source and a new document on entries that trade titles, killed anywhere")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; rename O1 丙; rename O2 甲; "
           "rename O1 乙; vanish O1; link O2; store kill:*; expect-kept 2";
    // A copy elsewhere of an older version of the folder: the name its document gets here is another
    // entry's in this folder's stored manifest, which must not claim it while the copy is made.
    QTest::newRow("two stored copies trading names, killed anywhere")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; rename O2 甲; "
           "rename O1 乙; store kill:*";
    QTest::newRow("three stored copies in a cycle of names, killed anywhere")
        << "add; add; add; link O1; link O2; link O3; rename O1 甲; rename O2 乙; rename O3 丙; store; reopen; "
           "rename O1 丁; rename O3 甲; rename O2 丙; rename O1 乙; store kill:*";
    QTest::newRow("an older copy elsewhere stored over the renumbered folder, killed anywhere")
        << "add; add; add; link O1; link O2; link O3; store; reopen copy; delete O1; store; reopen copy kept; "
           "store kill:*";
    // The next run after such a kill stores again: it must not hand in the deleted entry's document.
    QTest::newRow("an older copy elsewhere stored over the renumbered folder, killed anywhere, then stored again")
        << "add; add; add; link O1; link O2; link O3; store; reopen copy; delete O1; store; reopen copy kept; "
           "store killat:*; reopen; store";
    // An unlinked entry's earlier copy under the name another entry's new document takes: the stored
    // manifest on disk never claims that document for the unlinked entry.
    QTest::newRow("an unlinked entry's earlier copy under the name another entry's new document takes, killed anywhere")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; clear O1; rename O1 丙; rename O2 甲; "
           "link O2; store kill:*";
    QTest::newRow("an unlinked entry's earlier copy under the name another entry's stored copy takes, killed anywhere")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; clear O1; rename O1 丙; rename O2 甲; "
           "store kill:*";
    // Killed at any file operation, and the next run stores again: whatever the kill left, the next
    // store leaves every document claimed or gone, and no entry without the copy it had.
    QTest::newRow("a chain of renumbered copies killed anywhere, then stored again")
        << "add; add; add; link O1; link O2; link O3; store; reopen; delete O1; store killat:*; reopen; store";
    QTest::newRow("two stored copies trading names, killed anywhere, then stored again")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; rename O2 甲; "
           "rename O1 乙; store killat:*; reopen; expect-clean; store; expect-kept 2 3";
    QTest::newRow("a chain of renumbered copies behind a new document, killed anywhere")
        << "add; add; add; link O1; link O2; link O3; store; reopen; delete O1; link O1 doc; store kill:*";
    QTest::newRow("two new documents on reopened entries that trade titles, killed anywhere")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; rename O2 甲; "
           "rename O1 乙; link O1; link O2; store kill:*";
    // Killed, then opened from a copy elsewhere and stored into the folder on a full disk, then opened
    // and stored again.
    QTest::newRow("a renamed entry's copy, killed anywhere, then stored from a copy on a full disk")
        << "add; link O1; store; reopen; rename O1 甲; store killat:*; reopen copy; store full:2500; reopen; store";
    // The first documents of a folder whose stored manifest claims none (every source was unreadable
    // when it was written).
    QTest::newRow("the first documents of a stored submission, killed anywhere")
        << "link F1; add; vanish F1; store; link F1 pdf; link O1; store kill:*";
    QTest::newRow("a first document in a folder whose stored manifest claims none, killed anywhere, then another stored")
        << "add; link O1; vanish O1; store; return O1; store killat:*; reopen; add; link O2; store";
    // A killed store whose new stored manifest reads as the one it found (the same documents again, from a
    // copy elsewhere), and the next store killed or stopped in turn.
    QTest::newRow("the same documents stored again from a copy, killed anywhere, the next store killed anywhere")
        << "add; link O1; link F1; store; reopen copy; link O1; store killat:*; reopen copy; store kill:*";
    QTest::newRow("the same documents stored again from a copy, killed anywhere, the next store stopped, then stored")
        << "add; link O1; link F1; store; reopen copy; link O1; store killat:*; reopen copy; store stop:6; reopen; store";
    // Stored documents no store can show to be its own copies (no stamps beside the folder): kept and
    // named by the store, or after a kill by the next start, never lost.
    QTest::newRow("a folder without stamps, a relinked and a cleared document, killed anywhere")
        << "add; link F1; link O1; store; end-run unstamped; link F1; clear O1; store kill:*";
    QTest::newRow("a folder without stamps, an edit, the next run starting from a kill")
        << "add; link F1; link O1; store; end-run unstamped; edit O1 over; link F1; clear O1; store killat:*; end-run; store";
}

void TestStoreKilledSequences::sequence()
{
    QFETCH(QString, script);
    const QString fault = scriptFault(script);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestStoreKilledSequences)
#include "tst_storekilledsequences.moc"
