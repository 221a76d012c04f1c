// The attachment manager's dialog: it shows the manager's grids and forwards clicks; the title editor
// of a "其他材料" entry keeps a name fit for a file, and Esc drops the edit.
#include "AttachmentFixture.h"
#include "WindowButtons.h"
#include "attachments/AttachmentManager.h"
#include "attachments/StorageFolder.h"
#include "attachments/views/FrmFjgl.h"

#include <QHeaderView>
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

QTEST_MAIN(TestFrmFjgl)
#include "tst_frmfjgl.moc"
