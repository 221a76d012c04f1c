// The attachments in the assembled program: annex on a new-grant application opens the manager, three
// documents in two materials are linked and stored, the storage folder is moved, and OPEN of its
// VLMRN.xck brings the application and its documents back from there. The manager's 打印清单 shows the
// material list, whose 打 印 prints it on the canvases of the print commands. A store with nothing linked
// that removes the stored submission the application is bound to leaves the application unsaved.
#include "EndToEndProgram.h"
#include "PdfTools.h"
#include "TestFiles.h"

#include "area/AreaGrid.h"
#include "attachments/AttachmentManager.h"
#include "attachments/AttachmentPaths.h"
#include "attachments/AttachmentServiceImpl.h"
#include "attachments/views/FjList.h"
#include "core/Codec.h"
#include "forms/FormModel.h"
#include "forms/views/FormWindow.h"
#include "printing/views/PrintServiceImpl.h"
#include "printing/views/PrinterCanvases.h"
#include "shell/ToolbarModel.h"
#include "shell/views/TabMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestEndToEndAttachments : public QObject {
    Q_OBJECT

private slots:
    void storeMoveAndOpen();
    void lowerCaseStoredManifestIsRefused();
    void nothingLinkedStoreOverTheBoundSubmission_data();
    void nothingLinkedStoreOverTheBoundSubmission();
    void materialListPrintsOnThePrintCanvases();
};

void TestEndToEndAttachments::storeMoveAndOpen()
{
    e2e::Program p;
    QVERIFY(p.started());
    p.main().Toolbar_ButtonClick(u"NEW"_s);
    QVERIFY(p.newForm());
    e2e::fillCompleteApplication(*p.newForm());
    p.model().grid()->setDataRows({{u"116.3000"_s, u"40.1000"_s},
                                   {u"116.3530"_s, u"40.1000"_s},
                                   {u"116.3530"_s, u"40.0445"_s},
                                   {u"116.3000"_s, u"40.0445"_s},
                                   {u"0"_s, u"0"_s}});
    // The area's block counts, as 区块计算 gives them: the application passes the full check.
    p.model().setText(u"Kn1TxT"_s, 24, u"25"_s);
    p.model().setText(u"Kn1TxT"_s, 25, u"10"_s);
    p.model().setText(u"Kn1TxT"_s, 26, u"22"_s);

    const QString a = p.file(u"docs/登记书.pdf"_s), b = p.file(u"docs/方案.doc"_s), c = p.file(u"docs/意见.jpg"_s);
    QVERIFY(testing::writeFile(a, QByteArray(3000, 'a')));
    QVERIFY(testing::writeFile(b, QByteArray(5000, 'b')));
    QVERIFY(testing::writeFile(c, QByteArray(700, 'c')));

    int shown = 0;
    QStringList sizes;
    p.program().attachments().runManagerWindow = [&](attachments::AttachmentManager& m) {
        ++shown;
        if (shown == 1) {
            QCOMPARE(m.caption, u"申报资料管理－【新立】"_s);
            m.selectMaterial(0);
            p.prompter.fileAnswers.enqueue(a);
            m.clickEntry(0, 4);
            m.selectMaterial(4);
            p.prompter.fileAnswers.enqueue(b);
            m.clickEntry(0, 4);
            p.prompter.fileAnswers.enqueue(c);
            m.clickEntry(1, 4);
            m.save();
        } else {
            for (const auto& row : m.materials)
                sizes << row.cells[3];
        }
    };
    p.main().Toolbar_ButtonClick(u"annex"_s);
    QCOMPARE(shown, 1);
    const QString folder = p.file(u"申报附件/新立(甲地铜矿普查)"_s);
    QCOMPARE(p.state.AnnexFolder, folder);
    const QString text = folder + u"/探矿权新立申请登记书.txt"_s;
    QVERIFY2(QFileInfo(text).isFile(), qPrintable(p.prompter.lastText()));
    QVERIFY2(p.prompter.lastText().startsWith(u"保存成功!  所有附件文件大小为:1M"_s), qPrintable(p.prompter.lastText()));
    QCOMPARE(testing::readFile(folder + u"/勘查实施方案/勘查实施方案评审意见书.jpg"_s), QByteArray(700, 'c'));
    QCOMPARE(core::fromGbk(testing::readFile(folder + u"/材料清单.txt"_s)),
             u"上报材料清单：\r\n1、探矿权申请登记书.pdf\r\n2、勘查实施方案及附件.doc\r\n3、勘查实施方案评审意见书.jpg\r\n"_s);
    QCOMPARE(p.state.DocPath[KindNew], text);
    QVERIFY(p.main().toolbar().isOff(u"SAVE"_s));

    // Closed, the working manifest goes; the folder is moved; OPEN of its stored manifest.
    const auto subs = p.main().mdiArea()->subWindowList();
    QVERIFY(!subs.isEmpty() && subs.first()->close());
    e2e::Program::settle();
    const QString working = attachments::WorkingManifestPath(p.state, KindNew);
    QVERIFY(!QFileInfo::exists(working));
    const QString moved = p.file(u"光盘/新立(甲地铜矿普查)"_s);
    QVERIFY(QDir().mkpath(p.file(u"光盘"_s)));
    QVERIFY(QDir().rename(folder, moved));

    p.prompter.asked.clear();
    p.prompter.fileAnswers.enqueue(moved + u"/VLMRN.xck"_s);
    p.prompter.answers.enqueue(core::MsgAnswer::Yes);
    p.main().Toolbar_ButtonClick(u"OPEN"_s);
    QVERIFY(p.newForm());
    QCOMPARE(p.model().text(u"KnData"_s, 0), u"甲地铜矿普查"_s);
    QCOMPARE(p.state.DocPath[KindNew], moved + u"/探矿权新立申请登记书.txt"_s);
    QCOMPARE(p.prompter.asked.size(), 1);  // only the kind's confirmation: every document is found
    QCOMPARE(p.state.AnnexSourceFolder[KindNew], moved);
    QVERIFY(QFileInfo(working).isFile());

    // The manager shows the stored documents with their sizes.
    p.main().Toolbar_ButtonClick(u"annex"_s);
    QCOMPARE(shown, 2);
    QCOMPARE(sizes.value(0), u"3"_s);
    QCOMPARE(sizes.value(4), u"6"_s);
}

