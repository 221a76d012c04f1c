/*
 * Drives the whole program in tests. Program seeds a temporary folder, runs the start-up and shows
 * the main window. The helpers below fill forms through their models, simulate user input on the
 * views, and snapshot forms so two states can be compared. started() must be true before the
 * windows are used, and main() and model() need the main window and the new-grant form to exist.
 * openCompleteApplication builds on fillCompleteApplication to give a form that passes the full
 * check.
 */
#include "EndToEndProgram.h"

#include "app/Startup.h"
#include "area/AreaGrid.h"
#include "area/views/AreaGridView.h"
#include "forms/FormModel.h"
#include "forms/views/FormView.h"
#include "forms/views/FormWindow.h"
#include "shell/views/TabMain.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace e2e {

Program::Program()
{
    // Every early return leaves m_started false, which started() reports. The folder must be valid
    // and all three parts seeded before the start-up runs.
    if (!m_folder.isValid())
        return;
    for (const char* part : {"DICT", "xmlmb", "help"})
        if (!m_folder.seed(QString::fromLatin1(part)))
            return;
    if (!RunStartup(state, prompter, m_folder.path(), 1))
        return;
    m_program = std::make_unique<ProgramWindow>(state, prompter);
    m_program->window().show();
    m_started = true;
}

Program::~Program()
{
    // The forms ask nothing more while the program goes away.
    for (int k = 1; k <= KindCount; ++k)
        state.DocChanged[k] = false;
    // The window is released first, then settle() carries out any deferred deletions still
    // pending.
    m_program.reset();
    settle();
}

TabMain& Program::main() { return m_program->window(); }

FormWindow* Program::newForm() { return form(KindNew); }

// The cast yields nullptr both when no form of the kind is open and when the widget is not a
// FormWindow.
FormWindow* Program::form(int kind) { return dynamic_cast<FormWindow*>(main().form(kind)); }

FormModel& Program::model() { return *newForm()->model(); }

AreaGridView* Program::gridView()
{
    FormWindow* form = newForm();
    if (!form)
        return nullptr;
    // The first control of kind Grid gives the view. The result is nullptr when no new-grant form
    // is open or the form has no grid.
    for (int slot = 0; slot < form->model()->controlCount(); ++slot)
        if (form->model()->controlDesign(slot).kind == ControlKind::Grid)
            return qobject_cast<AreaGridView*>(form->view().controlWidget(slot));
    return nullptr;
}

void Program::settle()
{
    // Posted deferred deletions are carried out first, then any events they leave behind are
    // processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QMap<QString, QString> snapshot(const FormModel& model)
{
    QMap<QString, QString> out;
    for (int slot = 0; slot < model.controlCount(); ++slot) {
        const ControlDesign& d = model.controlDesign(slot);
        // Keys read like "Kn1TxT(3)". A combo's value joins its list index and its text, as in
        // "1:…", so a change in either shows up.
        const QString key = d.array + QLatin1Char('(') + QString::number(d.index) + QLatin1Char(')');
        switch (d.kind) {
        case ControlKind::TextBox:
            out.insert(key, model.text(slot));
            break;
        case ControlKind::ComboBox:
            out.insert(key, QString::number(model.listIndex(slot)) + QLatin1Char(':') + model.text(slot));
            break;
        case ControlKind::Option:
        case ControlKind::CheckBox:
            out.insert(key, model.checked(slot) ? QStringLiteral("checked") : QStringLiteral("-"));
            break;
        default:
            break;
        }
    }
    // Grid rows are numbered from 1, and only the first two columns are kept. A first row of
    // 116.3000 and 40.1000 becomes grid(1) = "116.3000,40.1000".
    if (const AreaGrid* grid = model.grid()) {
        const auto rows = grid->dataRows();
        for (int r = 0; r < rows.size(); ++r)
            out.insert(QStringLiteral("grid(%1)").arg(r + 1), rows[r][0] + QLatin1Char(',') + rows[r][1]);
    }
    return out;
}

QStringList differences(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList out;
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString& k : keys)
        if (before.value(k, QStringLiteral("<none>")) != after.value(k, QStringLiteral("<none>")))
            out << k + QStringLiteral(": [") + before.value(k, QStringLiteral("<none>")) + QStringLiteral("] -> [")
                       + after.value(k, QStringLiteral("<none>")) + QLatin1Char(']');
    return out;
}

