// Printing from the assembled program: PRINT → 申请表单 opens the page choice over the open
// new-grant form, 打 印 prints its pages into a PDF file, and afterwards TAB, WIN and PRO stay off
// until the form is activated again, when a second print works as the first.
#include "EndToEndProgram.h"
#include "PdfTools.h"
#include "TestFiles.h"

#include "area/AreaGrid.h"
#include "forms/FormModel.h"
#include "forms/views/FormWindow.h"
#include "printing/views/FrmPrintSelect.h"
#include "printing/views/PrintServiceImpl.h"
#include "printing/views/PrinterCanvases.h"
#include "shell/ToolbarModel.h"
#include "shell/views/TabMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

int pdfPageCount(const QString& file) { return int(pdf::pageSizes(file).size()); }

// Presses 打 印 (and then 取 消) on the page choice as soon as it is shown.
void printOnceShown(bool& shown)
{
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<FrmPrintSelect*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        dialog->printButton()->click();
        dialog->cancelButton()->click();
    });
}


}  // namespace

class TestEndToEndPrint : public QObject {
    Q_OBJECT
private slots:
    void printsTheOpenFormAndLocksTheToolbarUntilReactivated()
    {
        e2e::Program p;
        QVERIFY(p.started());
        p.main().Toolbar_ButtonClick(u"NEW"_s);
        QVERIFY(p.newForm());
        e2e::fillCompleteApplication(*p.newForm());
        p.model().grid()->setDataRows({{u"116.3000"_s, u"40.1000"_s},
                                       {u"116.3500"_s, u"40.1000"_s},
                                       {u"116.3500"_s, u"40.0500"_s},
                                       {u"0"_s, u"0"_s}});
        p.program().print().setCanvasFactory(PdfCanvases(p.file(u"print-%1.pdf"_s)));
        ToolbarModel& toolbar = p.main().toolbar();
        QVERIFY(toolbar.isMenuEntryEnabled(u"TAB"_s));

        bool shown = false;
        printOnceShown(shown);
        p.main().ButtonMenuClick(u"TAB"_s);
        QVERIFY(shown);
        QCOMPARE(p.prompter.lastText(), u"输出完毕!"_s);
        QCOMPARE(pdfPageCount(p.file(u"print-1.pdf"_s)), 6);
        QVERIFY(!p.state.PrintingSketch);
        QVERIFY(!toolbar.isMenuEntryEnabled(u"TAB"_s));
        QVERIFY(toolbar.isOff(u"WIN"_s));
        QVERIFY(toolbar.isOff(u"PRO"_s));

        p.newForm()->Activate();
        QVERIFY(toolbar.isMenuEntryEnabled(u"TAB"_s));
        QVERIFY(!toolbar.isOff(u"WIN"_s));
        shown = false;
        printOnceShown(shown);
        p.main().ButtonMenuClick(u"TAB"_s);
        QVERIFY(shown);
        QCOMPARE(pdfPageCount(p.file(u"print-2.pdf"_s)), 6);
    }

    void blockSheetsPrintWithoutAForm()
    {
        e2e::Program p;
        QVERIFY(p.started());
        p.program().print().setCanvasFactory(PdfCanvases(p.file(u"sheet-%1.pdf"_s)));
        bool shown = false;
        printOnceShown(shown);
        p.main().ButtonMenuClick(u"AREA"_s);
        QVERIFY(shown);
        QCOMPARE(p.prompter.lastText(), u"输出完毕!"_s);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(pdfPageCount(p.file(u"sheet-%1.pdf"_s.arg(n))), 1);
    }

    void noPrinterRefusesBeforeTheChoice()
    {
        e2e::Program p;
        QVERIFY(p.started());
        p.state.PrinterCount = 0;
        p.main().ButtonMenuClick(u"AREA"_s);
        QCOMPARE(p.prompter.lastText(), u"没有安装任何打印机，无法执行打印操作..."_s);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestEndToEndPrint)
#include "tst_endtoend_print.moc"
