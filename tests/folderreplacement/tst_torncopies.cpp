// No copy holds bytes that were never written: where a file of the folder cannot be hard-linked it is
// carried into the new folder after the swap, never copied while another program may write it; a new
// file copied from its source while the source changes is copied again, or refused; a source or an
// entry that is no plain file (a FIFO, a device, a socket) is refused without waiting on it.
#include "BoundedChild.h"
#include "FileSystemBack.h"
#include "FolderState.h"
#include "TestFiles.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using testing::entryNames;
using testing::FileSystemBack;
using testing::readFile;
using testing::writeFile;

namespace {

core::EntryPath pathOf(const QString& name) { return core::EntryPath::fromText(name); }

// Larger than one piece of a copy, so that a copy is read in more than one step.
constexpr qsizetype kSize = (3 << 20) + 17;

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A writer that rewrites a file in place, each time with whole new bytes (one letter repeated), keeping
// its size and, as a disk that keeps times to the second shows them, its modification time.
struct Writer {
    QString path;
    char letter = 'a';
    struct stat first = statOf(path);

    void rewrite()
    {
        // (Not there for a moment: between the two renames of a swap.)
        QFile file(path);
        if (!QFileInfo::exists(path) || !file.open(QIODevice::ReadWrite))
            return;
        letter = letter == 'z' ? 'a' : char(letter + 1);
        QCOMPARE(file.write(QByteArray(kSize, letter)), kSize);
        file.close();
        const struct timespec times[2] = {first.st_atim, first.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
    }
    QByteArray latest() const { return QByteArray(kSize, letter); }
};

bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

}  // namespace

class TestTornCopies : public QObject {
    Q_OBJECT

private slots:
    void aFileRewrittenDuringTheStoreIsCarried_data();
    void aFileRewrittenDuringTheStoreIsCarried();
    void aSourceRewrittenDuringItsCopy_data();
    void aSourceRewrittenDuringItsCopy();
    void noPlainFileIsWaitedOn_data();
    void noPlainFileIsWaitedOn();
};

void TestTornCopies::aFileRewrittenDuringTheStoreIsCarried_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::newRow("no hard links, exchanged") << true;
    QTest::newRow("no hard links, two renames") << false;
}

// Without hard links, a program rewrites the user's file before every step of the store: afterwards the
// file is the user's very file with its latest bytes, and no other file is beside it.
void TestTornCopies::aFileRewrittenDuringTheStoreIsCarried()
{
    QFETCH(bool, exchange);
    FileSystemBack back;
    core::refuseHardLinks(true);
    core::refuseFolderExchange(!exchange);
    QTemporaryDir dir;
    const QString parent = dir.path() + u"/p"_s;
    const QString folder = parent + u"/s"_s;
    const QString file = folder + u"/我的笔记.txt"_s;
    QVERIFY(writeFile(file, QByteArray(kSize, 'a')));
    const ino_t number = statOf(file).st_ino;
    Writer writer{file};
    core::setFileOperationObserver([&] { writer.rewrite(); });
    {
        core::FolderReplacement next(folder);
        QCOMPARE(next.open(), core::FolderOutcome::Done);
        QCOMPARE(next.take(pathOf(u"我的笔记.txt"_s), pathOf(u"我的笔记.txt"_s)), core::FolderOutcome::Done);
        QVERIFY(next.writeIn(pathOf(u"VLMRN.xck"_s), "manifest") && next.writeIn(pathOf(u"材料清单.txt"_s), "list") && next.sync());
        QCOMPARE(next.commit(), core::FolderOutcome::Done);
    }
    core::setFileOperationObserver({});
    core::waitForFolderRemovals();
    QVERIFY(writer.letter != 'a');
    QCOMPARE(entryNames(folder), (QStringList{u"VLMRN.xck"_s, u"我的笔记.txt"_s, u"材料清单.txt"_s}));
    QVERIFY2(readFile(file) == writer.latest(), "the file holds bytes that were never written, or older ones");
    QCOMPARE(statOf(file).st_ino, number);
    QCOMPARE(entryNames(parent), QStringList{u"s"_s});
    core::takeSetAsideNotes();
}

void TestTornCopies::aSourceRewrittenDuringItsCopy_data()
{
    QTest::addColumn<bool>("throughout");  // rewritten before every step of the copy, else once, midway
    QTest::newRow("rewritten once: copied again") << false;
    QTest::newRow("rewritten throughout: refused") << true;
}

