/*
 * Runs the pre-save check of one application form and stops at the first fault with one message
 * box. For kinds 1 to 5, an attached area grid is checked first through gridPasses. The kind's
 * FieldTest list from testsOf then names, per control array, which element indexes to test.
 * Elements are found through ArraySlot, so case variants such as KN3TxT still resolve, and an
 * index the form lacks is skipped.
 */
#include "submission/InputCheck.h"

#include "area/AreaGrid.h"
#include "core/NumericTest.h"
#include "core/Prompter.h"
#include "forms/FormModel.h"
#include "shell/AppState.h"
#include "submission/AreaGridRules.h"
#include "submission/FieldValueRules.h"
#include "submission/FormArrays.h"

#include <QVector>

namespace {

// Only RequiredDate refuses an empty text. A filled RequiredDate is tested as a date, and empty
// Date or Number fields pass.
enum class Test { RequiredDate, Date, Number };

struct FieldTest {
    const char16_t* array;
    QVector<int> indexes;
    Test test;
};

// The lists are built once, on the first call, and returned by reference. Kinds 2, 3 and 4 share
// one list, and any other kind gets an empty list, so CheckFormInput then tests no fields.
const QVector<FieldTest>& testsOf(int kind)
{
    static const QVector<FieldTest> newTab = {
        {u"KnData", {4}, Test::RequiredDate},
        {u"Kn1TxT", {1, 2}, Test::Date},
        {u"Kn1TxT", {3, 4, 5, 6, 7, 8, 9, 10, 11}, Test::Number},
        {u"Kn1TxT", {14}, Test::Number},
        {u"Kn1TxT", {22}, Test::Number},
        {u"Kn1TxT", {27}, Test::Number},
        {u"Kn5TxT", {2}, Test::Date},
    };
    // Unlike newTab, element 4 of KnData is only an optional date here.
    static const QVector<FieldTest> change = {
        {u"KnData", {4}, Test::Date},
        {u"Kn1TxT", {1, 2}, Test::Date},
        {u"Kn1TxT", {3, 4, 5, 6, 7, 8, 9, 10, 11}, Test::Number},
        {u"Kn1TxT", {14, 22, 27}, Test::Number},
        {u"KN3TxT", {0}, Test::Date},
        {u"KN3TxT", {6, 7, 8}, Test::Number},
        {u"Kn5TxT", {2}, Test::Date},
    };
    static const QVector<FieldTest> drawArea = {
        {u"KnData", {1}, Test::Date},
        {u"Kn1TxT", {0}, Test::Number},
        {u"Kn1TxT", {3, 4}, Test::Date},
        {u"Kn1TxT", {5, 6, 7, 8, 9, 10, 11, 12, 13}, Test::Number},
        {u"Kn1TxT", {16}, Test::Number},
    };
    static const QVector<FieldTest> cessTab = {
        {u"KnData", {3}, Test::Date},
        {u"Kn1TxT", {4}, Test::Number},
        {u"Kn1TxT", {11, 12}, Test::Date},
        {u"Kn1TxT", {13, 14, 17, 18}, Test::Number},
        {u"Kn1TxT", {20, 21, 22, 23, 24, 25}, Test::Number},
        {u"Kn2TxT", {4, 8, 14}, Test::Number},
        {u"Kn3TxT", {1}, Test::Date},
    };
    static const QVector<FieldTest> delTab = {
        {u"KnData", {4}, Test::Date},
        {u"Kn1TxT", {0, 1}, Test::Date},
        {u"Kn1TxT", {2}, Test::Number},
    };
    static const QVector<FieldTest> none;
    switch (kind) {
    case KindNew: return newTab;
    case KindChange:
    case KindExtension:
    case KindRetention: return change;
    case KindGeoSurvey: return drawArea;
    case KindTransfer: return cessTab;
    case KindCancel: return delTab;
    default: return none;
    }
}

// A grid of two rows or fewer passes unchecked. Otherwise row rows-2 must be a marker row, and no
// region may be empty: a marker at row 1, or markers in two adjacent rows, fail. Example: 7 rows
// with markers at rows 3 and 5 pass; a further marker at row 4 makes rows 3 and 4 adjacent and
// fails. Row 0 and the last row are never examined.
bool gridPasses(const AreaGrid& grid, core::Prompter& prompter)
{
    const int rows = grid.rows();
    if (rows <= 2)
        return true;
    if (!IsExactMarkerRow(grid, rows - 2)) {
        prompter.message(QStringLiteral("坐标输入有误，坐标应以【0,0】或【-1,0】结尾。"), QStringLiteral("提示"),
                         core::MsgIcon::Information);
        return false;
    }
    for (int r = 1; r <= rows - 2; ++r) {
        if (IsExactMarkerRow(grid, r) && (r == 1 || IsExactMarkerRow(grid, r - 1))) {
            prompter.message(QStringLiteral("坐标输入有误,坐标区域必须填写拐点坐标。"), QStringLiteral("提示"),
                             core::MsgIcon::Information);
            return false;
        }
    }
    return true;
}

// Shows the label followed by the message and returns false, so each failure in CheckFormInput is
// a single return.
bool fieldFault(const QString& label, const char16_t* text, core::Prompter& prompter)
{
    prompter.message(label + QString::fromUtf16(text), QStringLiteral("错误"), core::MsgIcon::Exclamation);
    return false;
}

}  // namespace

