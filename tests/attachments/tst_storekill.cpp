// A store killed while it copies a large document. A child process (this program, started again with
// --store-child and a scenario) stores some documents of 其他材料, edits the entries and stores again,
// with one new source made large; it is killed (SIGKILL) while that copy is being written. Then, as the
// next run of the program would, the stored submission is opened: the folder is repaired before its
// documents are checked, each claim holds its own entry's bytes, nothing hidden is left, and the next
// store is complete.
//   renumbered: three documents; the first entry is deleted and the new first one linked to the large
//     document, so the third document waits aside under a temporary name during the copy.
//   long titles: two entries with titles too long for a name put aside to carry; the second takes a
//     short title and the large document, the first the second's old title, whose document is only
//     replaced once the copy is complete.
#include "StoreSequence.h"
#include "attachments/StoreRepair.h"
#include "core/AtomicFile.h"

#include <QDirIterator>
#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace testing;

namespace {

constexpr qint64 kLarge = 200LL * 1024 * 1024;

const QString longTitle1 = QStringLiteral("长").repeated(80);
const QString longTitle2 = QStringLiteral("新").repeated(80);

// The source of the entry at `row` of 其他材料 grows to the large size.
bool makeLarge(StoreSequence& s, int row)
{
    QFile f(s.entry(StoreSequence::Other, row).source);
    if (!f.open(QIODevice::Append))
        return false;
    const QByteArray block(1 << 20, 'L');
    for (qint64 n = 0; n < kLarge; n += block.size())
        f.write(block);
    return f.flush();
}

int runChild(const QString& scenario, const QString& root)
{
    StoreSequence s(root);
    const bool renumbered = scenario == QLatin1String("renumbered");
    const int count = renumbered ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        s.add();
        s.link(StoreSequence::Other, i);
    }
    if (!renumbered) {
        s.rename(0, longTitle1);
        s.rename(1, longTitle2);
    }
    s.store();
    if (!s.fault.isEmpty())
        return 2;
    s.reopen(false);
    int large = 0;
    if (renumbered) {
        s.remove(0);
        s.link(StoreSequence::Other, 0, QStringLiteral("doc"));
    } else {
        s.rename(1, QStringLiteral("小"));
        s.rename(0, longTitle2);
        s.link(StoreSequence::Other, 1, QStringLiteral("doc"));
        large = 1;
    }
    if (!makeLarge(s, large))
        return 2;
    writeFile(root + QStringLiteral("/ready"), "1");
    s.storage.SaveAttachments();
    return 0;
}

// The hidden files below a folder (temporary files of a write or of a document waiting aside), by
// relative path.
QStringList temporaryFiles(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(QLatin1Char('.')))
            out << QDir(folder).relativeFilePath(path);
    }
    return out;
}

}  // namespace

class TestStoreKill : public QObject {
    Q_OBJECT

private slots:
    void killedDuringALargeCopy_data();
    void killedDuringALargeCopy();
    void repairTouchesOnlyWhatAStoreLeft_data();
    void repairTouchesOnlyWhatAStoreLeft();
};

void TestStoreKill::repairTouchesOnlyWhatAStoreLeft_data()
{
    // Files laid into a folder opened as a stored submission (material 其他材料); after the repair, the
    // files expected there, by relative path.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("after");
    const QString staged = QFileInfo(core::temporaryPathFor(QStringLiteral("/x/a.pdf"),
                                                            core::TemporaryPurpose::Staged)).fileName();
    const QString written = QFileInfo(core::temporaryPathFor(QStringLiteral("/x/a.pdf"))).fileName();
    QTest::newRow("a document waiting aside goes back")
        << QStringList{"其他材料/" + staged} << QStringList{"其他材料/a.pdf"};
    QTest::newRow("a document waiting aside whose name another took goes beside it")
        << QStringList{"其他材料/a.pdf", "其他材料/" + staged} << QStringList{"其他材料/a (2).pdf", "其他材料/a.pdf"};
    QTest::newRow("an unfinished write goes")
        << QStringList{"其他材料/a.pdf", "其他材料/" + written} << QStringList{"其他材料/a.pdf"};
    QTest::newRow("an earlier version's unfinished writes go")
        << QStringList{"其他材料/a.pdf", "其他材料/.a.pdf.k3j9x2", "VLMRN.xck", ".VLMRN.xck.1z141z3"}
        << QStringList{"VLMRN.xck", "其他材料/a.pdf"};
    QTest::newRow("the user's own hidden files in the folder stay")
        << QStringList{"report.pdf", ".report.pdf.backup"} << QStringList{".report.pdf.backup", "report.pdf"};
    QTest::newRow("a folder that is no material is not looked into")
        << QStringList{"notes/a.pdf", "notes/.a.pdf.backup", "notes/" + staged}
        << QStringList{"notes/" + staged, "notes/.a.pdf.backup", "notes/a.pdf"};
}

