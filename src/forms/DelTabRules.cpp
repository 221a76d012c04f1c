/*
 * Builds the cancellation form's rules once, on first use: the arrays it clears, tracks for
 * changes and gives key handling, its preset list of documents, its mineral picker and its print
 * plan.
 */
#include "forms/FormRules.h"

namespace {
FormRules build()
{
    FormRules r;
    r.kindButton = QStringLiteral("DEL");
    r.loadingStatus = QStringLiteral("提取探矿权注销申请数据...");
    r.editingStatus = QStringLiteral("编辑探矿权注销申请登记书...");
    r.clearedTextArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT")};
    r.clearedComboArrays = {QStringLiteral("Kn1COM")};
    r.changeArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn1COM")};
    r.keyArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT")};
    // The mineral comes from the tree or the search list only; the two lists are chosen, not typed.
    r.typingDiscardedComboArrays = {QStringLiteral("Kn1COM")};

    // On clearing, the four lines are joined with CRLF into box 5 of Kn1TxT, the first replacing
    // the old text.
    r.presets.append({controlRef("Kn1TxT", 5),
                      {QStringLiteral("①勘查许可证原件；"), QStringLiteral("②项目完成报告或项目终止报告      份；"),
                       QStringLiteral("③资料汇交证明文件；"), QStringLiteral("④本勘查项目支出的会计核算表；")}});
    r.mineralPicker = MineralPickerRule{controlRef("Kn1COM", 0), controlRef("List1", -1), controlRef("TreeView2", -1)};
    r.deletesManifestOnClose = true;
    r.proOn = false;

    using W = PrintStep::What;
    // Each step names a print box; box 5's page is listed in untickedBoxes while boxes 0 and 1 are
    // ticked.
    r.printPlan.steps = {{0, W::Page, 0}, {1, W::Explanation, 1}, {5, W::Page, 2}};
    r.printPlan.tickedBoxes = {0, 1};
    r.printPlan.untickedBoxes = {5};
    r.printPlan.explanationSpacing = 1.4;
    return r;
}
}  // namespace

const FormRules& DelTabRules()
{
    // Built on the first call and kept afterwards, so the returned reference stays valid.
    static const FormRules rules = build();
    return rules;
}
