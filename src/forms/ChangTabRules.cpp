#include "forms/ChangTabRules.h"

namespace {
// The kind's words: the kind button, the caption's kind word and the status text while loading.
struct KindTexts {
    const char* button;
    const char* caption;
    const char* loading;
    const char* contentPreset;  // 变更内容 after clearing ("" none)
};

// The change family's forms: the new-grant form's pages and rules, and the change page with its
// history, application type and change content.
FormRules build(int kind)
{
    static const KindTexts texts[] = {
        {"CHANGE", "探矿权变更申请", "提取探矿权变更申请数据...", ""},
        {"CHANGE1", "探矿权延续申请", "提取探矿权延续申请数据...", "矿权延续"},
        {"CHANGE2", "探矿权保留申请", "提取探矿权变更申请数据...", "矿权保留"},
    };
    const KindTexts& t = texts[kind - 2];
    const QString changePage = QStringLiteral("KN3TxT");
    const QString changeType = QStringLiteral("KN3Com");

    FormRules r = NewTabPageRules();
    r.kindButton = QString::fromUtf8(t.button);
    r.loadingStatus = QString::fromUtf8(t.loading);
    r.editingStatus = QStringLiteral("编辑") + QString::fromUtf8(t.caption) + QStringLiteral("登记书...");

    // Cleared in the order KnData, Kn1TxT, Kn2TxT, KN3TxT, Kn5TxT; the change type before the
    // first page's combos.
    r.clearedTextArrays.insert(r.clearedTextArrays.indexOf(QStringLiteral("Kn5TxT")), changePage);
    r.clearedComboArrays.prepend(changeType);
    r.changeArrays << changePage << changeType;
    r.keyArrays.insert(r.keyArrays.indexOf(QStringLiteral("Kn5TxT")), changePage);
    if (*t.contentPreset)
        r.presets.prepend({controlRef("KN3TxT", 9), {QString::fromUtf8(t.contentPreset)}});

    // The second change type joins the fill date in forcing the 1980 coordinate system.
    r.fillDate->conditionCombo = controlRef("KN3Com", 0);
    r.fillDate->conditionIndex = 1;
    r.changeContent = ChangeContentRule{controlRef("KN3Com", 0),
                                        controlRef("KN3TxT", 9),
                                        {{controlRef("KN3OPT", 1), QStringLiteral("矿权延续")},
                                         {controlRef("KN3OPT", 2), QStringLiteral("矿权保留")}}};

    using W = PrintStep::What;
    r.printPlan.steps = {{0, W::Page, 0},
                         {1, W::Explanation, 1},
                         {4, W::Page, 5},
                         {2, W::Page, 2},
                         {3, W::PageWithSketch, 3, true},
                         {11, W::Page, 6},
                         {6, W::CoordinateTable}};
    r.printPlan.tickedBoxes = {0, 1, 2, 3, 4, 6, 11};
    r.printPlan.explanationSpacing = 1.5;
    r.printPlan.xianCoordinateOption = controlRef("Coor_Type", 0);
    return r;
}
}  // namespace

const FormRules& ChangTabRules()
{
    static const FormRules rules = build(2);
    return rules;
}

const FormRules& ChangTab1Rules()
{
    static const FormRules rules = build(3);
    return rules;
}

const FormRules& ChangTab2Rules()
{
    static const FormRules rules = build(4);
    return rules;
}