void fillCompleteApplication(FormWindow& form)
{
    FormModel& m = *form.model();
    struct Text {
        const char* array;
        int index;
        QString text;
    };
    // The cover by field label: the forms of the change family number their cover boxes otherwise.
    const std::pair<const char*, QString> cover[] = {
        {"项目名称", QStringLiteral("甲地铜矿普查")},
        {"申请人名称", QStringLiteral("乙地质勘查院")},
        {"勘查单位名称", QStringLiteral("丙地质队")},
        {"资格证号", QStringLiteral("11000020080123")},
        {"勘查单位地址", QStringLiteral("北京市东城区和平里1号")},
        {"填表时间", QStringLiteral("2026-12-14")},
        {"原项目名称", QStringLiteral("甲地铜矿预查")},
        {"原许可证号", QStringLiteral("T11120080102001234")},
    };
    // A label the form does not have gives a negative slot and is skipped, so one list serves
    // every form of the family.
    for (const auto& [label, text] : cover)
        if (const int slot = m.slotByLabel(QString::fromUtf8(label)); slot >= 0)
            m.setText(slot, text);

    // The combos take their second entry; the unit nature first, since it decides the economy type.
    // The mineral as the picker's tree gives it: code and name.
    FormController& controller = form.controller();
    // The first non-root node of the mineral tree whose text ends in " 铜" is chosen through the
    // picker's own dropdown, click and double-click, as a user would. Without a match, nothing is
    // picked.
    for (int node = 0; node < controller.mineralTree().size(); ++node)
        if (controller.mineralTree()[node].parent >= 0
            && controller.mineralTree()[node].text.endsWith(QStringLiteral(" 铜"))) {
            controller.mineralDropDown();
            controller.mineralNodeClicked(node);
            controller.mineralNodeDoubleClicked(node);
            break;
        }
    for (int index : {5, 1, 2, 3, 4})
        m.setListIndex(m.slot(QStringLiteral("Kn1COM"), index), 1);

    const Text fields[] = {
        {"Kn1TxT", 0, QStringLiteral("北京市东城区北部")},
        {"Kn1TxT", 1, QStringLiteral("2027-01-01")},
        {"Kn1TxT", 2, QStringLiteral("2029-12-31")},
        {"Kn1TxT", 3, QStringLiteral("10")},
        {"Kn1TxT", 4, QStringLiteral("20.5")},
        {"Kn1TxT", 5, QStringLiteral("30")},
        {"Kn1TxT", 6, QStringLiteral("20")},
        {"Kn1TxT", 8, QStringLiteral("40.5")},
        {"Kn1TxT", 12, QStringLiteral("张三")},
        {"Kn1TxT", 13, QStringLiteral("北京市东城区和平里1号")},
        {"Kn1TxT", 14, QStringLiteral("100013")},
        {"Kn1TxT", 15, QStringLiteral("010-64210000")},
        {"Kn1TxT", 16, QStringLiteral("李四")},
        {"Kn1TxT", 17, QStringLiteral("工商银行和平里支行")},
        {"Kn1TxT", 18, QStringLiteral("0200001234567890")},
        {"Kn1TxT", 19, QStringLiteral("按规定缴纳")},
        {"Kn1TxT", 20, QStringLiteral("查明矿体规模\r\n估算资源量")},
        {"Kn1TxT", 21, QStringLiteral("地质人员12名，其中高级工程师3名")},
        {"Kn1TxT", 22, QStringLiteral("12.75")},
        {"Kn1TxT", 23, QStringLiteral("150000")},
        {"Kn1TxT", 27, QStringLiteral("110101")},
        {"Kn2TxT", 0, QStringLiteral("1:1万地质草测 12平方公里\r\n槽探 800立方米")},
        {"Kn2TxT", 6, QStringLiteral("无")},
        {"Kn5TxT", 0, QStringLiteral("与已有矿业权无重叠")},
        {"Kn5TxT", 1, QStringLiteral("王五")},
        {"Kn5TxT", 2, QStringLiteral("2026-12-10")},
        {"Kn5TxT", 3, QStringLiteral("东城区国土资源分局")},
    };
    // Multi-line values use CR LF, so saving exercises the continuation lines. A form without
    // KN3TxT(0) stops after these common fields.
    for (const Text& t : fields)
        m.setText(QString::fromLatin1(t.array), t.index, t.text);

    // The change page of the change family: its history, the form's own count, the change type
    // where the form shows the list, and the reason.
    if (m.slot(QStringLiteral("KN3TxT"), 0) < 0)
        return;
    const Text change[] = {
        {"KN3TxT", 0, QStringLiteral("2008-01-02")},
        {"KN3TxT", 1, QStringLiteral("T11120080102001234")},
        {"KN3TxT", 2, QStringLiteral("T11120080102001234\r\nT11120100102005678")},
        {"KN3TxT", 3, QStringLiteral("2008-01-02至2010-01-01\r\n2010-01-02至2012-01-01")},
        {"KN3TxT", 4, QStringLiteral("首次设立\r\n延续")},
        {"KN3TxT", 5, QStringLiteral("完成1:1万地质草测12平方公里")},
        {"KN3TxT", 10, QStringLiteral("勘查工作需要")},
    };
    for (const Text& t : change)
        m.setText(QString::fromLatin1(t.array), t.index, t.text);
    // Boxes 6 to 8 get 2, 3 and 4, and only where the form enables them.
    for (int i = 6; i <= 8; ++i)
        if (m.enabled(m.slot(QStringLiteral("KN3TxT"), i)))
            m.setText(QStringLiteral("KN3TxT"), i, QString::number(i - 4));
    const int types = m.slot(QStringLiteral("KN3Com"), 0);
    // The change type is set to its first entry only where the list is visible.
    if (m.visible(types))
        m.setListIndex(types, 0);
}

