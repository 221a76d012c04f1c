// Sequences of ordinary edits across stores (the scripts of StoreScript.h), each judged by the exact
// oracle of StoreSequence: the storage folder hands in each entry's own document or none, never another
// entry's, loses no copy an entry still needs, holds nothing its list does not name, and nothing outside
// it changes. Stores stopped or killed part way are in tst_storeinterruptions and
// tst_storekilledsequences.
#include "StoreScript.h"

#include <QtTest>

using namespace testing;

class TestStoreSequences : public QObject {
    Q_OBJECT

private slots:
    void sequence_data();
    void sequence();
    void recordCannotBeWritten_data();
    void recordCannotBeWritten();
};

void TestStoreSequences::sequence_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("opened from another folder, which is then gone")
        << "add; add; add; link F1; link O1; link O2; link O3; store; reopen copy; wipe; store; remove copy; "
           "delete O1; store";
    QTest::newRow("a new entry does not inherit a deleted entry's copy")
        << "add; add; link O1; link O2; store; delete O2; add; link O2; vanish O2; store";
    QTest::newRow("a move that cannot be recorded moves nothing")
        << "add; add; add; link O1; link O2; link O3; store; reopen; delete O1; store full:3000; store";
    QTest::newRow("renumbering keeps titles unique")
        << "add; add; add; add; link O1; link O2; link O3; link O4; rename O3 删我; store; reopen; "
           "rename O1 其他新增材料3; delete O3; rename O2 其他新增材料4; store; store";
    QTest::newRow("a title that is a prefix of another")
        << "add; add; rename O1 附件1; rename O2 附件1.1; link O1; link O2; store; vanish O2; store";
    QTest::newRow("an extension that differs only in letter case")
        << "link F1 pdf; store; link F1 PDF; store";
    // Two copies trade names while one entry's source is gone: it keeps its earlier copy, the other
    // entry's new copy is stored.
    QTest::newRow("a copy waiting for a name its holder keeps goes back to its own")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; rename O1 丙; rename O2 甲; "
           "rename O1 乙; vanish O1; store; return O1; store";
    // Nothing missing and nothing stopped: the names are traded, and the store says it saved all.
    QTest::newRow("two stored copies trading names")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; rename O2 甲; "
           "rename O1 乙; store; expect-saved; store; expect-saved";
    QTest::newRow("two new documents linked to entries that trade titles")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; rename O1 丙; rename O2 甲; "
           "rename O1 乙; link O1; link O2; store; expect-saved";
    // An unlinked entry's earlier copy waits for the end of the store to go, under the name another
    // entry's new document is given (in the same or another letter case): the new document is stored
    // all the same.
    QTest::newRow("an unlinked entry's earlier copy under the name another entry's new document takes")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; clear O1; rename O1 丙; rename O2 甲; "
           "link O2; store; expect-saved";
    QTest::newRow("an unlinked entry's earlier copy under the name, in another letter case, of another's new document")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; clear O1; rename O1 丙; rename O2 甲; "
           "link O2 PDF; store; expect-saved";
    // Three reopened entries pass their titles round, the last with a new document: the two stored
    // copies move along the chain and the new document takes the first one's name.
    QTest::newRow("a new document at the end of a chain of reopened copies that pass their titles round")
        << "add; add; add; rename O1 丙; rename O2 丁; rename O3 乙; link O1; link O2; link O3; store; reopen; "
           "rename O1 戊; rename O3 丙; rename O2 乙; rename O1 丁; link O3; store; expect-saved";
    QTest::newRow("a new document and an unreadable source on entries that trade titles")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; rename O1 丙; rename O2 甲; "
           "rename O1 乙; vanish O2; link O1; store; expect-kept 3";
    // Only one of two entries that trade titles gets a new document; the other's copy moves.
    // The user's own files, at the top, in the materials' folders and in a folder of their own, through
    // a first store into a filled folder, a material's folder emptied of documents, a store that links
    // nothing, and stores after it.
    QTest::newRow("the user's files through a material's folder emptied and a store that links nothing")
        << "user-file top; user-file O; add; add; link F1; link O1; link O2; user-file F; store; user-file own; "
           "clear O1; clear O2; store; expect-saved; clear-all; store; link F1 doc; store; expect-saved";
    QTest::newRow("the user's files through a reopened submission, a wiped folder and stores that link nothing")
        << "add; link O1; store; user-file O; reopen; clear-all; store; reopen; add; link O2; store; "
           "user-file top; reopen copy; store; wipe; user-file F; clear-all; store; link F1; store";
    // Names that are not UTF-8 stay byte for byte; a file beside a stored document under its name in
    // another letter case is the user's: the store that would write that name saves nothing, the one
    // after the document took another name saves it all.
    QTest::newRow("the user's names that are no text and a document's name in another letter case")
        << "user-file top latin1; user-file own gbk-folder; add; link F1; link O1; store; user-file F gbk; "
           "user-file O case; user-file top gbk-folder; store; rename O1 甲; store; expect-saved; reopen copy; store; "
           "clear-all; store";
    QTest::newRow("one new document linked to one of two stored entries that trade titles")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; rename O2 甲; "
           "rename O1 乙; link O1; store; expect-saved";
    QTest::newRow("the user's files through a store that links nothing without hard links, killed anywhere")
        << "user-file top; user-file F; add; link O1; link F1; user-file O; store; clear O1; store; clear-all; no-hard-links; "
           "no-exchange; store kill:*";
    QTest::newRow("a material's folder left only with the user's file, without hard links, killed anywhere")
        << "user-file top; user-file F; link F1; store; clear-all; no-hard-links; store kill:*";
    QTest::newRow("the user's edits of stored documents after the run ended: relinked, cleared, deleted")
        << "add; add; link F1; link O1; link O2; store; end-run; edit F1 over; edit O1 save; edit O2 same; "
           "link F1; clear O1; delete O1; store; expect-saved";
    QTest::newRow("an edit a store kept, then a relink in a later run")
        << "add; link F1; link O1; store; edit F1 over; store; end-run; link F1; edit O1 same; store; end-run; "
           "link O1; store";
    QTest::newRow("an edit across runs where there are no hard links")
        << "no-hard-links; add; link F1; link O1; store; end-run; edit F1 save; edit O1 over; link F1; clear O1; store";
    QTest::newRow("an edit across runs, the store killed anywhere")
        << "add; link F1; link O1; store; end-run; edit F1 save; edit O1 same; link F1; delete O1; store kill:*";
    QTest::newRow("an edit across runs, the next run starting from a kill")
        << "link F1; store; end-run; edit F1 over; link F1; store killat:*; end-run; store";
    QTest::newRow("a stored document edited twice, then kept as it is and relinked in a later run")
        << "add; link F1; link O1; store; end-run; edit F1 over; edit F1 same; edit O1 save; edit O1 over; store; "
           "expect-saved; end-run; link F1; link O1; store; expect-saved";
    // (The copy holds the user's first edit, which the entry now links; the folder's document is edited
    // again: the first edit comes back as the entry's document, the second is kept beside it.)
    QTest::newRow("an edited document opened from a copy of the folder, edited again in the folder")
        << "link F1; store; edit F1 over; reopen copy; edit F1 over; store; expect-saved; end-run; store";
    // (Opened again from the folder itself, the entry links the folder's document: the user's second
    // edit is its document, not the first edit the copy still holds.)
    QTest::newRow("an edited document opened from a copy, then from the folder, and edited again")
        << "link F1; store; edit F1 over; reopen copy; reopen; edit F1 over; store; expect-saved";
    // (The stored document of an entry deleted since the last store is that entry's, not the one that
    // took its row: its edit is kept beside the stored documents and named.)
    QTest::newRow("the stored document of a deleted entry edited before the next store")
        << "add; add; link O1; link O2; store; delete O1; edit O1 over; reopen copy; store; expect-saved";
    // (Stored from a copy of the folder, the entry links the folder's document from then on: the user's
    // edit of it there is its document, not what the copy holds.)
    QTest::newRow("a document opened from a copy and stored, then edited in the folder")
        << "link F1; store; edit F1 over; reopen copy; store; edit F1 over; store; expect-saved";
    // (Without the stamps of the store that wrote them, stored documents that a store would replace or
    // remove are kept and named, edited or not; the next store keeps nothing more.)
    QTest::newRow("a folder without stamps: a relinked and a cleared document, then stored again")
        << "add; link F1; link O1; store; end-run unstamped; link F1; clear O1; store; expect-saved; end-run; store; "
           "expect-saved";
    QTest::newRow("a folder without stamps: edits, a relinked and a deleted entry")
        << "add; add; link F1; link O1; link O2; store; end-run; edit F1 over; edit O1 same; end-run unstamped; link F1; "
           "delete O1; store; expect-saved";
    // (A store that fails before it changes anything leaves the edit where it was: still the document
    // the stored manifest claims for the deleted entry, to be kept beside the folder by the next store.)
    QTest::newRow("the stored document of a deleted entry edited, then a store that fails and one that ends")
        << "add; link F1; link O1; store; edit O1 over; delete O1; store stop:1; store";
    // (A store that fails before it writes anything gives the documents it leaves in place no stamps:
    // without the stamps of the store that wrote them, they are still kept and named by the next.)
    QTest::newRow("a folder without stamps: a relinked document, a store that fails on a full disk, then one that ends")
        << "link F1; store; end-run unstamped; link F1; store full:3200; store";
    // (A store keeps a document that lies in the folder as it is, with the stamp it had: without the
    // stamps of the store that wrote it, it is still one no store can show to be its own copy.)
    QTest::newRow("a folder without stamps stored again as it is, then an entry deleted")
        << "add; link F1; link O1; store; end-run unstamped; store; delete O1; store";
    // (A store whose new copy of such a document fails keeps the earlier one, with the stamp it had: none,
    // though the entry's source elsewhere holds the very same bytes.)
    QTest::newRow("a folder without stamps opened from a copy, a document's new copy failing, then its entry deleted")
        << "add; link F1; link O1; store; end-run unstamped; reopen copy; store stop:16; delete O1; store";
    QTest::newRow("a folder without stamps opened from a copy, a renamed document's new copy failing, then its entry deleted")
        << "add; link F1; link O1; store; end-run unstamped; reopen copy; rename O1 新名; store stop:16; delete O1; store";
}

