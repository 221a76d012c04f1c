// The real program killed while it stores a submission with a large document. A stored submission of a
// new grant (four documents, one of about 200 MB) lies on a removable disk and, as an earlier store
// left it, in the storage folder of a program folder of the test's own. The program, started there on
// an X display of the test's own and driven as a user drives it, opens the submission from the disk
// (打开, the stored manifest's path pasted into the dialog, the kind confirmed), opens the attachment
// manager (附件) and presses 保 存; it is killed (SIGKILL) while the large document is being copied into
// the new storage folder the store builds beside the old one. Started again, it puts right what the
// kill left: the storage folder is byte for byte as it was before the store, nothing else is left beside
// it, and each document it claims holds its own entry's bytes. Then it opens the submission from the
// disk again and stores it: the storage folder holds
// exactly the documents VLMRN.xck claims, each its own entry's, listed in 材料清单.txt, and nothing on
// the disk changed.
#include "EndToEndProgram.h"
#include "FolderState.h"
#include "ProgramCopy.h"
#include "ProgramOnScreen.h"
#include "TestFiles.h"
#include "XDisplay.h"

#include "app/ApplicationLook.h"
#include "attachments/AttachmentManager.h"
#include "attachments/AttachmentPaths.h"
#include "attachments/AttachmentServiceImpl.h"
#include "attachments/Manifest.h"
#include "attachments/XmlTree.h"
#include "core/Codec.h"
#include "shell/views/TabMain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <csignal>

using namespace Qt::Literals::StringLiterals;
using testing::XDisplay;

namespace {

// The large document: as large as a new grant's documents may be in all (200 MB) less the room of the
// small ones, so that the store ends in its plain success message. Its copy takes long enough to be
// stopped part way, even where the test folders are in memory.
constexpr qint64 kLarge = 199LL * 1024 * 1024;
// The copy of the large document is killed once its temporary file holds this much.
constexpr qint64 kKillAt = 32LL * 1024 * 1024;

const QString storageName = u"新立(甲地铜矿普查)"_s;

// A document linked in the manager: entry `row` of the material at `material`, its source file.
struct Document {
    int material;
    int row;
    QString source;
    qint64 size;
};
const Document documents[] = {{0, 0, u"登记书.pdf"_s, 3000},
                              {4, 0, u"方案.doc"_s, kLarge},
                              {4, 1, u"意见.jpg"_s, 700},
                              {6, 0, u"执照.pdf"_s, 5000}};

QString entryKey(int material, int row) { return u"%1/%2"_s.arg(material).arg(row + 1); }

// Writes a document whose every line names its entry; the hash of its bytes.
QByteArray writeDocument(const QString& path, const Document& d)
{
    const QByteArray line = u"material %1 entry %2\n"_s.arg(d.material).arg(d.row + 1).toLatin1();
    QByteArray block;
    while (block.size() < 1024 * 1024)
        block += line;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly))
        return QByteArray();
    for (qint64 left = d.size; left > 0; left -= block.size()) {
        const QByteArray part = block.left(int(std::min<qint64>(left, block.size())));
        if (file.write(part) != part.size())
            return QByteArray();
        hash.addData(part);
    }
    return hash.result();
}

QByteArray hashOf(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// What a stored manifest claims: by entry ("material/row"), the path of the document below its folder.
QMap<QString, QString> claimsOf(const QString& folder)
{
    QMap<QString, QString> claims;
    attachments::XmlDocument doc;
    if (!doc.load(folder + u"/VLMRN.xck"_s))
        return claims;
    const QVector<attachments::XmlNode*> materials = attachments::MaterialsOf(doc);
    for (int m = 0; m < materials.size(); ++m) {
        const QVector<attachments::XmlNode*> entries = attachments::EntriesOf(*materials[m]);
        for (int row = 0; row < entries.size(); ++row) {
            const QString url = attachments::ChildText(*entries[row], u"fileUrl"_s);
            if (attachments::IsStoredLink(url))
                claims.insert(entryKey(m, row), attachments::ChildText(*materials[m], u"fjmc"_s) + u'/'
                                                    + attachments::StoredNameOf(url));
        }
    }
    return claims;
}

// Every file below the folder, by relative path.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

bool copyTree(const QString& from, const QString& to)
{
    bool ok = true;
    for (const QString& file : filesBelow(from))
        ok = QDir().mkpath(QFileInfo(to + u'/' + file).path()) && QFile::copy(from + u'/' + file, to + u'/' + file)
             && ok;
    return ok;
}

// The file in which the document `relative` of the storage folder is being written in the new
// storage folder beside it, or "".
QString writeInProgress(const QString& storage, const QString& relative)
{
    const QString parent = QFileInfo(storage).path();
    for (const QString& next : QDir(parent).entryList({u".velmora-*.next"_s}, QDir::Dirs | QDir::Hidden))
        if (QFileInfo(parent + u'/' + next + u'/' + relative).isFile())
            return parent + u'/' + next + u'/' + relative;
    return QString();
}

}  // namespace

class TestEndToEndKilledStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedInALargeCopy();
    void cleanup();

private:
    // What is wrong with the documents the stored manifest in `folder` claims, "" when each holds its
    // own entry's bytes.
    QString claimFault(const QString& folder) const;
    // What is wrong with `folder` as a complete stored submission, "" when nothing.
    QString storageFault(const QString& folder) const;

    QTemporaryDir m_disk;  // the removable disk
    QString m_copyOnDisk;  // the stored submission on it
    QMap<QString, QByteArray> m_expected;  // by entry, the hash of its document
    QString m_largeName;  // the large document's path below the storage folder
    e2e::ProgramOnScreen::Layout m_layout;  // the program's windows and toolbar

    std::unique_ptr<XDisplay> m_display;
    std::unique_ptr<testing::ProgramCopy> m_copy;
    std::unique_ptr<e2e::ProgramOnScreen> m_screen;
};

void TestEndToEndKilledStore::initTestCase()
{
    VELMORA_REQUIRE_X_DISPLAY();
    QVERIFY(m_disk.isValid());
    // The program's own look, so that its toolbar is laid out here as on the display.
    ApplyApplicationLook();

    // The stored submission, made by the program's own classes: a complete application, four documents
    // linked in the manager and stored.
    e2e::Program p;
    QVERIFY(e2e::openCompleteApplication(p));
    for (const Document& d : documents) {
        const QByteArray hash = writeDocument(p.file(u"docs/"_s + d.source), d);
        QVERIFY(!hash.isEmpty());
        m_expected.insert(entryKey(d.material, d.row), hash);
    }
    QString managerTitle;
    p.program().attachments().runManagerWindow = [&](attachments::AttachmentManager& m) {
        managerTitle = m.caption;
        for (const Document& d : documents) {
            m.selectMaterial(d.material);
            p.prompter.fileAnswers.enqueue(p.file(u"docs/"_s + d.source));
            m.clickEntry(d.row, 4);
        }
        m.save();
    };
    p.main().Toolbar_ButtonClick(u"annex"_s);
    QVERIFY2(p.prompter.lastText().startsWith(u"保存成功!  所有附件文件大小为:200M"_s), qPrintable(p.prompter.lastText()));
    m_copyOnDisk = m_disk.filePath(storageName);
    QVERIFY(QDir().rename(p.file(u"申报附件/"_s + storageName), m_copyOnDisk));
    QCOMPARE(storageFault(m_copyOnDisk), QString());
    m_largeName = claimsOf(m_copyOnDisk).value(entryKey(4, 0));

    // Where a user finds 打开 and 附件: the toolbar as the program lays it out.
    m_layout = e2e::ProgramOnScreen::layoutOf(p.main(), managerTitle);
    QVERIFY(!m_layout.openButton.isNull() && !m_layout.annexButton.isNull());
}