void TestEndToEndAttachments::lowerCaseStoredManifestIsRefused()
{
    e2e::Program p;
    QVERIFY(p.started());
    const QString path = p.file(u"store/vlmrn.xck"_s);
    QVERIFY(testing::writeFile(path, "<?xml version=\"1.0\"?><offer a=\"1\" b=\"x\"/>"));
    p.prompter.fileAnswers.enqueue(path);
    p.main().Toolbar_ButtonClick(u"OPEN"_s);
    QCOMPARE(p.prompter.lastText(), u"该文件非系统认定报盘文件..."_s);
    QVERIFY(!p.newForm());
}

void TestEndToEndAttachments::nothingLinkedStoreOverTheBoundSubmission_data()
{
    QTest::addColumn<bool>("boundThere");  // the application is bound to the stored text file (else elsewhere)
    QTest::addColumn<QString>("action");   // "close form", or "EXIT" (退出)
    QTest::addColumn<QString>("answer");   // to the save question: "Yes" (the save dialog then cancelled),
                                           // "No", "Cancel", "closed" (Esc or its close box)
    for (const QString& action : {u"close form"_s, u"EXIT"_s}) {
        for (const QString& answer : {u"Yes"_s, u"No"_s, u"Cancel"_s, u"closed"_s})
            QTest::addRow("bound to the stored text file, %s, %s", qPrintable(action), qPrintable(answer))
                    << true << action << answer;
        QTest::addRow("bound to a file elsewhere, %s", qPrintable(action)) << false << action << QString();
    }
}

void TestEndToEndAttachments::nothingLinkedStoreOverTheBoundSubmission()
{
    // The application is stored with a document, which is then unlinked (清除附件) and 保 存 stores
    // nothing linked: the stored submission goes, the text file the application is bound to with it.
    // The application then counts as changed, as after an edit: closing the form or the program asks
    // to save it, and each answer does what it does for an edited form. Bound to a file elsewhere, it
    // stays as it was.
    QFETCH(bool, boundThere);
    QFETCH(QString, action);
    QFETCH(QString, answer);
    e2e::Program p;
    QVERIFY(e2e::openCompleteApplication(p));
    const QString document = p.file(u"docs/登记书.pdf"_s);
    QVERIFY(testing::writeFile(document, QByteArray(3000, 'a')));
    bool unlink = false;
    p.program().attachments().runManagerWindow = [&](attachments::AttachmentManager& m) {
        m.selectMaterial(0);
        if (unlink) {
            m.clickEntry(0, 1);
            m.clearLink();
        } else {
            p.prompter.fileAnswers.enqueue(document);
            m.clickEntry(0, 4);
        }
        m.save();
    };
    p.main().Toolbar_ButtonClick(u"annex"_s);
    const QString folder = p.state.AnnexFolder;
    const QString text = folder + u"/探矿权新立申请登记书.txt"_s;
    QCOMPARE(p.state.DocPath[KindNew], text);
    QVERIFY(!p.state.DocChanged[KindNew]);
    const QString elsewhere = p.file(u"别处/申请.txt"_s);
    if (!boundThere) {
        QVERIFY(QDir().mkpath(p.file(u"别处"_s)) && QFile::copy(text, elsewhere));
        p.state.DocPath[KindNew] = elsewhere;
    }

    unlink = true;
    p.prompter.asked.clear();
    p.main().Toolbar_ButtonClick(u"annex"_s);
    QCOMPARE(p.prompter.asked.size(), 2);  // 是否清除附件？, then the store's message
    QCOMPARE(p.prompter.lastText(),
             u"因尚未链接任何申报材料附件文件,已删除存储目录【"_s + folder + u"】中原先保存的申报资料..."_s);
    QVERIFY(!QFileInfo::exists(text));
    QCOMPARE(p.state.DocPath[KindNew], boundThere ? text : elsewhere);
    QCOMPARE(p.state.DocChanged[KindNew], boundThere);
    QCOMPARE(p.main().toolbar().isOff(u"SAVE"_s), !boundThere);
    for (const char* key : {"SAVETXT", "SAVEXML"}) {
        const auto* entry = p.main().findChild<QAction*>(QString::fromLatin1(key));
        QVERIFY(entry);
        QCOMPARE(entry->isEnabled(), boundThere);
    }

    p.prompter.asked.clear();
    p.prompter.fileRequests.clear();
    if (answer == u"closed"_s)
        p.prompter.answers.enqueue(testing::ScriptedPrompter::Escape);
    else if (!answer.isEmpty())
        p.prompter.answers.enqueue(answer == u"Yes"_s ? core::MsgAnswer::Yes
                                   : answer == u"No"_s ? core::MsgAnswer::No
                                                       : core::MsgAnswer::Cancel);
    const bool closes = !boundThere || answer == u"No"_s;
    if (action == u"close form"_s)
        QCOMPARE(p.main().mdiArea()->subWindowList().first()->close(), closes);
    else
        p.main().Toolbar_ButtonClick(action);
    e2e::Program::settle();

    if (boundThere) {
        QCOMPARE(p.prompter.asked.size(), 1);
        QCOMPARE(p.prompter.asked.first().text, u"[探矿权新立申请]已经发生改变,保存吗?"_s);
    } else {
        QCOMPARE(p.prompter.asked.size(), 0);
    }
    QVERIFY(p.prompter.answers.isEmpty());
    QCOMPARE(p.prompter.fileRequests.size(), answer == u"Yes"_s ? 1 : 0);  // the save dialog, cancelled
    QCOMPARE(p.newForm() == nullptr, closes);
    if (!closes) {
        QVERIFY(p.main().isVisible());
        QVERIFY(p.state.DocChanged[KindNew]);
        QVERIFY(!p.main().toolbar().isOff(u"SAVE"_s));
        QCOMPARE(p.model().text(u"KnData"_s, 0), u"甲地铜矿普查"_s);
    }
}

