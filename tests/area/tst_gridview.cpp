// The grid widget: real key and mouse events reach the editing rules, the editor sits over its
// cell, the clipboard and the edit menu work, scrolling drops an open edit.
#include "AreaTestSupport.h"
#include "ScriptedPrompter.h"

#include "area/AreaGrid.h"
#include "area/views/AreaGridView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace areatest;

namespace {

struct Page {
    // The grid and what the view refers to outlive the window, which takes the view down with it.
    AreaGrid grid;
    AppState state;
    testing::ScriptedPrompter prompter;
    QWidget window;
    AreaGridView* view;
    QPushButton* other;
    int marks = 0;
    Page()
    {
        auto* layout = new QVBoxLayout(&window);
        view = new AreaGridView(&grid, state, prompter, &window);
        other = new QPushButton(QStringLiteral("other"), &window);
        layout->addWidget(view);
        layout->addWidget(other);
        view->markKindChanged = [this] { ++marks; };
        window.resize(420, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->table()->setFocus();
    }
    QTableView* table() const { return view->table(); }
    QLineEdit* editor() const { return view->editor(); }
    QRect cellRect(int row, int col) const
    {
        const QRect r = table()->visualRect(table()->model()->index(row - 1, col - 1));
        return QRect(table()->viewport()->mapTo(view, r.topLeft()), r.size());
    }
};

}  // namespace

class TestGridView : public QObject {
    Q_OBJECT
private slots:
    void typingAndEnter();
    void escapeAndTab();
    void clickCommitsToTheEditedCell();
    void clipboardCopyAndPaste();
    void menuCommand();
    void rowHeaderDelete();
    void scrollingDropsTheEdit();
    void importAndCalculate();
};

void TestGridView::typingAndEnter()
{
    Page p;
    QTest::keyClick(p.table(), '1');
    QVERIFY(p.editor()->isVisible());
    QVERIFY(p.editor()->hasFocus());
    QCOMPARE(p.editor()->text(), QStringLiteral("1"));
    QTest::keyClicks(p.editor(), QStringLiteral("16.3"));
    QTest::keyClick(p.editor(), Qt::Key_Return);
    QCOMPARE(p.grid.cell(1, 1), QStringLiteral("116.3000"));
    QCOMPARE(p.table()->model()->rowCount(), 2);
    QCOMPARE(p.table()->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    QCOMPARE(p.marks, 1);
    // The editor reopened over row 1, column 2 (50 twips below the cell's top).
    QVERIFY(p.editor()->isVisible());
    QVERIFY(p.editor()->hasFocus());
    const QRect cell = p.cellRect(1, 2);
    QCOMPARE(p.editor()->geometry().left(), cell.left());
    QCOMPARE(p.editor()->geometry().width(), cell.width());
    QCOMPARE(p.editor()->geometry().top(), cell.top() + p.view->twips(50));
    QCOMPARE(p.editor()->text(), QString());
    QCOMPARE(p.editor()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Text from an input method opens the editor with it.
    QTest::keyClick(p.editor(), Qt::Key_Escape);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("一二"));
    QApplication::sendEvent(p.table(), &composed);
    QVERIFY(p.editor()->isVisible());
    QCOMPARE(p.editor()->text(), QStringLiteral("一二"));
    QTest::keyClick(p.editor(), Qt::Key_Escape);
    QCOMPARE(p.grid.cell(1, 2), QString());
    // Enter on the grid opens the editor on the cell's own text.
    QTest::keyClick(p.editor(), Qt::Key_Escape);
    p.view->session().setCurrentCell(1, 1);
    QTest::keyClick(p.table(), Qt::Key_Return);
    QCOMPARE(p.editor()->text(), QStringLiteral("116.3000"));
}

void TestGridView::escapeAndTab()
{
    Page p;
    p.grid.setDataRows(rows("116.3000/40.1000 116.3000/40.2000"));
    p.view->session().setCurrentCell(2, 2);
    QTest::mouseDClick(p.table()->viewport(), Qt::LeftButton, {}, p.table()->visualRect(p.table()->model()->index(1, 1)).center());
    QVERIFY(p.editor()->isVisible());
    QCOMPARE(p.editor()->text(), QStringLiteral("40.2000"));
    QTest::keyClick(p.editor(), Qt::Key_Tab);  // Tab commits and moves on; the staircase fills row 3
    QCOMPARE(p.grid.cell(3, 2), QStringLiteral("40.2000"));
    QVERIFY(p.editor()->hasFocus());
    QCOMPARE(p.view->session().row(), 3);
    QCOMPARE(p.view->session().col(), 1);
    QTest::keyClicks(p.editor(), QStringLiteral("117"));
    QTest::keyClick(p.editor(), Qt::Key_Escape);
    QVERIFY(!p.editor()->isVisible());
    QCOMPARE(p.grid.cell(3, 1), QString());
    QVERIFY(p.table()->hasFocus());
}

void TestGridView::clickCommitsToTheEditedCell()
{
    Page p;
    p.grid.setDataRows(rows("116.3000/40.1000 116.4000/40.1000"));
    p.view->session().setCurrentCell(1, 1);
    QTest::keyClick(p.table(), '9');
    QTest::keyClicks(p.editor(), QStringLiteral("0"));
    // Focus elsewhere leaves the edit open; clicking a cell of the grid commits it.
    p.other->setFocus(Qt::TabFocusReason);
    QVERIFY(p.editor()->isVisible());
    QTest::mouseClick(p.table()->viewport(), Qt::LeftButton, {}, p.table()->visualRect(p.table()->model()->index(1, 1)).center());
    QCOMPARE(p.grid.cell(1, 1), QStringLiteral("90.0000"));
    QVERIFY(!p.editor()->isVisible());
    QCOMPARE(p.view->session().row(), 2);
    QCOMPARE(p.view->session().col(), 2);
}

void TestGridView::clipboardCopyAndPaste()
{
    Page p;
    p.grid.setDataRows(rows("116.3000/40.1000 116.3000/40.2000"));
    p.view->session().setCurrentCell(1, 1);
    p.view->session().setSelectionEnd(2, 2);
    QTest::keyClick(p.table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("116.3000,40.1000\r\n116.3000,40.2000\r\n"));
    QGuiApplication::clipboard()->setText(QStringLiteral("1,116.5,40.5\r\n2,116.6,40.6\r\n"));
    p.view->session().setCurrentCell(3, 1);
    QTest::keyClick(p.table(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(p.grid.dataRows(), rows("116.3000/40.1000 116.3000/40.2000 116.5/40.5 116.6/40.6"));
    QCOMPARE(p.table()->model()->rowCount(), 5);
    QCOMPARE(p.table()->currentIndex().row(), 2);
}

void TestGridView::menuCommand()
{
    Page p;
    p.grid.setDataRows(rows("1/1 2/2"));
    p.other->setFocus(Qt::TabFocusReason);
    p.state.GridEditCommand = 1;  // 追加
    p.view->runPendingEditCommand();
    QCOMPARE(p.state.GridEditCommand, 0);
    QVERIFY(p.editor()->isVisible());
    QCOMPARE(p.view->session().row(), 3);
    // Giving the widget the focus from elsewhere runs a pending command as well.
    QTest::keyClick(p.editor(), Qt::Key_Escape);
    p.other->setFocus(Qt::TabFocusReason);
    p.view->session().setCurrentCell(1, 1);
    p.state.GridEditCommand = 2;  // 插入
    p.view->setFocus(Qt::OtherFocusReason);
    QCOMPARE(p.state.GridEditCommand, 0);
    QCOMPARE(p.grid.dataRows(), rows("/ 1/1 2/2"));
    // A command while the table already has the focus runs too.
    QTest::keyClick(p.editor(), Qt::Key_Escape);
    QVERIFY(p.table()->hasFocus());
    p.view->session().setCurrentCell(2, 1);
    p.view->session().setSelectionEnd(2, 2);
    p.state.GridEditCommand = 5;  // 复制
    p.view->runPendingEditCommand();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,1\r\n"));
    QCOMPARE(p.state.GridEditCommand, 0);
    // The right button clears a pending command and asks for the popup menu.
    QPoint popupAt;
    p.view->popupEditMenu = [&popupAt](const QPoint& at) { popupAt = at; };
    p.state.GridEditCommand = 2;
    QTest::mouseClick(p.table()->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    QCOMPARE(p.state.GridEditCommand, 0);
    QVERIFY(!popupAt.isNull());
}

void TestGridView::rowHeaderDelete()
{
    Page p;
    p.grid.setDataRows(rows("1/1 2/2 3/3"));
    // Clicking a row's number selects the whole row; Delete asks, then removes it.
    const int y = p.table()->verticalHeader()->sectionViewportPosition(1) + 5;
    QTest::mouseClick(p.table()->verticalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, y));
    QCOMPARE(qAbs(p.view->session().col() - p.view->session().colSel()), 1);
    QTest::keyClick(p.table(), Qt::Key_Delete);
    QCOMPARE(p.prompter.lastText(), QStringLiteral("确认删除当前记录行的数据！"));
    QCOMPARE(p.grid.dataRows(), rows("1/1 3/3"));
    QCOMPARE(p.table()->model()->rowCount(), 3);
}

void TestGridView::scrollingDropsTheEdit()
{
    Page p;
    Rows many;
    for (int i = 0; i < 60; ++i)
        many.append({QString::number(116 + i * 0.01, 'f', 4), QStringLiteral("40.0000")});
    p.grid.setDataRows(many);
    p.view->session().setCurrentCell(1, 1);
    QTest::keyClick(p.table(), '5');
    QVERIFY(p.editor()->isVisible());
    p.table()->verticalScrollBar()->setValue(p.table()->verticalScrollBar()->maximum());
    QVERIFY(!p.editor()->isVisible());
    QCOMPARE(p.grid.cell(1, 1), QStringLiteral("116.0000"));
    // Opening the editor on a row out of view scrolls to it and keeps the editor open.
    p.table()->verticalScrollBar()->setValue(0);
    p.view->session().setCurrentCell(60, 2);
    p.view->session().dblClick();
    QVERIFY(p.editor()->isVisible());
}

void TestGridView::importAndCalculate()
{
    Page p;
    bool imported = false;
    p.view->areaImported = [&imported] { imported = true; };
    p.prompter.fileAnswers.enqueue(QStringLiteral(VELMORA_TEST_DATA "/example.txt"));
    QVERIFY(p.view->readCoordinates());
    QVERIFY(imported);
    QCOMPARE(p.grid.nValidRows(), 5);
    QCOMPARE(p.marks, 1);
    BlockCounts written;
    const auto counts = p.view->calculateBlocks([&written](const BlockCounts& c) { written = c; });
    QVERIFY(counts);
    // 15' by 15' on whole minutes.
    QCOMPARE(written.Basic, 225);
    QCOMPARE(p.state.LastBlockCounts.Basic, 225);
    QCOMPARE(p.prompter.lastText(), QStringLiteral("完成区块计算。计算结果见申请表第一页..."));
}

QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