void TestEndToEndKilledStore::killedInALargeCopy()
{
    m_display = std::make_unique<XDisplay>();
    QVERIFY(m_display->start());
    m_copy = std::make_unique<testing::ProgramCopy>();
    QVERIFY(m_copy->lay());
    m_screen = std::make_unique<e2e::ProgramOnScreen>(*m_display, *m_copy, m_layout);
    e2e::ProgramOnScreen& screen = *m_screen;
    const QString storage = m_copy->folder.file(u"申报附件/"_s + storageName);
    QVERIFY(copyTree(m_copyOnDisk, storage));
    const QMap<QString, QString> disk = testing::folderState(m_disk.path());
    const QString xck = u"/VLMRN.xck"_s;

    // The store from the disk, killed once the copy of the large document holds some tens of MB. The
    // copy is done when the document there has been replaced.
    QString fault = screen.start();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = screen.open(m_copyOnDisk + xck);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QString large = storage + u'/' + m_largeName;
    const QDateTime seeded = QFileInfo(large).lastModified();
    const QMap<QString, QString> before = testing::folderState(storage);
    fault = screen.annexAndStore();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const pid_t pid = pid_t(m_copy->process.processId());
    bool killed = false;
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (!killed && !deadline.hasExpired() && QFileInfo(large).lastModified() == seeded
           && m_copy->process.state() == QProcess::Running) {
        const QString temporary = writeInProgress(storage, m_largeName);
        killed = !temporary.isEmpty() && QFileInfo(temporary).size() >= kKillAt && ::kill(pid, SIGKILL) == 0;
        QThread::usleep(200);
    }
    QVERIFY2(killed, "the store ended before it could be killed in its large copy");
    QVERIFY(m_copy->process.waitForFinished(60000));
    QVERIFY2(!writeInProgress(storage, m_largeName).isEmpty(), "the kill left no unfinished copy");

    // The next run puts right what the kill left as it starts: the storage folder is as it was before
    // the store, with nothing beside it; it opens the submission from there: nothing hidden is in it,
    // and the stored manifest still claims every entry's document, each holding that entry's bytes.
    fault = screen.start();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(QDir(QFileInfo(storage).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{storageName});
    QVERIFY(testing::folderState(storage) == before);
    fault = screen.open(storage + xck);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QStringList hidden = filesBelow(storage).filter(QRegularExpression(u"(^|/)\\."_s));
    QVERIFY2(hidden.isEmpty(), qPrintable(u"hidden in the storage folder: "_s + hidden.join(u", "_s)));
    fault = claimFault(storage);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(claimsOf(storage).keys(), m_expected.keys());

    // From the disk again, stored complete.
    fault = screen.open(m_copyOnDisk + xck);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = screen.annexAndStore();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(screen.window(u"提示"_s, &fault), qPrintable(fault));
    QCOMPARE(storageFault(storage), QString());
    QCOMPARE(claimsOf(storage), claimsOf(m_copyOnDisk));
    QCOMPARE(testing::folderState(m_disk.path()), disk);
}

void TestEndToEndKilledStore::cleanup()
{
    m_screen.reset();
    m_copy.reset();
    m_display.reset();
}

QString TestEndToEndKilledStore::claimFault(const QString& folder) const
{
    const QMap<QString, QString> claims = claimsOf(folder);
    for (auto it = claims.begin(); it != claims.end(); ++it)
        if (!m_expected.contains(it.key()))
            return u"the stored manifest claims "_s + it.value() + u" for entry "_s + it.key() + u", which has none"_s;
        else if (hashOf(folder + u'/' + it.value()) != m_expected.value(it.key()))
            return it.value() + u" does not hold the document of entry "_s + it.key();
    return QString();
}

QString TestEndToEndKilledStore::storageFault(const QString& folder) const
{
    const QMap<QString, QString> claims = claimsOf(folder);
    if (QStringList(claims.keys()) != QStringList(m_expected.keys()))
        return u"the stored manifest claims documents for %1, not for %2"_s.arg(claims.keys().join(u", "_s),
                                                                                 m_expected.keys().join(u", "_s));
    if (const QString fault = claimFault(folder); !fault.isEmpty())
        return fault;
    QString list = u"上报材料清单：\r\n"_s;
    int n = 0;
    for (const QString& claim : claims)
        list += QString::number(++n) + u"、"_s + QFileInfo(claim).fileName() + u"\r\n"_s;
    if (core::fromGbk(testing::readFile(folder + u"/材料清单.txt"_s)) != list)
        return u"材料清单.txt does not list the stored documents"_s;
    QStringList expected = claims.values();
    expected << u"VLMRN.xck"_s << u"材料清单.txt"_s << u"探矿权新立申请登记书.txt"_s;
    expected.sort();
    if (filesBelow(folder) != expected)
        return u"the folder holds "_s + filesBelow(folder).join(u", "_s);
    return QString();
}

int main(int argc, char** argv)
{
    // The test runs again as the owner of the clipboard from which the program's dialog takes a path.
    if (const std::optional<int> offered = XDisplay::offerOnClipboard(argc, argv))
        return *offered;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestEndToEndKilledStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_endtoend_killedstore.moc"
