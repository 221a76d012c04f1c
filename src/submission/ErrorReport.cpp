/*
 * Builds the full-check error list for each form kind and writes a non-empty list to the error
 * list file. Each kind's builder runs a fixed sequence of steps over the form model. Each step
 * appends "【label】message" entries to one ErrorList, so the order of the calls is the order of the
 * entries. The builders differ in which control arrays, required indices, form code, date and
 * total rules, region check and area check they use. ListFormErrors picks the builder by kind, and
 * WriteErrorReport runs it and then replaces the file in GBK.
 */
#include "submission/ErrorReport.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/DateText.h"
#include "core/LeadingNumber.h"
#include "core/Trim.h"
#include "forms/FormCatalog.h"
#include "forms/FormModel.h"
#include "forms/FormRules.h"
#include "shell/AppState.h"
#include "submission/AreaGridRules.h"
#include "submission/FieldValueRules.h"
#include "submission/FormArrays.h"

#include <QSet>

namespace {

// Builds a QString from a UTF-16 literal, so the Chinese labels and messages keep their exact
// characters.
QString s(const char16_t* text) { return QString::fromUtf16(text); }

// Collects entries as lines that each end in CR LF. Empty entries are dropped, so a step can pass
// on the "" a rule returns when there is no fault.
class ErrorList {
public:
    void add(const QString& entry)
    {
        if (!entry.isEmpty())
            m_text += entry + QLatin1String("\r\n");
    }
    // Wraps the label in 【】: label 经济类型 with "不能为空" gives "【经济类型】不能为空".
    void add(const QString& label, const QString& message) { add(s(u"【") + label + s(u"】") + message); }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Blank text boxes of the required set get "不能为空"; others that are not blank go to the value
// rules when the step has them.
void textStep(ErrorList& list, const FormModel& m, const QString& array, const QSet<int>& required, bool values,
              int formCode)
{
    // The required set is matched against each control's design index (d.index), not against its
    // slot number.
    for (int slot : ArraySlots(m, array)) {
        const ControlDesign& d = m.controlDesign(slot);
        // Only text boxes are checked; any other kind of control in the array is skipped.
        if (d.kind != ControlKind::TextBox)
            continue;
        const QString text = m.text(slot);
        // Text made only of blanks counts as blank. A blank box outside the required set adds
        // nothing, and a blank box never reaches the value rules.
        if (core::trimBlanks(text).isEmpty()) {
            if (required.contains(d.index))
                list.add(d.label, s(u"不能为空"));
        } else if (values) {
            // The form code chooses which value rules apply. An empty result adds no entry.
            list.add(CheckFieldValue(d.label, text, formCode));
        }
    }
}

// Every blank combo gets "不能为空"; with `economyException` the 经济类型 combo only while the unit
// nature Kn1COM(5) shows its second entry.
void comboStep(ErrorList& list, const FormModel& m, const QString& array, bool economyException)
{
    for (int slot : ArraySlots(m, array)) {
        const ControlDesign& d = m.controlDesign(slot);
        // Only blank combos go on; a combo showing any text is skipped.
        if (d.kind != ControlKind::ComboBox || !core::trimBlanks(m.text(slot)).isEmpty())
            continue;
        if (economyException && d.label == s(u"经济类型")) {
            // listIndex 1 is the second entry. When Kn1COM(5) is missing (slot < 0) or shows any
            // other entry, a blank 经济类型 combo is let through.
            const int nature = ArraySlot(m, s(u"Kn1COM"), 5);
            if (nature < 0 || m.listIndex(nature) != 1)
                continue;
        }
        list.add(d.label, s(u"不能为空"));
    }
}

void validityStep(ErrorList& list, const FormModel& m, int startIndex, int endIndex, bool upperBound)
{
    const QString start = ArrayText(m, s(u"Kn1TxT"), startIndex);
    const QString end = ArrayText(m, s(u"Kn1TxT"), endIndex);
    // When either date is not valid, no range entry is made here.
    if (!IsValidDate(start) || !IsValidDate(end))
        return;
    // daysTo is negative when the end comes before the start, so the < 30 test also catches
    // reversed dates. An end 20 days after the start gives 20 and an entry; with the upper bound,
    // 1098 days is the most allowed.
    const qint64 days = core::parseDateText(start).daysTo(core::parseDateText(end));
    if (upperBound && (days < 30 || days > 1098))
        list.add(s(u"有效期起止"), s(u"不合理(两者相差为负值或小于30天或大于3年)"));
    else if (!upperBound && days < 30)
        list.add(s(u"有效期起止"), s(u"不合理(两者相差为负值或小于30天)"));
}

void totalsStep(ErrorList& list, const FormModel& m, const QString& labelArray, int investIndex, int fundIndex,
                bool zeroRefused)
{
    const double invest = core::leadingNumber(ArrayText(m, labelArray, investIndex));
    const double funds = core::leadingNumber(ArrayText(m, labelArray, fundIndex));
    const QString label = s(u"【勘查投入总计】和【资金来源总计】");
    // A zero on either side never leads to "应该相等". With zeroRefused false, an investment of 0
    // against funds of 50 adds no entry at all.
    if (invest == 0 || funds == 0) {
        if (zeroRefused)
            list.add(label + s(u"不能为0"));
    } else if (invest != funds) {
        list.add(label + s(u"应该相等"));
    }
}

void regionStep(ErrorList& list, const FormModel& m, const RegionNameLookup& regionName)
{
    // The region code is Kn1TxT(27); a form without that control gets no region entry.
    const int slot = ArraySlot(m, s(u"Kn1TxT"), 27);
    if (slot < 0)
        return;
    const QString label = m.controlDesign(slot).label;
    const QString code = m.text(slot);
    // The checks run in order and add at most one entry: a length other than 6, then a code ending
    // in 00 (123400 is refused), then the lookup. A null lookup counts as not found.
    if (code.size() != 6)
        list.add(label, s(u"应该填写6位政区编码"));
    else if (code.endsWith(QLatin1String("00")))
        list.add(label, s(u"应该填写6位县级政区编码（如果跨行政区，请填写主管行政区）"));
    else if ((regionName ? regionName(code) : QString()).isEmpty())
        list.add(label, code + s(u"填写不正确(未找到此政区编码)"));
}

// The area's entry: its first fault; on a form with block counts, an area without a fault whose
// counts are not all there asks for the block calculation (an exchange file does not carry them).
void areaStep(ErrorList& list, const FormModel& m, int kind)
{
    // A form without a grid gets no area entry.
    const AreaGrid* grid = m.grid();
    if (!grid)
        return;
    const QString fault = CheckAreaGrid(*grid);
    // Only the first area fault is listed, and the block counts are not checked while the area has
    // a fault.
    if (!fault.isEmpty()) {
        list.add(fault);
        return;
    }
    const FormRules* rules = FormRulesOfKind(kind);
    if (!rules)
        return;
    // One blank block-count box is enough to add the entry, and the entry is added only once.
    for (const ControlRef& box : rules->blockCountBoxes)
        if (core::trimBlanks(ArrayText(m, box.array, box.index)).isEmpty()) {
            list.add(s(u"【区域坐标】区块数不能为空(请进行区块计算)"));
            return;
        }
}

// Both ends are included: range(0, 7) holds the eight indices 0 to 7.
QSet<int> range(int from, int to)
{
    QSet<int> out;
    for (int i = from; i <= to; ++i)
        out.insert(i);
    return out;
}

// The change family's form code from its application type options: 21, 22, 23, or 0 when none is set.
int changeFormCode(const FormModel& m)
{
    // The first checked KN3OPT option among 0..2 wins: with KN3OPT(1) checked the result is 22.
    for (int i = 0; i < 3; ++i) {
        const int slot = ArraySlot(m, s(u"KN3OPT"), i);
        if (slot >= 0 && m.checked(slot))
            return 21 + i;
    }
    return 0;
}

QString listChangeFamily(const FormModel& m, const RegionNameLookup& regionName, int kind)
{
    // Retention drops 20 and 21 from the required Kn1TxT set, requires nothing in Kn2TxT and lets
    // zero totals through. Change and extension share every other step.
    const bool retention = kind == KindRetention;
    const int code = changeFormCode(m);
    ErrorList list;
    // The code found above goes to every value rule of the family; it is 0 when no option is
    // checked.
    textStep(list, m, s(u"KnData"), range(0, 7), true, code);
    QSet<int> first = {0, 1, 2, 3, 12, 13, 14, 15, 16, 27};
    if (!retention)
        first += {20, 21};
    textStep(list, m, s(u"Kn1TxT"), first, true, code);
    comboStep(list, m, s(u"Kn1COM"), true);
    textStep(list, m, s(u"Kn2TxT"), retention ? QSet<int>{} : QSet<int>{0}, false, code);
    textStep(list, m, s(u"KN3TxT"), {0, 1, 5, 9, 10}, true, code);
    validityStep(list, m, 1, 2, true);
    totalsStep(list, m, s(u"Kn1LAB"), 40, 41, !retention);
    regionStep(list, m, regionName);
    areaStep(list, m, kind);
    return list.text();
}

}  // namespace

QString ListNewTabErrors(const FormModel& m, const RegionNameLookup& regionName)
{
    ErrorList list;
    textStep(list, m, s(u"KnData"), range(0, 5), true, 1);
    textStep(list, m, s(u"Kn1TxT"), {0, 1, 2, 3, 12, 13, 14, 15, 16, 20, 21, 27}, true, 1);
    comboStep(list, m, s(u"Kn1COM"), true);
    textStep(list, m, s(u"Kn2TxT"), {0}, false, 1);
    validityStep(list, m, 1, 2, true);
    totalsStep(list, m, s(u"Kn1LAB"), 40, 41, true);
    regionStep(list, m, regionName);
    areaStep(list, m, KindNew);
    return list.text();
}

QString ListChangTabErrors(const FormModel& m, const RegionNameLookup& regionName)
{
    return listChangeFamily(m, regionName, KindChange);
}

QString ListChangTab1Errors(const FormModel& m, const RegionNameLookup& regionName)
{
    return listChangeFamily(m, regionName, KindExtension);
}

QString ListChangTab2Errors(const FormModel& m, const RegionNameLookup& regionName)
{
    return listChangeFamily(m, regionName, KindRetention);
}

// Geological survey forms read the arrays Kn1Com and Kn1Lab at other indices. Their date check has
// no upper bound, and they have no region step.
QString ListDrawAreaErrors(const FormModel& m)
{
    ErrorList list;
    textStep(list, m, s(u"KnData"), range(0, 3), true, 5);
    textStep(list, m, s(u"Kn1TxT"), {0, 1, 3, 4, 14, 15, 16, 17, 18, 21, 22}, true, 5);
    comboStep(list, m, s(u"Kn1Com"), false);
    textStep(list, m, s(u"Kn2TxT"), {0}, false, 5);
    validityStep(list, m, 3, 4, false);
    totalsStep(list, m, s(u"Kn1Lab"), 17, 18, true);
    areaStep(list, m, KindGeoSurvey);
    return list.text();
}

// Transfer forms check only text boxes and combos, in two sets of arrays; they have no date,
// total, region or area step.
QString ListCessTabErrors(const FormModel& m)
{
    ErrorList list;
    textStep(list, m, s(u"KnData"), range(0, 3), true, 4);
    textStep(list, m, s(u"Kn1TxT"), {0, 1, 2, 3, 4, 8, 9, 11, 12, 14, 18, 19, 26}, true, 4);
    comboStep(list, m, s(u"Kn1COM"), false);
    textStep(list, m, s(u"Kn2TxT"), {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, false, 4);
    comboStep(list, m, s(u"Kn2COM"), false);
    return list.text();
}

// Cancel forms check only the KnData and Kn1TxT text boxes and the Kn1COM combos.
QString ListDelTabErrors(const FormModel& m)
{
    ErrorList list;
    textStep(list, m, s(u"KnData"), range(0, 5), true, 3);
    textStep(list, m, s(u"Kn1TxT"), {0, 1, 2, 3, 4}, true, 3);
    comboStep(list, m, s(u"Kn1COM"), false);
    return list.text();
}

QString ListFormErrors(int kind, const FormModel& model, const RegionNameLookup& regionName)
{
    switch (kind) {
    case KindNew: return ListNewTabErrors(model, regionName);
    case KindChange: return ListChangTabErrors(model, regionName);
    case KindExtension: return ListChangTab1Errors(model, regionName);
    case KindRetention: return ListChangTab2Errors(model, regionName);
    case KindGeoSurvey: return ListDrawAreaErrors(model);
    case KindTransfer: return ListCessTabErrors(model);
    case KindCancel: return ListDelTabErrors(model);
    // An unknown kind gives "", which WriteErrorReport treats as no fault, so it writes nothing.
    default: return QString();
    }
}

QString ErrorListPath(const AppState& state) { return state.programPath(QStringLiteral("错误信息.txt")); }

QString WriteErrorReport(const AppState& state, const FormModel& model, const RegionNameLookup& regionName,
                         QString* fileError)
{
    // state.CurrentKind chooses the builder, so the model passed in must be the form of that kind.
    return WriteErrorReport(state, state.CurrentKind, model, regionName, fileError);
}

QString WriteErrorReport(const AppState& state, int kind, const FormModel& model, const RegionNameLookup& regionName,
                         QString* fileError)
{
    const QString list = ListFormErrors(kind, model, regionName);
    // With no fault the file is left alone, so an earlier list stays on disk.
    if (list.isEmpty())
        return list;
    QString error;
    // Each entry already ends in CR LF, and one more CR LF is added before GBK encoding. A failure
    // that gives no message still sets fileError, so the caller can tell that the write failed.
    if (!core::writeFileAtomically(ErrorListPath(state), core::toGbk(list + QLatin1String("\r\n")), &error)
        && fileError)
        *fileError = error.isEmpty() ? QStringLiteral("write failed") : error;
    return list;
}

RegionNameLookup RegionLookupFromCodes(const AppState& state)
{
    // The lambda holds state by reference, so state must outlive the lookup; RegionCodes is read
    // afresh on each call.
    return [&state](const QString& code) -> QString {
        if (code.isEmpty())
            return QString();
        // Any character that is not a digit (a sign, a blank) gives no name. Leading zeros still
        // match, so "0123" finds the code 123.
        for (QChar c : code)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
        const qint64 wanted = code.toLongLong();
        // The first record with an equal code supplies the name.
        for (const MineralCodeRec& rec : state.RegionCodes)
            if (rec.Code == wanted)
                return rec.Name;
        return QString();
    };
}
