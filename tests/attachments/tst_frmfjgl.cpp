// The attachment manager's dialog: it shows the manager's grids and forwards clicks, a click on a
// material selecting it once; the title editor of a "其他材料" entry keeps a name fit for a file, and
// Esc drops the edit.
#include "AttachmentFixture.h"
#include "WindowButtons.h"
#include "attachments/AttachmentManager.h"
#include "attachments/StorageFolder.h"
#include "attachments/views/FrmFjgl.h"
#include "core/TwipScale.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace testing;
using namespace attachments;

namespace {

QLineEdit* openEditor(QTableWidget* grid)
{
    return grid->viewport()->findChild<QLineEdit*>();
}

}  // namespace

class TestFrmFjgl : public QObject {
    Q_OBJECT

private slots:
    void showsTheManager();
    void titleEditor();
    void materialClickSelectsOnce();
    void lastColumnBesideScrollBar_data();
    void lastColumnBesideScrollBar();
};

void TestFrmFjgl::showsTheManager()
{
    ManagerFixture f;
    f.manager.load();
    FrmFjgl dialog(f.manager);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("申报资料管理－【新立】"));
    QTableWidget* materials = dialog.materialGrid();
    QCOMPARE(materials->rowCount(), 16);
    QCOMPARE(materials->item(0, 0)->text(), QStringLiteral("1*"));
    QVERIFY(materials->isColumnHidden(4));
    QCOMPARE(materials->horizontalHeaderItem(2)->text(), QStringLiteral("报件数"));
    QTableWidget* entries = dialog.entryGrid();
    QCOMPARE(entries->rowCount(), 1);
    QVERIFY(entries->isColumnHidden(1) && entries->isColumnHidden(6));
    QCOMPARE(entries->item(0, 4)->text(), QStringLiteral(">>>"));
    QVERIFY(!button(dialog, QStringLiteral("增加文件"))->isEnabled());
    // Every control can be seen and reached: none lies outside the window.
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(dialog.rect().contains(child->geometry()), qPrintable(child->metaObject()->className()));

    // Moving to another material shows its entries; 其他材料 enables adding.
    materials->setCurrentCell(15, 1);
    QCOMPARE(f.manager.materialRow, 15);
    QCOMPARE(entries->rowCount(), 0);
    QVERIFY(button(dialog, QStringLiteral("增加文件"))->isEnabled());
    button(dialog, QStringLiteral("增加文件"))->click();
    QCOMPARE(entries->rowCount(), 1);
    QCOMPARE(entries->item(0, 2)->text(), QStringLiteral("其他新增材料1"));
}

void TestFrmFjgl::titleEditor()
{
    ManagerFixture f;
    f.manager.load();
    FrmFjgl dialog(f.manager);
    dialog.show();
    dialog.materialGrid()->setCurrentCell(15, 1);
    button(dialog, QStringLiteral("增加文件"))->click();
    QTableWidget* entries = dialog.entryGrid();

    dialog.editTitle(0);
    QLineEdit* editor = openEditor(entries);
    QVERIFY(editor);
    editor->setText(QStringLiteral("图纸/说明?"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(entries->item(0, 2)->text(), QStringLiteral("图纸╱说明-"));
    QCOMPARE(f.manager.entries.first().cells[1], QStringLiteral("图纸╱说明-"));

    dialog.editTitle(0);
    editor = openEditor(entries);
    QVERIFY(editor);
    editor->setText(QStringLiteral("不要"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::qWait(10);
    QCOMPARE(f.manager.editRow, -1);
    QCOMPARE(entries->item(0, 2)->text(), QStringLiteral("图纸╱说明-"));

    // Other materials' titles are not edited.
    dialog.materialGrid()->setCurrentCell(0, 1);
    dialog.editTitle(0);
    QVERIFY(!openEditor(dialog.entryGrid()));
}

void TestFrmFjgl::materialClickSelectsOnce()
{
    // A click on another material makes it current (press) and is a click (release): it must select
    // the material once, and a selection loads the manifest once. A manifest that no longer loads
    // makes each load say so.
    ManagerFixture f;
    f.manager.load();
    FrmFjgl dialog(f.manager);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* materials = dialog.materialGrid();
    QVERIFY(writeFile(f.working(), "not a manifest"));
    const auto click = [materials](int row) {
        const QRect cell = materials->visualRect(materials->model()->index(row, 1));
        QTest::mouseClick(materials->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The loads since the last call; -1 when something else was said.
    const auto loads = [&f] {
        const QList<AskedMessage> asked = std::exchange(f.prompter.asked, {});
        for (const AskedMessage& m : asked)
            if (m.text != QStringLiteral("XML文件不存在"))
                return qsizetype(-1);
        return asked.size();
    };
    QVERIFY(f.prompter.asked.isEmpty());
    click(3);
    QCOMPARE(f.manager.materialRow, 3);
    QCOMPARE(loads(), 1);
    // A click on the current material selects it anew, once.
    click(3);
    QCOMPARE(loads(), 1);
    // So does moving with the keys, and a click that follows on the row moved to.
    QTest::keyClick(materials, Qt::Key_Down);
    QCOMPARE(f.manager.materialRow, 4);
    QCOMPARE(loads(), 1);
    click(4);
    QCOMPARE(loads(), 1);
}

void TestFrmFjgl::lastColumnBesideScrollBar_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("no scroll bar") << 3;
    QTest::newRow("with a scroll bar") << 30;
}

void TestFrmFjgl::lastColumnBesideScrollBar()
{
    // The 文件(KB) column of both grids lies whole inside the grid, beside a vertical scroll bar too.
    QFETCH(int, entries);
    ManagerFixture f;
    f.manager.load();
    f.manager.selectMaterial(15);
    for (int n = 0; n < entries; ++n)
        f.manager.addEntry();
    FrmFjgl dialog(f.manager);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (auto [grid, column] : {std::pair{dialog.entryGrid(), 5}, std::pair{dialog.materialGrid(), 3}}) {
        QCOMPARE(grid->horizontalScrollBar()->isVisible(), false);
        const int right = grid->columnViewportPosition(column) + grid->columnWidth(column);
        QVERIFY2(right <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(right).arg(grid->viewport()->width())));
        QVERIFY(grid->columnWidth(column) >= TwipScale::of(&dialog).px(900) - 1);
    }
    QCOMPARE(dialog.entryGrid()->verticalScrollBar()->isVisible(), entries > 10);
    // Without a scroll bar the path column keeps its designed width.
    if (entries <= 10)
        QVERIFY(qAbs(dialog.entryGrid()->columnWidth(3) - TwipScale::of(&dialog).px(2250)) <= 3);
}

QTEST_MAIN(TestFrmFjgl)
#include "tst_frmfjgl.moc"