// A source rewritten while it is copied: the copy holds its latest bytes whole, or there is no copy and
// the reason says why.
void TestTornCopies::aSourceRewrittenDuringItsCopy()
{
    QFETCH(bool, throughout);
    FileSystemBack back;
    QTemporaryDir dir;
    const QString source = dir.path() + u"/docs/申请书.pdf"_s;
    QVERIFY(writeFile(source, QByteArray(kSize, 'a')));
    QVERIFY(QDir().mkpath(dir.path() + u"/p"_s));
    core::FolderReplacement next(dir.path() + u"/p/s"_s);
    QCOMPARE(next.open(), core::FolderOutcome::Done);
    Writer writer{source};
    int steps = 0;
    // (The second step of a copy comes after its first piece was read.)
    core::setFileOperationObserver([&] {
        if (++steps == 2 || throughout)
            writer.rewrite();
    });
    QString reason;
    const bool copied = next.copyIn(source, pathOf(u"申请书.pdf"_s), &reason);
    core::setFileOperationObserver({});
    const QString copy = next.path() + u"/申请书.pdf"_s;
    if (throughout) {
        QVERIFY2(!copied, "a copy of a source that changed throughout was kept");
        QCOMPARE(reason, u"文件在复制期间被修改"_s);
        QVERIFY(!QFileInfo::exists(copy));
        return;
    }
    QVERIFY2(copied, qPrintable(reason));
    QVERIFY2(readFile(copy) == writer.latest(), "the copy holds bytes that were never written, or older ones");
}

void TestTornCopies::noPlainFileIsWaitedOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");  // the step ends with the entry taken, else refused with its reason
    QTest::newRow("a source that is a FIFO") << u"source FIFO"_s << false;
    QTest::newRow("a source that is a device") << u"source device"_s << false;
    QTest::newRow("a source that is a socket") << u"source socket"_s << false;
    QTest::newRow("an entry that is a FIFO") << u"entry FIFO"_s << false;
    QTest::newRow("an entry that becomes a FIFO before it is read") << u"entry becomes FIFO"_s << true;
}

// Without hard links, a step that meets a FIFO, a device or a socket ends (within a generous bound), never waiting
// for a writer, and never copies one.
void TestTornCopies::noPlainFileIsWaitedOn()
{
    QFETCH(QString, kind);
    QFETCH(bool, taken);
    FileSystemBack back;
    core::refuseHardLinks(true);
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/p/s"_s;
    const QString entry = folder + u"/管道"_s;
    const QString fifo = dir.path() + u"/管道"_s;
    QVERIFY(QDir().mkpath(folder));
    if (kind == u"source FIFO")
        QVERIFY(makeFifo(fifo));
    else if (kind == u"source socket")
        QVERIFY(testing::makeSocketFile(fifo));
    else if (kind == u"entry FIFO")
        QVERIFY(makeFifo(entry));
    else if (kind == u"entry becomes FIFO")
        QVERIFY(writeFile(entry, "a file, for now"));
    const int ended = testing::runBounded([&] {
        core::FolderReplacement next(folder);
        if (next.open() != core::FolderOutcome::Done)
            return 2;
        QString reason;
        if (kind.startsWith(u"source"_s)) {
            const bool copied = next.copyIn(kind == u"source device" ? u"/dev/null"_s : fifo, pathOf(u"管道"_s), &reason);
            return !copied && reason == u"不是普通文件" && !QFileInfo::exists(next.path() + u"/管道"_s) ? 0 : 1;
        }
        // (Made a FIFO after it was looked at, right before it is taken.)
        core::setFileOperationObserver([&] {
            if (kind == u"entry becomes FIFO" && QFile::remove(entry))
                makeFifo(entry);
        });
        const core::FolderOutcome outcome = next.take(pathOf(u"管道"_s), pathOf(u"管道"_s), &reason);
        core::setFileOperationObserver({});
        if (taken)
            return outcome == core::FolderOutcome::Done && next.holds(pathOf(u"管道"_s)) ? 0 : 1;
        return outcome == core::FolderOutcome::Failed && reason == u"不是普通文件" ? 0 : 1;
    });
    QVERIFY2(ended != -1, "the step waited on a FIFO");
    QCOMPARE(ended, 0);
}

QTEST_GUILESS_MAIN(TestTornCopies)
#include "tst_torncopies.moc"
