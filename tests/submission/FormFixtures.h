/*
 * Builds small in-memory FormDesign tables for the seven application kinds used by the submission
 * tests, and fills FormModel objects with sample values. addArray and addControl append
 * ControlDesign entries to a design's control list in call order, so the order of calls inside
 * each builder fixes the order of entries in d.controls. designForKind maps a kind number to a
 * builder. Kinds 1 to 4 come from the forms' own design tables, and kinds 5 to 7 are built here by
 * hand. fillCodeLists, setGridRows and fillExample then write values into a model built from one
 * of these designs.
 */
#pragma once
// Small design tables of the seven application forms for the submission tests: the control arrays,
// indexes and field labels that the writers, loaders and checks read, and nothing else.
#include "area/AreaGrid.h"
#include "forms/FormDesign.h"
#include "forms/FormModel.h"
#include "forms/ChangTabDesign.h"
#include "forms/NewTabDesign.h"

#include <QSet>
#include <QStringList>

namespace fixtures {

// Appends one control per label, with indexes running upward from firstIndex in label order. A
// control is disabled when its index, not its position in labels, is in disabled. For example,
// firstIndex 0, disabled {2, 3} and seven labels disable the third and fourth controls. An empty
// label list adds nothing.
inline void addArray(FormDesign& d, const QString& array, ControlKind kind, const QStringList& labels,
                     const QSet<int>& disabled = {}, int firstIndex = 0)
{
    for (int i = 0; i < labels.size(); ++i) {
        ControlDesign c;
        c.array = array;
        c.index = firstIndex + i;
        c.kind = kind;
        c.label = labels[i];
        // The set is matched after firstIndex is added, so with firstIndex 5 a set holding 0 would
        // disable nothing.
        if (disabled.contains(c.index))
            c.flags |= FlagDisabled;
        d.controls.append(c);
    }
}

// Appends a single control with an explicit index and no run of siblings. The builders use it for
// unlabelled labels, option buttons and the area grid. flags are stored exactly as given, so a
// checked or disabled state must be passed in by the caller.
inline void addControl(FormDesign& d, const QString& array, int index, ControlKind kind, unsigned flags = 0,
                       const QString& label = {})
{
    ControlDesign c;
    c.array = array;
    c.index = index;
    c.kind = kind;
    c.flags = flags;
    c.label = label;
    d.controls.append(c);
}

// The 28 labels of the new-grant Kn1TxT array, in index order 0 to 27. Code elsewhere reaches some
// of them by number: fillExample writes index 20 (工作任务目的), and the error tests write indexes 24 to
// 26 (the three block counts). Inserting or reordering a label shifts those indexes.
inline QStringList newTabFirstPage()
{
    return {QStringLiteral("地理位置"), QStringLiteral("申请有效期起"), QStringLiteral("申请有效期止"),
            QStringLiteral("第一勘查年度"), QStringLiteral("第二勘查年度"), QStringLiteral("第三勘查年度"),
            QStringLiteral("国家投资"), QStringLiteral("地方投资"), QStringLiteral("企业投资"),
            QStringLiteral("外商投资"), QStringLiteral("个人投资"), QStringLiteral("其他投资"),
            QStringLiteral("法人代表"), QStringLiteral("地址"), QStringLiteral("邮编"), QStringLiteral("电话"),
            QStringLiteral("联络员"), QStringLiteral("开户银行"), QStringLiteral("帐号"),
            QStringLiteral("价款处置方式"), QStringLiteral("工作任务目的"), QStringLiteral("工作人员配备"),
            QStringLiteral("总面积"), QStringLiteral("金额"), QStringLiteral("基本区块数"),
            QStringLiteral("四分之一区块数"), QStringLiteral("小区块数"), QStringLiteral("所在行政区")};
}

// Adds the arrays that the new-grant fixture places after its cover array. Every KsData entry is
// disabled, and so are the four Kn2TxT fields at indexes 2 to 5. Kn1TxT takes its labels from
// newTabFirstPage.
inline void addNewTabCommon(FormDesign& d)
{
    addArray(d, QStringLiteral("KsData"), ControlKind::TextBox,
             {QStringLiteral("申请序号"), QStringLiteral("许可证号"), QStringLiteral("受理日期"), QStringLiteral("发证日期")},
             {0, 1, 2, 3});
    addArray(d, QStringLiteral("Kn1TxT"), ControlKind::TextBox, newTabFirstPage());
    addArray(d, QStringLiteral("Kn1COM"), ControlKind::ComboBox,
             {QStringLiteral("勘查矿种"), QStringLiteral("勘查阶段"), QStringLiteral("项目性质"), QStringLiteral("经济类型"),
              QStringLiteral("探矿权取得方式"), QStringLiteral("单位性质")});
    addArray(d, QStringLiteral("Kn2TxT"), ControlKind::TextBox,
             {QStringLiteral("工作量"), QStringLiteral("附件"), QStringLiteral("东经起"), QStringLiteral("东经止"),
              QStringLiteral("北纬起"), QStringLiteral("北纬止"), QStringLiteral("备注")},
             {2, 3, 4, 5});
    addArray(d, QStringLiteral("Kn5TxT"), ControlKind::TextBox,
             {QStringLiteral("重叠核查意见"), QStringLiteral("重叠核查人"), QStringLiteral("重叠核查完成时间"),
              QStringLiteral("重叠核查单位")});
    // Only indexes 39 to 41 of Kn1LAB exist, with no run from 0. The error tests write the two
    // totals checked against each other into indexes 40 and 41.
    addControl(d, QStringLiteral("Kn1LAB"), 39, ControlKind::Label);
    addControl(d, QStringLiteral("Kn1LAB"), 40, ControlKind::Label);
    addControl(d, QStringLiteral("Kn1LAB"), 41, ControlKind::Label);
    // Coor_Type is a pair of option buttons, and only index 0 starts checked. A fresh model
    // therefore has option 0 selected.
    addControl(d, QStringLiteral("Coor_Type"), 0, ControlKind::Option, FlagChecked);
    addControl(d, QStringLiteral("Coor_Type"), 1, ControlKind::Option);
    // The area grid belongs to no numbered array, so it takes index -1.
    addControl(d, QStringLiteral("Area_Flex"), -1, ControlKind::Grid);
}

// The new-grant form's own design table.
inline FormDesign newTabDesign() { return NewTabDesign(); }

// The same arrays, indexes and labels as a small table.
inline FormDesign newTabFixtureDesign()
{
    FormDesign d;
    d.formName = QStringLiteral("NewTab");
    // kind is the number designForKind switches on, and formCode is set separately. The two agree
    // here and for the survey form, but differ for transfer (6 and 4) and cancellation (7 and 3).
    d.kind = 1;
    d.formCode = 1;
    // KnData is added before the shared arrays, so it is the first array of this design.
    addArray(d, QStringLiteral("KnData"), ControlKind::TextBox,
             {QStringLiteral("项目名称"), QStringLiteral("申请人名称"), QStringLiteral("勘查单位名称"),
              QStringLiteral("资格证号"), QStringLiteral("填表时间"), QStringLiteral("勘查单位地址")});
    addNewTabCommon(d);
    return d;
}

// ChangTab (kind 2), ChangTab1 (3), ChangTab2 (4): the forms' own design tables.
inline FormDesign changeDesign(int kind)
{
    // Any kind other than 2 or 3 falls through to ChangTab2Design. A kind outside 2 to 4 still
    // yields the retention table.
    return kind == 2 ? ChangTabDesign() : kind == 3 ? ChangTab1Design() : ChangTab2Design();
}

// Hand-built table of the geological-survey form (kind 5). Like the new-grant form it has cover
// fields, a Kn2TxT page with indexes 2 to 5 disabled, the coordinate option pair and the area
// grid. It has no KsData array, no block-count or region fields, and only two labels.
inline FormDesign drawAreaDesign()
{
    FormDesign d;
    d.formName = QStringLiteral("DrawArea");
    d.kind = 5;
    d.formCode = 5;
    addArray(d, QStringLiteral("KnData"), ControlKind::TextBox,
             {QStringLiteral("项目名称"), QStringLiteral("填表时间"), QStringLiteral("勘查单位名称"), QStringLiteral("资格证号")});
    addArray(d, QStringLiteral("Kn1TxT"), ControlKind::TextBox,
             {QStringLiteral("调查面积"), QStringLiteral("地理位置"), QStringLiteral("图幅号"), QStringLiteral("申请有效期起"),
              QStringLiteral("申请有效期止"), QStringLiteral("第一勘查年度"), QStringLiteral("第二勘查年度"),
              QStringLiteral("第三勘查年度"), QStringLiteral("国家投资"), QStringLiteral("地方投资"),
              QStringLiteral("企业投资"), QStringLiteral("外商投资"), QStringLiteral("个人投资"),
              QStringLiteral("其他投资"), QStringLiteral("法定代表人"), QStringLiteral("单位地址"), QStringLiteral("邮编"),
              QStringLiteral("电话"), QStringLiteral("联系人"), QStringLiteral("开户银行"), QStringLiteral("帐号"),
              QStringLiteral("工作任务目的"), QStringLiteral("工作人员配备")});
    // The geological-survey form spells its combo and label arrays with another case.
    addArray(d, QStringLiteral("Kn1Com"), ControlKind::ComboBox,
             {QStringLiteral("工作类别"), QStringLiteral("项目性质"), QStringLiteral("经济类型")});
    addArray(d, QStringLiteral("Kn2TxT"), ControlKind::TextBox,
             {QStringLiteral("工作量"), QStringLiteral("附件"), QStringLiteral("东经起"), QStringLiteral("东经止"),
              QStringLiteral("北纬起"), QStringLiteral("北纬止")},
             {2, 3, 4, 5});
    // Only indexes 17 and 18 of Kn1Lab are present. This form spells the array with a lower-case
    // "ab".
    addControl(d, QStringLiteral("Kn1Lab"), 17, ControlKind::Label);
    addControl(d, QStringLiteral("Kn1Lab"), 18, ControlKind::Label);
    addControl(d, QStringLiteral("Coor_Type"), 0, ControlKind::Option, FlagChecked);
    addControl(d, QStringLiteral("Coor_Type"), 1, ControlKind::Option);
    addControl(d, QStringLiteral("Area_Flex"), -1, ControlKind::Grid);
    return d;
}

// Transfer form (kind 6, form code 4). It adds no Grid control and no option buttons, so a model
// built from it has no area to check. Both KsData entries are disabled, and so are the third and
// fourth KN3TxT fields.
inline FormDesign cessTabDesign()
{
    FormDesign d;
    d.formName = QStringLiteral("CessTab");
    d.kind = 6;
    d.formCode = 4;
    addArray(d, QStringLiteral("KnData"), ControlKind::TextBox,
             {QStringLiteral("项目名称"), QStringLiteral("转让申请人"), QStringLiteral("受让人"), QStringLiteral("填表时间")});
    addArray(d, QStringLiteral("KsData"), ControlKind::TextBox, {QStringLiteral("申请序号"), QStringLiteral("受理日期")}, {0, 1});
    addArray(d, QStringLiteral("Kn1TxT"), ControlKind::TextBox,
             {QStringLiteral("申请人法人代表"), QStringLiteral("申请人地址"), QStringLiteral("申请人电话"),
              QStringLiteral("申请人传真"), QStringLiteral("申请人邮编"), QStringLiteral("申请人开户银行"),
              QStringLiteral("申请人帐号"), QStringLiteral("探矿权获得时间及方式"), QStringLiteral("探矿权转让原因及方式"),
              QStringLiteral("原许可证号"), QStringLiteral("发证机关"), QStringLiteral("原有效期起"),
              QStringLiteral("原有效期止"), QStringLiteral("探矿权评估值"), QStringLiteral("转让价格"),
              QStringLiteral("评估机构名称"), QStringLiteral("评估机构资格证号"), QStringLiteral("已完成的勘查投入"),
              QStringLiteral("勘查面积"), QStringLiteral("地理位置"), QStringLiteral("应缴纳使用费"),
              QStringLiteral("减免使用费"), QStringLiteral("实缴使用费"), QStringLiteral("应缴价款"),
              QStringLiteral("减免价款"), QStringLiteral("实缴价款"), QStringLiteral("勘查工作主要进展情况")});
    addArray(d, QStringLiteral("Kn1COM"), ControlKind::ComboBox,
             {QStringLiteral("经济类型"), QStringLiteral("探矿权属有无争议"), QStringLiteral("探矿权价款缴纳方式"),
              QStringLiteral("勘查资金来源")});
    addArray(d, QStringLiteral("Kn2TxT"), ControlKind::TextBox,
             {QStringLiteral("受让人法定代表人"), QStringLiteral("受让人地址"), QStringLiteral("受让人电话"),
              QStringLiteral("受让人传真"), QStringLiteral("受让人邮编"), QStringLiteral("受让人开户银行"),
              QStringLiteral("受让人帐号"), QStringLiteral("受让目的"), QStringLiteral("准备投资规模"),
              QStringLiteral("受让人资金条件"), QStringLiteral("受让人技术条件"), QStringLiteral("受让人设备条件"),
              QStringLiteral("勘查单位名称"), QStringLiteral("勘查单位地址"), QStringLiteral("勘查单位邮编"),
              QStringLiteral("勘查单位电话"), QStringLiteral("勘查单位传真"), QStringLiteral("勘查资格证号"),
              QStringLiteral("勘查资格发证机关")});
    addArray(d, QStringLiteral("Kn2COM"), ControlKind::ComboBox, {QStringLiteral("受让人经济类型")});
    // The array name is kept with its capital N exactly as written. Indexes 2 and 3, the approval
    // opinion and approval date, are disabled.
    addArray(d, QStringLiteral("KN3TxT"), ControlKind::TextBox,
             {QStringLiteral("主管部门意见"), QStringLiteral("初审日期"), QStringLiteral("审批机关意见"), QStringLiteral("批准日期")},
             {2, 3});
    return d;
}

// Cancellation form (kind 7, form code 3). It has only text and combo arrays, nothing is disabled,
// and it adds no labels, options or grid.
inline FormDesign delTabDesign()
{
    FormDesign d;
    d.formName = QStringLiteral("DelTab");
    d.kind = 7;
    d.formCode = 3;
    addArray(d, QStringLiteral("KnData"), ControlKind::TextBox,
             {QStringLiteral("项目名称"), QStringLiteral("申请人名称"), QStringLiteral("勘查单位名称"),
              QStringLiteral("资格证号"), QStringLiteral("填表时间"), QStringLiteral("许可证号")});
    addArray(d, QStringLiteral("Kn1TxT"), ControlKind::TextBox,
             {QStringLiteral("有效期起"), QStringLiteral("有效期止"), QStringLiteral("使用费缴纳情况"),
              QStringLiteral("价款处置情况"), QStringLiteral("注销原因"), QStringLiteral("附件"),
              QStringLiteral("登记机关意见"), QStringLiteral("备注")});
    addArray(d, QStringLiteral("Kn1COM"), ControlKind::ComboBox,
             {QStringLiteral("勘查矿种"), QStringLiteral("注销类型"), QStringLiteral("勘查阶段")});
    return d;
}

// Maps an application kind to its design. Kinds 1 to 4 use the forms' own tables, and 5 and 6 use
// the hand-built ones. Every other value, including 7, 0 and negative numbers, reaches the default
// branch and gets the cancellation table.
inline FormDesign designForKind(int kind)
{
    switch (kind) {
    case 1: return newTabDesign();
    case 2:
    case 3:
    case 4: return changeDesign(kind);
    case 5: return drawAreaDesign();
    case 6: return cessTabDesign();
    default: return delTabDesign();
    }
}

// Gives every list combo of the model a small code list ("1. 甲" ... "13. 癸").
inline void fillCodeLists(FormModel& model)
{
    // The same five items go to every combo, so list index 1 selects "2. 普查" in each one. Index 4
    // selects the item numbered 13.
    const QStringList items = {QStringLiteral("1. 甲类"), QStringLiteral("2. 普查"), QStringLiteral("3. 详查"),
                               QStringLiteral("4. 勘探"), QStringLiteral("13. 其他")};
    // Only ComboBox controls get the list; text boxes, labels, options and the grid are left
    // alone.
    for (int s = 0; s < model.controlCount(); ++s)
        if (model.controlDesign(s).kind == ControlKind::ComboBox)
            model.setItems(s, items);
}

// Puts data rows into the model's grid: each pair is (longitude, latitude).
inline void setGridRows(FormModel& model, const QVector<std::array<QString, 2>>& rows)
{
    // grid() is dereferenced without a check, so the model's design must include an Area_Flex
    // grid. snapshot shows that grid() can be null, as for the transfer and cancellation forms.
    model.grid()->setDataRows(rows);
}


// The new-grant example behind the golden files newtab_example.txt and newtab_example.xml: two cover
// fields, a two-line field, a combo, the coordinate system and a region of four corners.
inline void fillExample(FormModel& m)
{
    // The list index set below refers to the second item of the list installed here.
    fillCodeLists(m);
    m.setText(QStringLiteral("KnData"), 0, QStringLiteral("甲地铜矿普查"));
    m.setText(QStringLiteral("KnData"), 1, QStringLiteral("乙地质勘查院"));
    // Index 20 of Kn1TxT is 工作任务目的. The CR LF inside the text makes it the two-line field of the
    // example.
    m.setText(QStringLiteral("Kn1TxT"), 20, QStringLiteral("查明矿体规模\r\n估算资源量"));
    m.setListIndex(m.slot(QStringLiteral("Kn1COM"), 1), 1);  // "2. 普查"
    // Four corners are followed by a "0","0" row. In the error tests, a grid that lacks such a
    // closing row is reported as having no end marker on its last region.
    setGridRows(m, {{QStringLiteral("116.3000"), QStringLiteral("40.1000")},
                    {QStringLiteral("116.3500"), QStringLiteral("40.1000")},
                    {QStringLiteral("116.3500"), QStringLiteral("40.0500")},
                    {QStringLiteral("116.3000"), QStringLiteral("40.0500")},
                    {QStringLiteral("0"), QStringLiteral("0")}});
}

}  // namespace fixtures
