// The page choice window over its logic: boxes and buttons as the choice says, 打 印 printing the
// choice as it stands and leaving the window open, 取 消, Esc and the close box closing it.
#include "forms/FormRules.h"
#include "printing/views/FrmPrintSelect.h"
#include "printing/views/PrintServiceImpl.h"
#include "shell/AppState.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QTimer>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestFrmPrintSelect : public QObject {
    Q_OBJECT
private slots:
    // In forms mode with the new grant plan, the window shows that plan's boxes, and each 打 印
    // hands the choice as it stands to the print callback. The window stays open, so printing
    // twice prints the same pages twice.
    void showsTheChoiceAndPrintsItAsItStands()
    {
        QList<PrintPageFlags> printed;
        // The second argument records the flags of each print. The third, the printer setup
        // callback, is empty here.
        FrmPrintSelect dialog(PageChoice(PageChoice::Mode::Forms, &NewTabRules().printPlan),
                              [&](const PageChoice& c) { printed.append(c.flags()); }, {});
        dialog.show();
        QCOMPARE(dialog.windowTitle(), u"打印申请表单"_s);
        QVERIFY(dialog.box(6)->isChecked() && dialog.box(6)->isEnabled());
        // Box 4 is not in the new grant plan, so it starts unticked and cannot be changed.
        QVERIFY(!dialog.box(4)->isChecked() && !dialog.box(4)->isEnabled());
        QVERIFY(!dialog.box(7)->isEnabled());
        QVERIFY(!dialog.selectButton(2)->isEnabled());

        dialog.box(6)->click();  // untick the table
        dialog.printButton()->click();
        dialog.printButton()->click();  // twice in one opening: printed twice, boxes kept
        QCOMPARE(printed.size(), 2);
        // Box 6 is off after the click, while box 3 keeps its tick from the plan.
        QVERIFY(!printed[0][6] && printed[0][3]);
        QCOMPARE(printed[0], printed[1]);
        QVERIFY(dialog.isVisible());

        // Select button 1 clears every box; button 0 ticks the enabled ones again, and disabled
        // box 4 stays unticked.
        dialog.selectButton(1)->click();
        QVERIFY(!dialog.box(0)->isChecked() && !dialog.box(11)->isChecked());
        dialog.selectButton(0)->click();
        QVERIFY(dialog.box(6)->isChecked() && !dialog.box(4)->isChecked());
    }

    void closes_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("取 消") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    // Each way of closing rejects the dialog and never calls the print callback.
    void closes()
    {
        QFETCH(int, how);
        int prints = 0;
        FrmPrintSelect dialog(PageChoice(PageChoice::Mode::Sheets, nullptr), [&](const PageChoice&) { ++prints; }, {});
        dialog.show();
        // The window must be exposed before the Esc key is sent, so that the event reaches it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (how == 0)
            dialog.cancelButton()->click();
        else if (how == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prints, 0);
    }

    // The setup button calls the third constructor argument once; no print callback is given.
    void setupButtonOpensThePrinterSetup()
    {
        int setups = 0;
        FrmPrintSelect dialog(PageChoice(PageChoice::Mode::Sheets, nullptr), {}, [&] { ++setups; });
        dialog.setupButton()->click();
        QCOMPARE(setups, 1);
    }

    void cancelledPrinterSetupChangesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }
    // The timer fires inside the modal loop that printerSetup opens. It finds the setup dialog as
    // the active modal widget and cancels it with Esc or reject(). Afterwards the printer name
    // must still be empty, and no message must have been shown.
    void cancelledPrinterSetupChangesNothing()
    {
        QFETCH(bool, escape);
        AppState state;
        testing::ScriptedPrompter prompter;
        PrintServiceImpl service(state, prompter, {});
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            shown = dialog != nullptr;
            // When no modal dialog is open, shown stays false and the QVERIFY below fails, instead
            // of the test hanging.
            if (!dialog)
                return;
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                qobject_cast<QDialog*>(dialog)->reject();
        });
        service.printerSetup();
        QVERIFY(shown);
        QCOMPARE(service.printerName(), QString());
        QVERIFY(prompter.asked.isEmpty());
    }
};

QTEST_MAIN(TestFrmPrintSelect)
#include "tst_frmprintselect.moc"
