// The program's saves on a full disk (no room past a file size limit) and into a storage folder that
// holds links: the text save, the exchange XML save, the error list of 检查 and the store of 保 存.
// A file the program could not write keeps its previous bytes and the failure is shown; a link in a
// storage folder under a name the store writes is the user's: the store saves nothing, names it, and
// writes nothing outside; once it is moved away the store writes a regular file there.
#include "EndToEndProgram.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include "attachments/AttachmentManager.h"
#include "attachments/AttachmentServiceImpl.h"
#include "core/Codec.h"
#include "forms/FormModel.h"
#include "forms/views/FormWindow.h"
#include "shell/views/TabMain.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Through the manager: links `document` (when given) to the first entry of a material, then stores
// (when `store`).
void manage(e2e::Program& p, const QString& document, int material, bool store)
{
    p.program().attachments().runManagerWindow = [&](attachments::AttachmentManager& m) {
        if (!document.isEmpty()) {
            m.selectMaterial(material);
            p.prompter.fileAnswers.enqueue(document);
            m.clickEntry(0, 4);
        }
        if (store)
            m.save();
    };
    p.main().Toolbar_ButtonClick(u"annex"_s);
}

void linkAndStore(e2e::Program& p, const QString& document) { manage(p, document, 0, true); }

QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList({u".*"_s}, QDir::Files | QDir::Hidden);
}

}  // namespace

class TestEndToEndHostileDisk : public QObject {
    Q_OBJECT

private slots:
    void saveOnAFullDisk_data();
    void saveOnAFullDisk();
    void storeOnAFullDisk_data();
    void storeOnAFullDisk();
    void storeRefusesALinkedTextFile();
};

void TestEndToEndHostileDisk::saveOnAFullDisk_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("room");
    const QString failed = u"无法打开文件,保存文件失败..."_s;
    for (const int room : {0, 100, 1000}) {
        QTest::addRow("text, room for %d bytes", room) << u"SAVETXT"_s << u"甲地铜矿.txt"_s << failed << room;
        QTest::addRow("exchange XML, room for %d bytes", room) << u"SAVEXML"_s << u"甲地铜矿.xml"_s << failed << room;
    }
    // The list of one error takes 24 bytes.
    for (const int room : {0, 10})
        QTest::addRow("error list, room for %d bytes", room) << u"TEST"_s << u"错误信息.txt"_s << u"无法写入错误信息文件【"_s << room;
}

void TestEndToEndHostileDisk::saveOnAFullDisk()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, room);
    e2e::Program p;
    QVERIFY(e2e::openCompleteApplication(p));
    const QString path = p.file(name);
    const QByteArray previous = "the previous file, whole\r\n";
    QVERIFY(testing::writeFile(path, previous));
    if (command == u"TEST"_s)
        p.model().setText(u"KnData"_s, 1, QString());  // an error to list
    else
        p.prompter.fileAnswers.enqueue(path);  // and Yes to overwriting it

    {
        testing::FileSizeLimit limit{rlim_t(room)};
        QVERIFY(limit.active());
        if (command == u"TEST"_s)
            p.main().Toolbar_ButtonClick(command);
        else
            p.main().ButtonMenuClick(command);
    }
    QCOMPARE(testing::readFile(path), previous);
    QVERIFY(hiddenFiles(QFileInfo(path).path()).isEmpty());
    QVERIFY(!p.prompter.asked.isEmpty());
    QVERIFY2(p.prompter.lastText().startsWith(message), qPrintable(p.prompter.lastText()));
    if (command != u"TEST"_s) {
        // the words, then the file and the reason on the next line
        QCOMPARE(p.prompter.lastText(), message + u"\n"_s + QDir::toNativeSeparators(path) + u": "_s
                                            + u"文件太大"_s);
        QVERIFY(p.state.DocPath[KindNew].isEmpty());
        QVERIFY(p.state.DocChanged[KindNew]);
    }
}

void TestEndToEndHostileDisk::storeOnAFullDisk_data()
{
    QTest::addColumn<int>("room");
    QTest::newRow("no room") << 0;
    QTest::newRow("room for 100 bytes") << 100;
    QTest::newRow("room for 4096 bytes") << 4096;
}