void TestStoreKill::repairTouchesOnlyWhatAStoreLeft()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, after);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString& file : files) {
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(file).path()));
        writeFile(root.filePath(file), file.toUtf8());
    }
    attachments::RepairInterruptedStore(root.path(), {QStringLiteral("其他材料"), QStringLiteral("证明材料")});
    QStringList found;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root.path()).relativeFilePath(it.next());
    found.sort();
    after.sort();
    QCOMPARE(found, after);
}

void TestStoreKill::killedDuringALargeCopy_data()
{
    // The scenario; the name of the large copy; the hidden files the kill leaves; the documents
    // after the next store.
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("largeCopy");
    QTest::addColumn<int>("leftByTheKill");
    QTest::addColumn<QStringList>("documents");
    QTest::newRow("renumbered") << "renumbered" << "其他新增材料1.doc.tmp" << 3
                                << QStringList{"其他新增材料1.pdf", "其他新增材料2.pdf", "其他新增材料3.pdf"};
    // The first entry's document does not wait aside: its name could not be given back.
    QTest::newRow("long titles") << "long titles" << "小.doc.tmp" << 2
                                 << QStringList{longTitle2 + ".pdf", longTitle1 + ".pdf"};
}

void TestStoreKill::killedDuringALargeCopy()
{
    QFETCH(QString, scenario);
    QFETCH(QString, largeCopy);
    QFETCH(int, leftByTheKill);
    QFETCH(QStringList, documents);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/world");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--store-child"), scenario, root});
    QVERIFY(child.waitForStarted());
    const QString folder = root + QStringLiteral("/program/申报附件/新立(某项目)");

    // Killed as soon as the large copy has begun writing.
    bool killed = false;
    QDeadlineTimer deadline(std::chrono::minutes(3));
    while (!deadline.hasExpired() && child.state() == QProcess::Running) {
        if (QFileInfo::exists(root + QStringLiteral("/ready"))) {
            const QStringList temporary = temporaryFiles(folder);
            bool copying = false;
            for (const QString& t : temporary)
                copying = copying || (t.endsWith(largeCopy)
                                      && QFileInfo(folder + QLatin1Char('/') + t).size() > 0);
            if (copying) {
                ::kill(pid_t(child.processId()), SIGKILL);
                killed = true;
                break;
            }
        }
        QThread::usleep(200);
    }
    child.waitForFinished();
    QVERIFY2(killed, "the store ended before it could be killed in its large copy");
    // What a killed store leaves: the unfinished copy, any document waiting aside, and the store's
    // journal.
    QCOMPARE(temporaryFiles(folder).size(), leftByTheKill);

    // The next run opens the stored submission.
    StoreSequence s(root);
    const QString xck = folder + QStringLiteral("/VLMRN.xck");
    QVERIFY(s.opener.takeStoredManifest(KindNew, xck));
    s.state.AnnexFolder = folder;
    QCOMPARE(temporaryFiles(folder), QStringList());
    for (const AskedMessage& m : std::as_const(s.prompter.asked))
        QVERIFY2(!m.text.contains(QStringLiteral("不存在")), qPrintable(m.text));
    // Each claim holds its own entry's bytes: the stored manifest is that of the first store, with the
    // entries it had then (the first of 其他材料 has id 2).
    const QStringList claims = s.claims()[StoreSequence::Other];
    QCOMPARE(claims.size(), documents.size());
    for (int row = 0; row < claims.size(); ++row) {
        QVERIFY2(!claims[row].isEmpty(), qPrintable(QStringLiteral("row %1 lost its document").arg(row + 1)));
        const QByteArray bytes = readFile(folder + QStringLiteral("/其他材料/") + claims[row]);
        QVERIFY2(bytes.startsWith(QStringLiteral("entry %1 version ").arg(row + 2).toLatin1()),
                 qPrintable(claims[row] + QStringLiteral(": ") + QString::fromLatin1(bytes.left(30))));
    }

    // Stored again, complete, with nothing in the folder but what its list names.
    s.prompter.asked.clear();
    s.storage.SaveAttachments();
    QVERIFY2(s.prompter.lastText().startsWith(QStringLiteral("保存成功!")), qPrintable(s.prompter.lastText()));
    QStringList files;
    QDirIterator it(folder + QStringLiteral("/其他材料"), QDir::Files | QDir::Hidden);
    while (it.hasNext())
        files << QFileInfo(it.next()).fileName();
    files.sort();
    documents.sort();
    QCOMPARE(files, documents);
}

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--store-child") {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestStoreKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storekill.moc"
