#include "forms/FormRules.h"

namespace {
ControlRef ref(const char* array, int index) { return {QString::fromUtf8(array), index}; }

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

    r.months.append({ref("Kn1TxT", 1), ref("Kn1TxT", 2), ref("Kn1LAB", 39)});
    r.sums.append({{ref("Kn1TxT", 3), ref("Kn1TxT", 4), ref("Kn1TxT", 5)}, ref("Kn1LAB", 40)});
    r.sums.append({{ref("Kn1TxT", 6), ref("Kn1TxT", 7), ref("Kn1TxT", 8), ref("Kn1TxT", 9), ref("Kn1TxT", 10),
                    ref("Kn1TxT", 11)},
                   ref("Kn1LAB", 41)});
    r.mirrors.append({ref("KnData", 1), ref("Kn5LAB", 0)});
    r.mirrors.append({ref("KnData", 0), ref("Kn5LAB", 1)});
    r.fillDate = FillDateRule{ref("KnData", 4), ref("Coor_Type", 0), ref("Frame1", -1), QDate(2009, 7, 1), {}, -1};
    r.unitNature = UnitNatureRule{ref("Kn1COM", 5), ref("Kn1COM", 3)};
    r.presets.append({ref("Kn2TxT", 1),
                      {QStringLiteral("①勘查单位资格证书复印件    份；") + QStringLiteral("\r\n")
                           + QStringLiteral("②勘查实施方案及附件      份；"),
                       QStringLiteral("③勘查工作计划、勘查合同或者委托勘查的证明文件    份；") + QStringLiteral("\r\n")
                           + QStringLiteral("④勘查项目资金来源的证明     份；"),
                       QStringLiteral("⑤申请的区块范围图共    张；")}});
    r.mineralPicker = MineralPickerRule{ref("Kn1COM", 0), ref("List1", -1), ref("TreeView2", -1)};
    r.regionButton = RegionButtonRule{ref("Command1", -1), ref("Kn1TxT", 27)};
    r.extremeBoxes = {ref("Kn2TxT", 2), ref("Kn2TxT", 3), ref("Kn2TxT", 4), ref("Kn2TxT", 5)};
    r.blockCountBoxes = {ref("Kn1TxT", 24), ref("Kn1TxT", 25), ref("Kn1TxT", 26)};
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
    r.printPlan.steps = {{0, W::Page, 0},
                         {1, W::Explanation, 1},
                         {2, W::Page, 2},
                         {3, W::PageWithSketch, 3, true},
                         {11, W::Page, 5},
                         {6, W::CoordinateTable}};
    r.printPlan.tickedBoxes = {0, 1, 2, 3, 6, 11};
    r.printPlan.explanationSpacing = 1.3;
    r.printPlan.xianCoordinateOption = ref("Coor_Type", 0);
    return r;
}
}  // namespace

FormRules NewTabPageRules() { return buildPageRules(); }

const FormRules& NewTabRules()
{
    static const FormRules rules = build();
    return rules;
}
