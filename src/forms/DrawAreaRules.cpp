/*
 * Builds the rules of the geological-survey form DrawArea once, on first use. They set its cleared
 * and tracked arrays, a month count and two totals worked out as the user types, the preset
 * document list, the extreme-coordinate boxes, the grid reset, and a print plan ending in the
 * coordinate table.
 */
#include "forms/FormRules.h"

namespace {
FormRules build()
{
    FormRules r;
    r.kindButton = QStringLiteral("DING");
    r.loadingStatus = QStringLiteral("提取地质调查申请数据...");
    r.editingStatus = QStringLiteral("编辑勘查地质调查申请书...");
    r.clearedTextArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn2TxT")};
    r.clearedComboArrays = {QStringLiteral("Kn1COM")};
    r.changeArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn1COM")};
    r.enabledChangeArrays = {QStringLiteral("Kn2TxT")};
    r.optionArrays = {QStringLiteral("Coor_Type")};
    r.keyArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn2TxT")};

    // The months between Kn1TxT boxes 3 and 4 are shown in label 2 between the prefix and suffix,
    // as 共 12 个月.
    r.months.append({controlRef("Kn1TxT", 3), controlRef("Kn1TxT", 4), controlRef("Kn1LAB", 2), QStringLiteral("共 "), QStringLiteral(" 个月")});
    // Label 17 totals boxes 5 to 7; the next rule makes label 18 the total of boxes 8 to 13.
    r.sums.append({{controlRef("Kn1TxT", 5), controlRef("Kn1TxT", 6), controlRef("Kn1TxT", 7)}, controlRef("Kn1LAB", 17)});
    r.sums.append({{controlRef("Kn1TxT", 8), controlRef("Kn1TxT", 9), controlRef("Kn1TxT", 10), controlRef("Kn1TxT", 11), controlRef("Kn1TxT", 12),
                    controlRef("Kn1TxT", 13)},
                   controlRef("Kn1LAB", 18)});
    r.presets.append({controlRef("Kn2TxT", 1),
                      {QStringLiteral("①勘查单位资格证书复印件    份；"), QStringLiteral("②勘查实施方案及附件      份；"),
                       QStringLiteral("③勘查工作计划、勘查合同或者委托勘查的证明文件    份；"),
                       QStringLiteral("④勘查项目资金来源的证明     份；"), QStringLiteral("⑤申请的区块范围图共    张；")}});
    r.extremeBoxes = {controlRef("Kn2TxT", 2), controlRef("Kn2TxT", 3), controlRef("Kn2TxT", 4), controlRef("Kn2TxT", 5)};
    // Clearing this form also resets the model's area grid, when it has one.
    r.resetsGrid = true;
    r.deletesManifestOnClose = true;

    using W = PrintStep::What;
    // Besides the pages, the sketch page and the coordinate table are printed, the table under
    // this form's own title.
    r.printPlan.steps = {{0, W::Page, 0},
                         {1, W::Explanation, 1},
                         {2, W::Page, 2},
                         {3, W::PageWithSketch, 3, true},
                         {6, W::CoordinateTable}};
    r.printPlan.tickedBoxes = {0, 1, 2, 3, 6};
    r.printPlan.explanationSpacing = 1.35;
    r.printPlan.tableTitle = QStringLiteral("地 质 调 查 拐 点 坐 标 表");
    r.printPlan.xianCoordinateOption = controlRef("Coor_Type", 0);
    return r;
}
}  // namespace

const FormRules& DrawAreaRules()
{
    static const FormRules rules = build();
    return rules;
}
