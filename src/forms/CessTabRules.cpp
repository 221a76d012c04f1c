#include "forms/FormRules.h"

namespace {
FormRules build()
{
    FormRules r;
    r.kindButton = QStringLiteral("CESSION");
    r.loadingStatus = QStringLiteral("提取探矿权转让申请数据...");
    r.editingStatus = QStringLiteral("编辑探矿权转让申请登记书...");
    r.clearedTextArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn2TxT"),
                           QStringLiteral("KN3TxT")};
    r.clearedComboArrays = {QStringLiteral("Kn1COM"), QStringLiteral("Kn2COM")};
    r.changeArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn1COM"),
                      QStringLiteral("Kn2COM")};
    // The approving office's boxes on the third page are disabled: clearing them marks nothing.
    r.enabledChangeArrays = {QStringLiteral("Kn2TxT"), QStringLiteral("KN3TxT")};
    r.keyArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn2TxT")};
    // The third page's boxes move on Up, Down and Enter but swallow nothing: Esc and Enter reach them.
    r.keyMoveArrays = {QStringLiteral("KN3TxT")};

    r.fixedLists.append({controlRef("Kn1COM", 1), {QStringLiteral("1 无争议"), QStringLiteral("2 有争议")}});
    // Nothing reads the kind's working manifest once the form is closed, so it goes like the others'.
    r.deletesManifestOnClose = true;
    r.hasAnnex = false;

    using W = PrintStep::What;
    r.printPlan.steps = {{0, W::Page, 0},
                         {1, W::Explanation, 1},
                         {2, W::Page, 2},
                         {3, W::Page, 3, true},
                         {10, W::Page, 4, true}};
    r.printPlan.tickedBoxes = {0, 1, 2, 3, 10};
    r.printPlan.explanationSpacing = 1.3;
    return r;
}
}  // namespace

const FormRules& CessTabRules()
{
    static const FormRules rules = build();
    return rules;
}
