// A store killed while it copies a large document. A child process (this program, started again with
// --store-child and a scenario) stores some documents of 其他材料, edits the entries and stores again,
// with one new source made large; it is killed (SIGKILL) while that copy is being written into the new
// folder beside the storage folder. Then, as the next run of the program does at its start, what the
// kill left beside the folder is put right: the storage folder is byte for byte as it was before the
// store and nothing else is left beside it; the stored submission opens with each claim holding its
// own entry's bytes, and the next store is complete.
//   renumbered: three documents; the first entry is deleted and the new first one linked to the large
//     document, so every document changes its name.
//   long titles: two entries with titles of 80 characters; the second takes a short title and the
//     large document, the first the second's old title.
#include "StoreSequence.h"
#include "folderreplacement/EntryPath.h"
#include "folderreplacement/FolderReplacement.h"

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
    // The user's own files, of names that are not UTF-8, at the top, in a material's folder and in a
    // folder of a GBK name.
    s.userFile(0, 1);
    s.userFile(1, 2);
    s.userFile(3, 3);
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

// The size of the file `name` being written in a new folder beside the storage folder; -1 when
// there is none.
qint64 sizeBeside(const QString& parent, const QString& name)
{
    QDirIterator it(parent, {QStringLiteral(".velmora-*.next")}, QDir::Dirs | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo file(it.next() + QStringLiteral("/其他材料/") + name);
        if (file.isFile())
            return file.size();
    }
    return -1;
}

}  // namespace

class TestStoreKill : public QObject {
    Q_OBJECT

private slots:
    void killedDuringALargeCopy_data();
    void killedDuringALargeCopy();
};

void TestStoreKill::killedDuringALargeCopy_data()
{
    // The scenario; the name of the large copy; the documents after the next store.
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("largeCopy");
    QTest::addColumn<QStringList>("documents");
    QTest::newRow("renumbered") << "renumbered" << "其他新增材料1.doc"
                                << QStringList{"其他新增材料1.pdf", "其他新增材料2.pdf", "其他新增材料3.pdf"};
    QTest::newRow("long titles") << "long titles" << "小.doc" << QStringList{longTitle2 + ".pdf", longTitle1 + ".pdf"};
}

void TestStoreKill::killedDuringALargeCopy()
{
    QFETCH(QString, scenario);
    QFETCH(QString, largeCopy);
    QFETCH(QStringList, documents);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/world");
    // (The temporary folder's own removal reads names as text: the user's names that are not go here.)
    const auto removeNames = qScopeGuard([&] { removeFolderBytes(root); });
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--store-child"), scenario, root});
    QVERIFY(child.waitForStarted());
    const QString parent = root + QStringLiteral("/program/申报附件");
    const QString folder = parent + QStringLiteral("/新立(某项目)");

    // Killed as soon as the large copy has begun writing. The storage folder is not changed before its
    // new one is complete: as it is once the store has begun, it is as it was before.
    bool killed = false;
    StoreSequence::ByteTree before;
    QDeadlineTimer deadline(std::chrono::minutes(3));
    while (!deadline.hasExpired() && child.state() == QProcess::Running) {
        if (QFileInfo::exists(root + QStringLiteral("/ready"))) {
            if (before.isEmpty())
                before = StoreSequence::byteTreeOf(folder);
            if (sizeBeside(parent, largeCopy) > 0) {
                ::kill(pid_t(child.processId()), SIGKILL);
                killed = true;
                break;
            }
        }
        QThread::usleep(200);
    }
    child.waitForFinished();
    QVERIFY2(killed, "the store ended before it could be killed in its large copy");
    QVERIFY(!before.isEmpty());
    // Beside the folder: its new one, the record of its name, and the stamps of its copies.
    const QString stamps = QFileInfo(core::folderPlacesFor(folder).stamps).fileName();
    QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);

    // The next run puts right what the kill left, at its start (the stamps stay: they are the folder's).
    core::putRightReplacements(parent);
    QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{stamps, QStringLiteral("新立(某项目)")}));
    QVERIFY(StoreSequence::byteTreeOf(folder) == before);

    // It opens the stored submission.
    StoreSequence s(root);
    const QString xck = folder + QStringLiteral("/VLMRN.xck");
    QVERIFY(s.opener.takeStoredManifest(KindNew, xck));
    s.state.AnnexFolder = folder;
    for (const AskedMessage& m : std::as_const(s.prompter.asked))
        QVERIFY2(!m.text.contains(QStringLiteral("不存在")), qPrintable(m.text));
    // Each claim holds its own entry's bytes: the stored manifest is that of the first store, with the
    // entries it had then (the first of 其他材料 has id 2).
    const QStringList claims = s.claims()[StoreSequence::Other];
    QCOMPARE(claims.size(), scenario == QLatin1String("renumbered") ? 3 : 2);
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
    // The user's files kept their names byte for byte throughout.
    const StoreSequence::ByteTree after = StoreSequence::byteTreeOf(folder);
    for (const QByteArray& name : {QByteArray("caf\xe9" "1.txt"), QByteArray("申请登记书/\xd5\xd5\xc6\xac" "2.jpg"),
                                   QByteArray("我的资料/\xce\xd2\xb5\xc4/\xe9" "3.txt")})
        QVERIFY2(after.value(name).startsWith("file:the user's file "), qPrintable(core::nameText(name)));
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
