// The attachment manager's dialog: it shows the manager's grids and forwards clicks, a click on a
// material selecting it once; the title editor of a "其他材料" entry keeps a name fit for a file, and
// Esc drops the edit.
#include "AttachmentFixture.h"
#include "WindowButtons.h"
#include "attachments/AttachmentManager.h"
#include "attachments/StorageFolder.h"
#include "attachments/views/FrmFjgl.h"
#include "core/TwipScale.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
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
    void headerTextsReadWhole_data();
    void headerTextsReadWhole();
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

void TestFrmFjgl::headerTextsReadWhole_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("applicant");
    QTest::addColumn<QString>("folder");
    const QString project = QStringLiteral("某项目");
    const QString applicant = QStringLiteral("某地质队");
    const QString longProject = QStringLiteral("内蒙古自治区四子王旗白乃庙地区铜多金属矿普查").repeated(3);
    const QString longApplicant = QStringLiteral("内蒙古自治区第一地质矿产勘查开发院有限责任公司").repeated(2);
    const QString longFolder = QStringLiteral("/home/用户/勘查项目申报/内蒙古自治区四子王旗白乃庙地区铜多金属矿普查项目资料/申报附件/新立(")
                               + longProject + QStringLiteral(")");
    const QString folder = QStringLiteral("/tmp/申报附件/新立(某项目)");
    QTest::newRow("short") << project << applicant << folder;
    QTest::newRow("long project name") << longProject << applicant << folder;
    QTest::newRow("long applicant") << project << longApplicant << folder;
    QTest::newRow("long storage path") << project << applicant << longFolder;
    QTest::newRow("all long") << longProject << longApplicant << longFolder;
}

void TestFrmFjgl::headerTextsReadWhole()
{
    // The project name, the applicant and the storage path lie beside the header's other texts,
    // never under them, and show whole within their boxes: a text too long for its box shows cut
    // short with an ellipsis, and whole in the tooltip.
    QFETCH(QString, project);
    QFETCH(QString, applicant);
    QFETCH(QString, folder);
    ManagerFixture f;
    f.state.AnnexProject = project;
    f.state.AnnexApplicant = applicant;
    f.state.AnnexFolder = folder;
    f.manager.load();
    FrmFjgl dialog(f.manager);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(f.manager.project, project);
    QCOMPARE(f.manager.applicant, applicant);
    QCOMPARE(f.manager.folder, folder);

    auto* head = dialog.findChild<QGroupBox*>();
    QVERIFY(head);
    const QList<QLabel*> labels = head->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    QStringList faults;
    for (const QString& whole : {project, applicant, folder}) {
        QLabel* shows = nullptr;
        for (QLabel* l : labels)
            if (l->text() == whole || l->toolTip() == whole)
                shows = l;
        QVERIFY2(shows, qPrintable(whole));
        const QString shown = shows->text();
        const int width = shows->fontMetrics().horizontalAdvance(shown);
        if (shown.isEmpty() || width > shows->contentsRect().width())
            faults << QStringLiteral("\"%1\" is %2 pixels wide, its box %3").arg(shown).arg(width).arg(shows->contentsRect().width());
        if (shown != whole && (!shown.contains(QChar(0x2026)) || shows->toolTip() != whole))
            faults << QStringLiteral("\"%1\" shown for \"%2\", tooltip \"%3\"").arg(shown, whole, shows->toolTip());
        for (QLabel* other : labels)
            if (other != shows && !other->isHidden() && other->geometry().intersects(shows->geometry()))
                faults << QStringLiteral("\"%1\" lies under \"%2\"").arg(shown, other->text());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestFrmFjgl)
#include "tst_frmfjgl.moc"
