// Sequences of ordinary edits across stores, each judged by the exact oracle of StoreSequence: the
// storage folder hands in each entry's own document or none, never another entry's, loses no copy an
// entry still needs, holds nothing its list does not name, and nothing outside it changes.
//
// A script is a list of steps separated by ";":
//   add | link F1 pdf | link O2 PDF | clear O1 | delete O1 | rename O1 title | vanish O1 | return O1
//   store | store full:BYTES | store stop:* (once for every file operation the store makes: stopped
//   there, as if the program had stopped) | store stop:N (that file operation fails, the program goes
//   on) | store kill:* (the folder as a program killed before each of the store's file operations
//   leaves it is judged as the next run opens it) | store killat:* (once for every file operation the
//   store makes: killed before it, and the next run starts from the folder the kill left) | reopen |
//   reopen copy | reopen copy kept (the copy an earlier "reopen copy" made, opened as it was then) |
//   wipe | remove copy
//   expect-clean (after a reopen that found a stored manifest: no hidden file is left in the folder)
//   expect-saved (the last store said it saved everything)
//   expect-kept 2 3 (a file of the folder the user sees holds the document of each entry with that id)
// F is the fixed first material (申请登记书), O the free one (其他材料); rows count from 1.
#include "StoreSequence.h"

#include <QtTest>

using namespace testing;

