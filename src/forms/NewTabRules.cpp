/*
 * Builds the new-grant form's rules in two steps. buildPageRules fills the page entries that the
 * change family's forms reuse, and build adds the kind button, status texts and print plan on top
 * of them. NewTabRules builds once and hands out a reference. NewTabPageRules returns a fresh copy
 * on each call, so callers may change it.
 */
#include "forms/FormRules.h"

namespace {
FormRules buildPageRules()
{
    FormRules r;
    r.clearedTextArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn2TxT"),
                           QStringLiteral("Kn5TxT")};
    r.clearedComboArrays = {QStringLiteral("Kn1COM")};
    r.changeArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn5TxT"),
                      QStringLiteral("Kn1COM")};
    r.enabledChangeArrays = {QStringLiteral("Kn2TxT")};
    r.optionArrays = {QStringLiteral("Coor_Type")};
    r.keyArrays = {QStringLiteral("KnData"), QStringLiteral("Kn1TxT"), QStringLiteral("Kn2TxT"),
                   QStringLiteral("Kn5TxT")};

    // The two empty braces leave the months label with no prefix and no suffix.
    r.months.append({controlRef("Kn1TxT", 1), controlRef("Kn1TxT", 2), controlRef("Kn1LAB", 39), {}, {}});
    r.sums.append({{controlRef("Kn1TxT", 3), controlRef("Kn1TxT", 4), controlRef("Kn1TxT", 5)}, controlRef("Kn1LAB", 40)});
    r.sums.append({{controlRef("Kn1TxT", 6), controlRef("Kn1TxT", 7), controlRef("Kn1TxT", 8), controlRef("Kn1TxT", 9), controlRef("Kn1TxT", 10),
                    controlRef("Kn1TxT", 11)},
                   controlRef("Kn1LAB", 41)});
    // The two mirrors cross over: KnData 1 feeds Kn5LAB 0, and KnData 0 feeds Kn5LAB 1.
    r.mirrors.append({controlRef("KnData", 1), controlRef("Kn5LAB", 0)});
    r.mirrors.append({controlRef("KnData", 0), controlRef("Kn5LAB", 1)});
    // There is no condition combo, so any fill date after 1 July 2009 forces Coor_Type 0 and
    // disables Frame1.
    r.fillDate = FillDateRule{controlRef("KnData", 4), controlRef("Coor_Type", 0), controlRef("Frame1", -1), QDate(2009, 7, 1), {}, -1};
    r.unitNature = UnitNatureRule{controlRef("Kn1COM", 5), controlRef("Kn1COM", 3)};
    // The three assignments join with CR LF into five numbered lines, because the first two each
    // hold a CR LF of their own.
    r.presets.append({controlRef("Kn2TxT", 1),
                      {QStringLiteral("①勘查单位资格证书复印件    份；") + QStringLiteral("\r\n")
                           + QStringLiteral("②勘查实施方案及附件      份；"),
                       QStringLiteral("③勘查工作计划、勘查合同或者委托勘查的证明文件    份；") + QStringLiteral("\r\n")
                           + QStringLiteral("④勘查项目资金来源的证明     份；"),
                       QStringLiteral("⑤申请的区块范围图共    张；")}});
    r.mineralPicker = MineralPickerRule{controlRef("Kn1COM", 0), controlRef("List1", -1), controlRef("TreeView2", -1)};
    r.regionButton = RegionButtonRule{controlRef("Command1", -1), controlRef("Kn1TxT", 27)};
    r.extremeBoxes = {controlRef("Kn2TxT", 2), controlRef("Kn2TxT", 3), controlRef("Kn2TxT", 4), controlRef("Kn2TxT", 5)};
    r.blockCountBoxes = {controlRef("Kn1TxT", 24), controlRef("Kn1TxT", 25), controlRef("Kn1TxT", 26)};
    r.resetsGrid = true;
    r.deletesManifestOnClose = true;
    return r;
}

FormRules build()
{
    FormRules r = NewTabPageRules();
    r.kindButton = QStringLiteral("NEW");
    r.loadingStatus = QStringLiteral("提取探矿权新立申请数据...");
    r.editingStatus = QStringLiteral("编辑探矿权新立申请登记书...");

    using W = PrintStep::What;
    // The fields fill box, what, page and hidesScreenSketch in order. Box 11's page 5 prints
    // before box 6's coordinate table, which keeps page -1. Only the sketch page suspends the
    // screen sketch.
    r.printPlan.steps = {{0, W::Page, 0},
                         {1, W::Explanation, 1},
                         {2, W::Page, 2},
                         {3, W::PageWithSketch, 3, true},
                         {11, W::Page, 5},
                         {6, W::CoordinateTable}};
    // Every box of the steps starts ticked, and untickedBoxes stays empty.
    r.printPlan.tickedBoxes = {0, 1, 2, 3, 6, 11};
    r.printPlan.explanationSpacing = 1.3;
    // This is the same option the fill-date rule selects for later dates, so that selection also
    // adds the 1980 note under the table.
    r.printPlan.xianCoordinateOption = controlRef("Coor_Type", 0);
    return r;
}
}  // namespace

FormRules NewTabPageRules() { return buildPageRules(); }

const FormRules& NewTabRules()
{
    // Built on the first call; a function-local static is initialised only once, even with
    // concurrent first callers.
    static const FormRules rules = build();
    return rules;
}