bool openCompleteApplication(Program& p)
{
    if (!p.started())
        return false;
    // NEW opens the new-grant form. If no form exists afterwards, the function returns false
    // before any filling.
    p.main().Toolbar_ButtonClick(QStringLiteral("NEW"));
    if (!p.newForm())
        return false;
    fillCompleteApplication(*p.newForm());
    // These five rows replace the grid's data rows before the block counts below are filled in.
    p.model().grid()->setDataRows({{QStringLiteral("116.3000"), QStringLiteral("40.1000")},
                                   {QStringLiteral("116.3530"), QStringLiteral("40.1000")},
                                   {QStringLiteral("116.3530"), QStringLiteral("40.0445")},
                                   {QStringLiteral("116.3000"), QStringLiteral("40.0445")},
                                   {QStringLiteral("0"), QStringLiteral("0")}});
    // The area's block counts, as 区块计算 gives them: the application passes the full check.
    p.model().setText(QStringLiteral("Kn1TxT"), 24, QStringLiteral("25"));
    p.model().setText(QStringLiteral("Kn1TxT"), 25, QStringLiteral("10"));
    p.model().setText(QStringLiteral("Kn1TxT"), 26, QStringLiteral("22"));
    return true;
}

void typeArea(AreaGridView& view, const QVector<std::array<QString, 2>>& points)
{
    view.session().setCurrentCell(1, 1);
    for (const auto& point : points) {
        for (const QString& text : point) {
            // With the editor closed, the first character is keyed on the table, which opens the
            // editor with it, and the rest is typed into the editor. So "116.3000" is sent as '1',
            // then "16.3000". The first character must have a Latin-1 form.
            if (!view.editor()->isVisible()) {
                QTest::keyClick(view.table(), text.at(0).toLatin1());
                QTest::keyClicks(view.editor(), text.mid(1));
            } else {
                QTest::keyClicks(view.editor(), text);
            }
            QTest::keyClick(view.editor(), Qt::Key_Return);
        }
    }
    // An editor still open after the last Enter is closed with Escape.
    if (view.editor()->isVisible())
        QTest::keyClick(view.editor(), Qt::Key_Escape);
}

bool clickFormButton(FormWindow& form, const QString& array)
{
    // The array is looked up without an index. The result is false when no such control exists or
    // its widget is not a button.
    const int slot = form.model()->slot(array);
    auto* button = qobject_cast<QAbstractButton*>(slot >= 0 ? form.view().controlWidget(slot) : nullptr);
    if (!button)
        return false;
    button->click();
    return true;
}

}  // namespace e2e