namespace {

struct Target {
    int material = StoreSequence::Other;
    int row = -1;
};

Target targetOf(const QString& word)
{
    Target t;
    if (word.size() < 2)
        return t;
    t.material = word.startsWith(QLatin1Char('F')) ? StoreSequence::Fixed : StoreSequence::Other;
    t.row = word.mid(1).toInt() - 1;
    return t;
}

// Runs the script; `stopAt` > 0 stops the first "store stop:*" at that file operation, or kills the
// first "store killat:*" before it. The fault, ""
// when all held; `fired` tells whether the stop was reached.
QString run(const QString& script, int stopAt, bool* fired)
{
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    bool opened = false;  // the last reopen found a stored manifest to open
    for (const QString& rawStep : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = rawStep.trimmed().split(QLatin1Char(' '));
        const QString& verb = w[0];
        const Target t = targetOf(w.value(1));
        if (verb == QLatin1String("add")) {
            s.add();
        } else if (verb == QLatin1String("link")) {
            s.link(t.material, t.row, w.value(2, QStringLiteral("pdf")));
        } else if (verb == QLatin1String("clear")) {
            s.clear(t.material, t.row);
        } else if (verb == QLatin1String("delete")) {
            s.remove(t.row);
        } else if (verb == QLatin1String("rename")) {
            s.rename(t.row, w.value(2));
        } else if (verb == QLatin1String("vanish") || verb == QLatin1String("return")) {
            s.vanish(t.material, t.row, verb == QLatin1String("vanish"));
        } else if (verb == QLatin1String("store")) {
            const QString option = w.value(1);
            if (option.startsWith(QLatin1String("full:"))) {
                s.store(option.mid(5).toLongLong());
            } else if (option == QLatin1String("kill:*")) {
                s.storeKilledAnywhere();
            } else if (option == QLatin1String("killat:*")) {
                *fired = s.storeKilledAt(stopAt);
            } else if (option == QLatin1String("stop:*")) {
                s.store(std::nullopt, stopAt);
                *fired = s.operations >= stopAt;
            } else if (option.startsWith(QLatin1String("stop:"))) {
                s.store(std::nullopt, option.mid(5).toInt());
            } else {
                s.store();
            }
        } else if (verb == QLatin1String("reopen")) {
            opened = s.reopen(w.value(1) == QLatin1String("copy"), w.value(2) == QLatin1String("kept"));
        } else if (verb == QLatin1String("wipe")) {
            QDir(s.folder()).removeRecursively();
        } else if (verb == QLatin1String("remove")) {
            s.removeCopy();
        } else if (verb == QLatin1String("expect-saved")) {
            // The last store said it saved everything.
            bool saved = false;
            for (const AskedMessage& m : std::as_const(s.prompter.asked))
                saved = saved || m.text.startsWith(QStringLiteral("保存成功!"));
            if (!saved)
                return rawStep.trimmed() + QStringLiteral(": the store said: ") + s.prompter.lastText();
        } else if (verb == QLatin1String("expect-kept")) {
            // Each named entry's document (by its id) is still in the folder, under a name the user sees.
            for (int i = 1; i < w.size(); ++i) {
                const QByteArray own = QStringLiteral("entry %1 version ").arg(w[i]).toLatin1();
                bool found = false;
                QDirIterator it(s.folder(), QDir::Files, QDirIterator::Subdirectories);
                while (!found && it.hasNext())
                    found = readFile(it.next()).startsWith(own);
                if (!found)
                    return rawStep.trimmed() + QStringLiteral(": the document of entry ") + w[i] + QStringLiteral(" is gone");
            }
        } else if (verb == QLatin1String("expect-clean") && opened) {
            QDirIterator it(s.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                if (it.next().section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.')))
                    return QStringLiteral("a hidden file is left: ") + it.filePath();
        }
        if (!s.fault.isEmpty())
            return rawStep.trimmed() + QStringLiteral(": ") + s.fault;
    }
    return QString();
}

}  // namespace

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
    QTest::newRow("a store stopped at any file operation is repaired")
        << "add; add; add; link O1; link O2; link O3; store; reopen; delete O1; link O1 doc; store stop:*; "
           "reopen; expect-clean; store";
    QTest::newRow("a renamed entry's copy that cannot be put aside keeps its record")
        << "add; link O1; store; reopen; rename O1 新名; store stop:11; store";
    QTest::newRow("an entry added, the store stopped once its stored manifest has its new name")
        << "add; add; link O2 Pdf; link O1; link F1 PDF; store; add; store stop:*; reopen; store";
    QTest::newRow("a chain of renumbered copies stopped at any file operation")
        << "add; add; add; link O1; link O2; link O3; store; reopen; delete O1; store stop:*; reopen; store";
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
    // Two copies trade names while one entry's source is gone: its copy waits aside for the other's old
    // name, which that entry keeps, since its new copy cannot take a name a waiting copy came from.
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
    QTest::newRow("two new documents linked to entries that trade titles, killed anywhere")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; rename O1 丙; rename O2 甲; "
           "rename O1 乙; link O1; link O2; store kill:*";
    // The entry whose source is gone keeps its earlier copy under its new name; the other's new document
    // is stored.
    QTest::newRow("an unreadable source and a new document on entries that trade titles, killed anywhere")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; rename O1 丙; rename O2 甲; "
           "rename O1 乙; vanish O1; link O2; store kill:*; expect-kept 2";
    QTest::newRow("a new document and an unreadable source on entries that trade titles")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; rename O1 丙; rename O2 甲; "
           "rename O1 乙; vanish O2; link O1; store; expect-kept 3";
    QTest::newRow("two stored copies trading names, stopped at any file operation")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; rename O2 甲; "
           "rename O1 乙; store stop:*; reopen; expect-clean; store; expect-kept 2 3";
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
    // A copy whose earlier copy another entry's new copy replaces, while its own new name stays another
    // entry's (that entry's copy failed and it kept its earlier one there): it keeps its earlier copy.
    QTest::newRow("three new documents along a chain of titles, stopped at any file operation")
        << "add; add; add; link O1; link O2; link O3; rename O1 甲; rename O2 乙; rename O3 丙; store; reopen; "
           "rename O3 丁; rename O2 丙; rename O1 乙; link O1; link O2; link O3; store stop:*; expect-kept 2 3 4; "
           "reopen; expect-clean; store";
    // Only one of two entries that trade titles gets a new document; the other's copy moves.
    QTest::newRow("one new document linked to one of two stored entries that trade titles")
        << "add; add; link O1; link O2; rename O1 甲; rename O2 乙; store; reopen; rename O1 丙; rename O2 甲; "
           "rename O1 乙; link O1; store; expect-saved";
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
}

void TestStoreSequences::sequence()
{
    QFETCH(QString, script);
    if (!script.contains(QLatin1String("stop:*")) && !script.contains(QLatin1String("killat:*"))) {
        bool fired = false;
        const QString fault = run(script, 0, &fired);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        return;
    }
    // Every file operation of the store in turn, until the store no longer reaches the stop or the kill.
    for (int n = 1; n < 200; ++n) {
        bool fired = false;
        const QString fault = run(script, n, &fired);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("stopped at, or killed before, operation %1: ").arg(n) + fault));
        if (!fired)
            return;
    }
    QFAIL("the store never ended its file operations");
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
    QVERIFY2(text.contains(QStringLiteral("File too large")), qPrintable(text));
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
