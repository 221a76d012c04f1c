// A store killed while it copies a large document. A child process (this program, started again with
// --store-child) stores three documents of 其他材料, then deletes the first entry, links the new first
// one to a large document and stores again; it is killed (SIGKILL) while that copy is being written,
// with the third document waiting aside under a temporary name. Then, as the next run of the program
// would, the stored submission is opened: the folder is repaired before its documents are checked,
// each claim holds its own entry's bytes, nothing hidden is left, and the next store is complete.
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

int runChild(const QString& root)
{
    StoreSequence s(root);
    for (int i = 0; i < 3; ++i) {
        s.add();
        s.link(StoreSequence::Other, i);
    }
    s.store();
    if (!s.fault.isEmpty())
        return 2;
    s.reopen(false);
    s.remove(0);
    s.link(StoreSequence::Other, 0, QStringLiteral("doc"));
    // The new first document, made large: its copy is where the store is killed.
    const QString big = s.entry(StoreSequence::Other, 0).source;
    QFile f(big);
    if (!f.open(QIODevice::Append))
        return 2;
    const QByteArray block(1 << 20, 'L');
    for (qint64 n = 0; n < kLarge; n += block.size())
        f.write(block);
    f.close();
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

void TestStoreKill::killedDuringALargeCopy()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/world");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--store-child"), root});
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
                copying = copying || (t.endsWith(QStringLiteral("其他新增材料1.doc.tmp"))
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
    // What a killed store leaves: the unfinished copy, and the third document waiting aside.
    QCOMPARE(temporaryFiles(folder).size(), 2);

    // The next run opens the stored submission.
    StoreSequence s(root);
    const QString xck = folder + QStringLiteral("/VLMRN.xck");
    QVERIFY(s.opener.takeStoredManifest(KindNew, xck));
    s.state.AnnexFolder = folder;
    QCOMPARE(temporaryFiles(folder), QStringList());
    for (const AskedMessage& m : std::as_const(s.prompter.asked))
        QVERIFY2(!m.text.contains(QStringLiteral("不存在")), qPrintable(m.text));
    // Each claim holds its own entry's bytes: the stored manifest is that of the first store, the
    // three entries with ids 2, 3 and 4.
    const QStringList claims = s.claims()[StoreSequence::Other];
    QCOMPARE(claims.size(), 3);
    for (int row = 0; row < 3; ++row) {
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
    QCOMPARE(files, (QStringList{"其他新增材料1.pdf", "其他新增材料2.pdf", "其他新增材料3.pdf"}));
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--store-child") {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestStoreKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storekill.moc"