void TestStoreSequences::sequence()
{
    QFETCH(QString, script);
    const QString fault = scriptFault(script);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestStoreSequences::recordCannotBeWritten_data()
{
    QTest::addColumn<qint64>("room");  // bytes a file may have: the documents fit, the manifests do not
    QTest::newRow("no room") << qint64(0);
    QTest::newRow("the documents and the text file fit") << qint64(3000);
}

// Documents that would change names while the working manifest cannot record it: nothing moves or is
// written, and the message names the working manifest as the user knows it, with the reason.
void TestStoreSequences::recordCannotBeWritten()
{
    QFETCH(qint64, room);
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    for (int i = 0; i < 3; ++i) {
        s.add();
        s.link(StoreSequence::Other, i);
    }
    s.store();
    s.reopen(false);
    s.remove(0);
    QMap<QString, QByteArray> before;
    QDirIterator it(s.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        before.insert(path, readFile(path));
    }
    const QByteArray working = readFile(s.manifest.workingPath());

    s.store(room);

    QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
    QCOMPARE(s.prompter.asked.size(), 1);
    const QString text = s.prompter.lastText();
    QVERIFY2(text.startsWith(QStringLiteral("无法写入申报材料清单,存储目录中的附件文件没有移动,没有保存任何内容...\r\n申报材料清单")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("文件太大")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("tempZip")), qPrintable(text));
    QCOMPARE(s.prompter.asked.last().icon, core::MsgIcon::Critical);
    QMap<QString, QByteArray> after;
    QDirIterator again(s.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (again.hasNext()) {
        const QString path = again.next();
        after.insert(path, readFile(path));
    }
    QCOMPARE(after, before);
    QCOMPARE(readFile(s.manifest.workingPath()), working);
}

QTEST_GUILESS_MAIN(TestStoreSequences)
#include "tst_storesequences.moc"