void TestEndToEndAttachments::materialListPrintsOnThePrintCanvases()
{
    e2e::Program p;
    QVERIFY(p.started());
    p.state.PrinterCount = 1;
    p.main().Toolbar_ButtonClick(u"NEW"_s);
    QVERIFY(p.newForm());
    e2e::fillCompleteApplication(*p.newForm());
    const QString doc = p.file(u"docs/扫描件.pdf"_s);
    QVERIFY(testing::writeFile(doc, QByteArray(100, 'd')));
    const QString pdfFile = p.file(u"list-%1.pdf"_s);
    p.program().print().setCanvasFactory(PdfCanvases(pdfFile));

    // 30 documents in 其他材料, then 打印清单; on the list window 打 印, then 退 出.
    bool listShown = false;
    p.program().attachments().runManagerWindow = [&](attachments::AttachmentManager& m) {
        int other = -1;
        for (int i = 0; i < m.materials.size(); ++i)
            if (m.materials[i].cells[1] == u"其他材料"_s)
                other = i;
        QVERIFY(other >= 0);
        m.selectMaterial(other);
        for (int n = 1; n <= 30; ++n) {
            m.addEntry();
            p.prompter.fileAnswers.enqueue(doc);
            m.clickEntry(n - 1, 4);
        }
        QTimer::singleShot(0, [&listShown] {
            auto* list = qobject_cast<attachments::FjList*>(QApplication::activeModalWidget());
            if (!list)
                return;
            listShown = true;
            for (QPushButton* b : list->findChildren<QPushButton*>())
                if (b->text() == u"打 印"_s)
                    b->click();
            for (QPushButton* b : list->findChildren<QPushButton*>())
                if (b->text() == u"退 出"_s)
                    b->click();
        });
        p.prompter.asked.clear();
        m.printList();
    };
    p.main().Toolbar_ButtonClick(u"annex"_s);
    QVERIFY(listShown);
    QVERIFY2(p.prompter.asked.isEmpty(), qPrintable(p.prompter.lastText()));
    const QString printed = pdfFile.arg(1);
    QCOMPARE(pdf::pageSizes(printed).size(), 2);
    const QString text = QString::fromUtf8(testing::runTool(u"pdftotext"_s, {u"-layout"_s, printed, u"-"_s}));
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 2);
    QVERIFY(pages[0].contains(u"甲地铜矿普查"_s) && pages[1].contains(u"甲地铜矿普查"_s));
    QVERIFY(pages[0].contains(u"其他新增材料28"_s) && !pages[0].contains(u"其他新增材料29"_s));
    QVERIFY(pages[1].contains(u"其他新增材料29"_s) && pages[1].contains(u"其他新增材料30"_s));
    QCOMPARE(p.state.PrintScaleX, 1.2f);
    QCOMPARE(p.state.PrintScaleY, 1.5f);
}

QTEST_MAIN(TestEndToEndAttachments)
#include "tst_endtoend_attachments.moc"
