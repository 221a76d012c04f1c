// The material list window: its caption, its page of 28 rows with further pages for a longer list
// (the page number shown once), its 打 印 that prints every page through the list printer, and every
// control inside the window.
#include "AttachmentFixture.h"
#include "DrawnText.h"
#include "WindowButtons.h"
#include "attachments/MaterialList.h"
#include "attachments/MaterialListPrinter.h"
#include "attachments/views/FjList.h"
#include "printing/RecordingCanvas.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace testing;
using namespace attachments;

class TestFjList : public QObject {
    Q_OBJECT

private slots:
    void showsAndPrintsEveryPage()
    {
        AttachmentFixture f;
        f.state.PrinterCount = 1;
        f.state.PrintScaleX = 1.2f;
        f.state.PrintScaleY = 1.5f;
        f.manifest.EnsureManifest();
        for (int n = 1; n <= 30; ++n) {
            f.manifest.addWjlb(QStringLiteral("XL16"), QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
            f.manifest.saveWjlbUrl(QStringLiteral("XL16"), QString::number(n), QStringLiteral("/d.pdf"));
        }
        f.manifest.UpdateLinkedCount(QStringLiteral("XL16"));
        MaterialList list(f.state, f.prompter, f.manifest);
        list.load();
        auto canvas = std::make_shared<RecordingCanvas>();
        MaterialListPrinter printer(f.state, f.prompter, [canvas] { return canvas; });

        FjList window(list, &printer);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("申请材料清单"));
        auto* where = window.findChild<QLabel*>(QStringLiteral("pageLabel"));
        QVERIFY(where);
        QCOMPARE(where->text(), QStringLiteral("第1页/共2页"));
        QCOMPARE(drawnTexts(window).count(QStringLiteral("第1页/共2页")), 1);  // on screen once, beside the buttons
        button(window, QStringLiteral("下一页"))->click();
        QCOMPARE(window.page(), 1);
        QCOMPARE(where->text(), QStringLiteral("第2页/共2页"));
        QCOMPARE(drawnTexts(window).count(QStringLiteral("第2页/共2页")), 1);

        // Every control can be seen and reached: none lies outside the window.
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(window.rect().contains(child->geometry()), qPrintable(child->metaObject()->className()));

        button(window, QStringLiteral("打 印"))->click();
        QVERIFY2(f.prompter.asked.isEmpty(), qPrintable(f.prompter.lastText()));
        QCOMPARE(canvas->documents, 1);
        QCOMPARE(canvas->pages, 2);
        QVERIFY(canvas->textsOfPage(1).contains(QStringLiteral("其他新增材料30")));
        QVERIFY(window.isVisible());  // the window stays open
        button(window, QStringLiteral("退 出"))->click();
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestFjList)
#include "tst_fjlist.moc"