bool CheckFormInput(int kind, const FormModel& model, core::Prompter& prompter)
{
    if (kind < 1 || kind > KindCount)
        return false;
    // Transfer and cancellation forms skip the grid check, as does any form without a grid.
    if (kind <= KindGeoSurvey && model.grid() && !gridPasses(*model.grid(), prompter))
        return false;
    for (const FieldTest& t : testsOf(kind)) {
        for (int index : t.indexes) {
            const int slot = ArraySlot(model, QString::fromUtf16(t.array), index);
            if (slot < 0)
                continue;
            const QString text = model.text(slot);
            // The message names the control by its design label, not by the field-table label.
            const QString label = model.controlDesign(slot).label;
            if (t.test == Test::RequiredDate && text.isEmpty())
                return fieldFault(label, u"不能为空...", prompter);
            if (text.isEmpty())
                continue;
            if (t.test == Test::Number) {
                if (!core::isNumeric(text))
                    return fieldFault(label, u"应填写数值型数据...", prompter);
            } else if (!IsValidDate(text)) {
                return fieldFault(label, u"应填写日期型数据...", prompter);
            }
        }
    }
    return true;
}

// The caller must pass the form of state.CurrentKind, since the check cannot tell which form it
// was given.
bool CheckCurrentInput(const AppState& state, const FormModel& model, core::Prompter& prompter)
{
    return CheckFormInput(state.CurrentKind, model, prompter);
}

// Fixed-kind wrappers; each ignores state.CurrentKind.
bool CheckNewTabInput(const FormModel& model, core::Prompter& prompter) { return CheckFormInput(KindNew, model, prompter); }
bool CheckChangTabInput(const FormModel& model, core::Prompter& prompter) { return CheckFormInput(KindChange, model, prompter); }
bool CheckChangTab1Input(const FormModel& model, core::Prompter& prompter)
{
    return CheckFormInput(KindExtension, model, prompter);
}
bool CheckChangTab2Input(const FormModel& model, core::Prompter& prompter)
{
    return CheckFormInput(KindRetention, model, prompter);
}
bool CheckDrawAreaInput(const FormModel& model, core::Prompter& prompter)
{
    return CheckFormInput(KindGeoSurvey, model, prompter);
}
bool CheckCessTabInput(const FormModel& model, core::Prompter& prompter) { return CheckFormInput(KindTransfer, model, prompter); }
bool CheckDelTabInput(const FormModel& model, core::Prompter& prompter) { return CheckFormInput(KindCancel, model, prompter); }