void TestEndToEndHostileDisk::storeOnAFullDisk()
{
    QFETCH(int, room);
    e2e::Program p;
    QVERIFY(e2e::openCompleteApplication(p));
    QVERIFY(testing::writeFile(p.file(u"docs/登记书.pdf"_s), QByteArray(10, 'a')));
    linkAndStore(p, p.file(u"docs/登记书.pdf"_s));
    QVERIFY2(p.prompter.lastText().startsWith(u"保存成功!  "_s), qPrintable(p.prompter.lastText()));
    const QString folder = p.state.AnnexFolder;
    const QStringList names = {u"探矿权新立申请登记书.txt"_s, u"材料清单.txt"_s, u"VLMRN.xck"_s};
    QMap<QString, QByteArray> before;
    for (const QString& n : names)
        before.insert(n, testing::readFile(folder + u'/' + n));

    // A changed form and a document for another material, stored with little room.
    p.model().setText(u"KnData"_s, 1, u"乙公司"_s);
    QVERIFY(testing::writeFile(p.file(u"docs/方案.doc"_s), QByteArray(10, 'b')));
    manage(p, p.file(u"docs/方案.doc"_s), 4, false);
    p.prompter.asked.clear();
    {
        testing::FileSizeLimit limit{rlim_t(room)};
        QVERIFY(limit.active());
        manage(p, QString(), 0, true);
    }
    QMap<QString, QByteArray> cramped;
    for (const QString& n : names)
        cramped.insert(n, testing::readFile(folder + u'/' + n));
    QVERIFY(hiddenFiles(folder).isEmpty());
    const auto shown = p.prompter.asked;

    // The same store with room: each file as written whole.
    p.prompter.asked.clear();
    manage(p, QString(), 0, true);
    QVERIFY2(p.prompter.lastText().startsWith(u"保存成功!  "_s), qPrintable(p.prompter.lastText()));
    bool keptOne = false;
    for (const QString& n : names) {
        const QByteArray whole = testing::readFile(folder + u'/' + n);
        QVERIFY2(whole != before.value(n), qPrintable(n));
        QVERIFY2(cramped.value(n) == before.value(n) || cramped.value(n) == whole, qPrintable(n));
        keptOne = keptOne || cramped.value(n) == before.value(n);
    }
    QVERIFY(keptOne);
    // The failure is shown; no message claims plain success.
    QVERIFY(!shown.isEmpty());
    bool failureShown = false;
    for (const auto& m : shown) {
        QVERIFY2(!m.text.startsWith(u"保存成功!"_s), qPrintable(m.text));
        failureShown = failureShown || m.text.contains(u"无法"_s);
    }
    QVERIFY(failureShown);
}

void TestEndToEndHostileDisk::storeRefusesALinkedTextFile()
{
    e2e::Program p;
    QVERIFY(e2e::openCompleteApplication(p));
    const QString outside = p.file(u"outside/someone's.txt"_s);
    QVERIFY(testing::writeFile(outside, "someone else's file"));
    const QString folder = p.file(u"申报附件/新立(甲地铜矿普查)"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString text = folder + u"/探矿权新立申请登记书.txt"_s;
    QVERIFY(QFile::link(outside, text));
    QVERIFY(testing::writeFile(p.file(u"docs/登记书.pdf"_s), QByteArray(10, 'a')));

    linkAndStore(p, p.file(u"docs/登记书.pdf"_s));
    QCOMPARE(p.prompter.lastText(),
             u"存储目录中已有以下同名文件,不是本系统保存的附件,请移走或改名后重新保存,没有保存任何内容...\r\n"_s + text);
    QCOMPARE(p.state.AnnexFolder, folder);
    QCOMPARE(testing::readFile(outside), QByteArray("someone else's file"));
    QVERIFY(QFileInfo(text).isSymLink());
    QVERIFY(p.state.DocPath[KindNew].isEmpty() || p.state.DocPath[KindNew] != text);

    QVERIFY(QFile::remove(text));
    manage(p, QString(), 0, true);
    QVERIFY2(p.prompter.lastText().startsWith(u"保存成功!  "_s), qPrintable(p.prompter.lastText()));
    QCOMPARE(testing::readFile(outside), QByteArray("someone else's file"));
    QVERIFY(!QFileInfo(text).isSymLink());
    QVERIFY(core::fromGbk(testing::readFile(text)).startsWith(u"[勘查项目申请]\r\n"_s));
    QCOMPARE(p.state.DocPath[KindNew], text);
}

QTEST_MAIN(TestEndToEndHostileDisk)
#include "tst_endtoend_hostiledisk.moc"
