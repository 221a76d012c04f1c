/*
 * Fills a FormModel with one complete application of a given kind, for the submission tests to
 * save and compare with their golden files. fillCompleteApplication picks the fill by kind: kinds
 * 2 to 4 share one function, 5 and 6 have their own, and every other kind gets the cancellation.
 * Each fill writes text fields through setFields and combos through setCombos, which loads a
 * slot's code list before choosing an entry in it. Where the form has an area, the fill also sets
 * the coordinate-system pair and the grid rows. Nothing is cleared first, so any field a fill
 * skips keeps whatever the model already held.
 */
#pragma once
// One complete application of each kind 2 to 7 on the form's own design: every field the applicant
// fills (multi-line boxes with several lines), the combos chosen from real code lists, the area and
// its block counts, and the values the form computes (extreme coordinates, totals). The golden files
// <form>_complete.txt and <form>_complete.xml are these applications saved.
#include "area/AreaGrid.h"
#include "forms/FormModel.h"

#include <QStringList>

#include <array>

namespace fixtures {

// A text field given by its array name and index, with its text as UTF-8.
struct FieldValue {
    const char* array;
    int index;
    const char* text;
};

// A combo given a code list and the entry at `pick` chosen.
struct ComboChoice {
    // pick is a 0-based index into items: a pick of 3 chooses the fourth entry of the list.
    const char* array;
    int index;
    QStringList items;
    int pick;
};

// Entries are applied in list order, so a later entry for the same array and index replaces an
// earlier one.
inline void setFields(FormModel& m, std::initializer_list<FieldValue> fields)
{
    for (const FieldValue& f : fields)
        m.setText(QString::fromUtf8(f.array), f.index, QString::fromUtf8(f.text));
}

// The slot is looked up once per entry, and setItems must come before setListIndex because the
// index refers to the list just loaded.
inline void setCombos(FormModel& m, std::initializer_list<ComboChoice> combos)
{
    for (const ComboChoice& c : combos) {
        const int slot = m.slot(QString::fromUtf8(c.array), c.index);
        m.setItems(slot, c.items);
        m.setListIndex(slot, c.pick);
    }
}

// Coor_Type(0) is 1980西安坐标系, Coor_Type(1) 1954北京坐标系.
inline void setCoordinateSystem(FormModel& m, bool xian1980)
{
    // The two options are always set to opposite states, so exactly one of them is checked.
    m.setChecked(m.slot(QStringLiteral("Coor_Type"), 0), xian1980);
    m.setChecked(m.slot(QStringLiteral("Coor_Type"), 1), !xian1980);
}

inline QStringList items(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// The change family (kinds 2, 3, 4): the new-grant pages and the change page. The area of 116°30′00″
// to 116°35′30″ by 40°04′45″ to 40°10′00″ holds 25 basic, 10 quarter and 22 small blocks.
inline void fillCompleteChangeFamily(FormModel& m, int kind)
{
    const char* project[] = {"内蒙古自治区四子王旗乌兰哈达铜矿详查", "内蒙古自治区四子王旗乌兰哈达铜矿普查",
                             "内蒙古自治区四子王旗乌兰哈达铜矿普查"};
    m.setText(QStringLiteral("KnData"), 0, QString::fromUtf8(project[kind - 2]));
    // The block counts in Kn1TxT 24 to 26 (25, 10, 22) match the area described above. The two
    // Kn1LAB values agree with the money fields: 120+150+80 = 350 and 100+50+150+20+20+10 = 350.
    setFields(m, {{"KnData", 1, "内蒙古乌兰矿业有限责任公司"},
                  {"KnData", 2, "内蒙古自治区第一地质矿产勘查开发院"},
                  {"KnData", 3, "15000020110042"},
                  {"KnData", 4, "2024-3-15"},
                  {"KnData", 5, "内蒙古自治区四子王旗乌兰哈达铜矿普查"},
                  {"KnData", 6, "T15120080302004567"},
                  {"KnData", 7, "内蒙古自治区呼和浩特市新城区北垣东街12号"},
                  {"KN3TxT", 0, "2008-3-20"},
                  {"KN3TxT", 1, "1500000830123"},
                  {"KN3TxT", 2, "1500000830123\r\nT15120080302004567"},
                  {"KN3TxT", 3, "2008-3-20至2011-3-20\r\n2011-3-21至2014-3-20"},
                  {"KN3TxT", 4, "首次设立\r\n延续"},
                  {"KN3TxT", 5, "完成1:1万地质草测25平方千米\r\n槽探1200立方米，钻探1560米\r\n圈定铜矿体3条"},
                  {"KN3TxT", 10, "勘查工作尚未结束\r\n需继续开展详查工作"},
                  {"Kn1TxT", 0, "内蒙古自治区四子王旗乌兰哈达苏木"},
                  {"Kn1TxT", 1, "2024-4-1"},
                  {"Kn1TxT", 2, "2026-3-31"},
                  {"Kn1TxT", 3, "120"},
                  {"Kn1TxT", 4, "150"},
                  {"Kn1TxT", 5, "80"},
                  {"Kn1TxT", 6, "100"},
                  {"Kn1TxT", 7, "50"},
                  {"Kn1TxT", 8, "150"},
                  {"Kn1TxT", 9, "20"},
                  {"Kn1TxT", 10, "20"},
                  {"Kn1TxT", 11, "10"},
                  {"Kn1TxT", 12, "张建国"},
                  {"Kn1TxT", 13, "内蒙古自治区呼和浩特市赛罕区大学东街68号"},
                  {"Kn1TxT", 14, "010020"},
                  {"Kn1TxT", 15, "0471-6512345"},
                  {"Kn1TxT", 16, "李明"},
                  {"Kn1TxT", 17, "中国工商银行呼和浩特分行"},
                  {"Kn1TxT", 18, "0602002109024567891"},
                  {"Kn1TxT", 19, "已缴纳探矿权价款\r\n一次性缴纳"},
                  {"Kn1TxT", 20, "查明铜矿体的规模、形态和产状\r\n估算推断的资源量"},
                  {"Kn1TxT", 21, "地质人员8人\r\n物探人员3人\r\n钻探人员12人"},
                  {"Kn1TxT", 22, "72.36"},
                  {"Kn1TxT", 23, "56.8"},
                  {"Kn1TxT", 24, "25"},
                  {"Kn1TxT", 25, "10"},
                  {"Kn1TxT", 26, "22"},
                  {"Kn1TxT", 27, "150929"},
                  {"Kn2TxT", 0, "1:1万地质草测 25平方千米\r\n槽探 1200立方米\r\n钻探 1560米"},
                  {"Kn2TxT", 1, "①勘查实施方案\r\n②勘查合同"},
                  {"Kn2TxT", 2, "116°30′00″"},
                  {"Kn2TxT", 3, "116°35′30″"},
                  {"Kn2TxT", 4, "40°04′45″"},
                  {"Kn2TxT", 5, "40°10′00″"},
                  {"Kn2TxT", 6, "区块范围与原许可证一致\r\n"},
                  {"Kn5TxT", 0, "与已设矿权无重叠\r\n同意受理"},
                  {"Kn5TxT", 1, "王芳"},
                  {"Kn5TxT", 2, "2024-3-10"},
                  {"Kn5TxT", 3, "内蒙古自治区国土资源信息院"},
                  {"Kn1LAB", 40, "350"},
                  {"Kn1LAB", 41, "350"}});
    // Each form counts its own kind of application; the change type is chosen on the change form
    // only (the other two hide it) and writes its name into the change content.
    if (kind == 2) {
        // Kind 2 marks its count in KN3TxT 6 and chooses pick 3, the fourth change type, whose
        // name starts the change content in KN3TxT 9. Kinds 3 and 4 use fields 7 and 8 instead and
        // set no change-type combo.
        setFields(m, {{"KN3TxT", 6, "1"}, {"KN3TxT", 9, "探矿权人改变名称或地址：由乌兰矿业公司变更为内蒙古乌兰矿业有限责任公司"}});
        setCombos(m, {{"KN3Com", 0, items({"1. 改变勘查工作对象", "2. 扩大或缩小勘查区范围", "3. 转让探矿权",
                                           "4. 探矿权人改变名称或地址", "5. 其他变更"}),
                       3}});
    } else if (kind == 3) {
        setFields(m, {{"KN3TxT", 7, "2"}, {"KN3TxT", 9, "矿权延续"}});
    } else {
        setFields(m, {{"KN3TxT", 8, "1"}, {"KN3TxT", 9, "矿权保留"}});
    }
    m.setText(m.slot(QStringLiteral("Kn1COM"), 0), QStringLiteral("2006 铜"));  // typed mineral: code and name
    setCombos(m, {{"Kn1COM", 1, items({"1. 普查", "2. 详查", "3. 勘探"}), 1},
                  {"Kn1COM", 2, items({"1. 计划项目", "2. 市场项目", "3. 涉外项目", "4. 勘查基金项目", "5. 其他项目"}), 1},
                  {"Kn1COM", 3, items({"1. 国有", "2. 集体", "3. 私营", "4. 个体", "5. 联营", "6. 股份制"}), 5},
                  {"Kn1COM", 4, items({"1. 申请在先", "2. 招标", "3. 拍卖", "4. 挂牌", "5. 其他方式"}), 0},
                  {"Kn1COM", 5, items({"1. 事业单位", "2. 企业", "3. 其他"}), 1}});
    // true selects the 1980 system, so for kinds 2 to 4 Coor_Type(0) is checked and Coor_Type(1)
    // is not.
    setCoordinateSystem(m, true);
    // Grid values are written as degrees followed by minute and second digits: 116.3530 is
    // 116°35′30″ and 40.0445 is 40°04′45″, so the rows give exactly the extremes typed in Kn2TxT 2
    // to 5. The "0" row closes the outline.
    m.grid()->setDataRows({{QStringLiteral("116.3000"), QStringLiteral("40.1000")},
                           {QStringLiteral("116.3530"), QStringLiteral("40.1000")},
                           {QStringLiteral("116.3530"), QStringLiteral("40.0445")},
                           {QStringLiteral("116.3000"), QStringLiteral("40.0445")},
                           {QStringLiteral("0"), QStringLiteral("0")}});
}

// The geological survey (kind 5): an area of two regions, the outline closed by "0" and an excluded
// region inside it closed by "-1", in the 1954 Beijing coordinate system.
inline void fillCompleteDrawArea(FormModel& m)
{
    setFields(m, {{"KnData", 0, "内蒙古自治区苏尼特右旗1:5万区域矿产调查"},
                  {"KnData", 1, "2024-5-20"},
                  {"KnData", 2, "内蒙古自治区地质调查院"},
                  {"KnData", 3, "15000020090017"},
                  {"Kn1TxT", 0, "412.5"},
                  {"Kn1TxT", 1, "内蒙古自治区苏尼特右旗"},
                  {"Kn1TxT", 2, "K49E012013、K49E012014"},
                  {"Kn1TxT", 3, "2024-6-1"},
                  {"Kn1TxT", 4, "2026-12-31"},
                  {"Kn1TxT", 5, "60"},
                  {"Kn1TxT", 6, "80"},
                  {"Kn1TxT", 7, "40"},
                  {"Kn1TxT", 8, "120"},
                  {"Kn1TxT", 9, "30"},
                  {"Kn1TxT", 10, "10"},
                  {"Kn1TxT", 11, "5"},
                  {"Kn1TxT", 12, "5"},
                  {"Kn1TxT", 13, "10"},
                  {"Kn1TxT", 14, "赵志强"},
                  {"Kn1TxT", 15, "内蒙古自治区呼和浩特市回民区新华西街"},
                  {"Kn1TxT", 16, "010010"},
                  {"Kn1TxT", 17, "0471-6960123"},
                  {"Kn1TxT", 18, "孙丽"},
                  {"Kn1TxT", 19, "中国建设银行呼和浩特新华支行"},
                  {"Kn1TxT", 20, "15001706051052500123"},
                  {"Kn1TxT", 21, "查明调查区地层、构造与岩浆岩\r\n圈定找矿远景区3处"},
                  {"Kn1TxT", 22, "项目负责1人\r\n地质人员10人\r\n化探人员4人"},
                  {"Kn2TxT", 0, "1:5万矿产地质测量 412.5平方千米\r\n1:5万水系沉积物测量 412.5平方千米"},
                  {"Kn2TxT", 1, "①工作部署图\r\n②设计书"},
                  {"Kn2TxT", 2, "112°30′00″"},
                  {"Kn2TxT", 3, "112°45′00″"},
                  {"Kn2TxT", 4, "42°20′00″"},
                  {"Kn2TxT", 5, "42°30′00″"},
                  {"Kn1LAB", 17, "180"},
                  {"Kn1LAB", 18, "180"}});
    // Each pick is 0-based: 1 chooses the second entry of its list, and 0 the first.
    setCombos(m, {{"Kn1COM", 0, items({"1. 区域地质调查", "2. 区域矿产调查", "3. 区域地球物理调查"}), 1},
                  {"Kn1COM", 1, items({"1. 计划项目", "2. 市场项目"}), 0},
                  {"Kn1COM", 2, items({"1. 国有", "2. 集体"}), 0}});
    // false selects the 1954 system: Coor_Type(1) is checked and Coor_Type(0) is not.
    setCoordinateSystem(m, false);
    // The outline's extremes, 112°30′00″ to 112°45′00″ and 42°20′00″ to 42°30′00″, match Kn2TxT 2
    // to 5. The inner region spans 112.3500 to 112.4000 by 42.2400 to 42.2600, so it lies inside
    // the outline. The money fields add up to the two 180 labels: 60+80+40 and 120+30+10+5+5+10.
    m.grid()->setDataRows({{QStringLiteral("112.3000"), QStringLiteral("42.3000")},
                           {QStringLiteral("112.4500"), QStringLiteral("42.3000")},
                           {QStringLiteral("112.4500"), QStringLiteral("42.2000")},
                           {QStringLiteral("112.3000"), QStringLiteral("42.2000")},
                           {QStringLiteral("0"), QStringLiteral("0")},
                           {QStringLiteral("112.3500"), QStringLiteral("42.2600")},
                           {QStringLiteral("112.4000"), QStringLiteral("42.2600")},
                           {QStringLiteral("112.4000"), QStringLiteral("42.2400")},
                           {QStringLiteral("112.3500"), QStringLiteral("42.2400")},
                           {QStringLiteral("-1"), QStringLiteral("0")}});
}

// The transfer (kind 6). The office's fields (申请序号, 文号, 受理日期, 签发时间, 审批机关意见,
// 批准日期) are disabled on the form and stay empty.
inline void fillCompleteCessTab(FormModel& m)
{
    // Kinds 6 and 7 set no coordinate system and no grid rows.
    setFields(m, {{"KnData", 0, "河北省承德县大营子金矿勘探"},
                  {"KnData", 1, "承德大营子矿业有限公司"},
                  {"KnData", 2, "河北金山矿业股份有限公司"},
                  {"KnData", 3, "2024-7-8"},
                  {"Kn1TxT", 0, "刘海"},
                  {"Kn1TxT", 1, "河北省承德市双桥区南营子大街18号"},
                  {"Kn1TxT", 2, "0314-2023456"},
                  {"Kn1TxT", 3, "0314-2023457"},
                  {"Kn1TxT", 4, "067000"},
                  {"Kn1TxT", 5, "中国农业银行承德分行"},
                  {"Kn1TxT", 6, "50520101040012345"},
                  {"Kn1TxT", 7, "2010年3月以申请在先方式取得\r\n2013年、2016年两次延续"},
                  {"Kn1TxT", 8, "申请人资金不足，无力继续勘查\r\n以协议方式整体转让"},
                  {"Kn1TxT", 9, "T13120100302038765"},
                  {"Kn1TxT", 10, "河北省国土资源厅"},
                  {"Kn1TxT", 11, "2022-3-15"},
                  {"Kn1TxT", 12, "2025-3-14"},
                  {"Kn1TxT", 13, "860.5"},
                  {"Kn1TxT", 14, "900"},
                  {"Kn1TxT", 15, "北京中宝信资产评估有限公司"},
                  {"Kn1TxT", 16, "矿权评资[2002]009号"},
                  {"Kn1TxT", 17, "1250"},
                  {"Kn1TxT", 18, "18.62"},
                  {"Kn1TxT", 19, "河北省承德县大营子乡"},
                  {"Kn1TxT", 20, "18.62"},
                  {"Kn1TxT", 21, "0"},
                  {"Kn1TxT", 22, "18.62"},
                  {"Kn1TxT", 23, "120"},
                  {"Kn1TxT", 24, "0"},
                  {"Kn1TxT", 25, "120"},
                  {"Kn1TxT", 26, "完成1:1万地质填图18平方千米\r\n钻探3200米，圈定金矿体2条\r\n提交详查报告1份"},
                  {"Kn2TxT", 0, "陈立新"},
                  {"Kn2TxT", 1, "河北省石家庄市长安区中山东路88号"},
                  {"Kn2TxT", 2, "0311-86012345"},
                  {"Kn2TxT", 3, "0311-86012346"},
                  {"Kn2TxT", 4, "050011"},
                  {"Kn2TxT", 5, "中国银行石家庄分行"},
                  {"Kn2TxT", 6, "100312345678"},
                  {"Kn2TxT", 7, "继续勘探，探明资源量\r\n为后续采矿做准备"},
                  {"Kn2TxT", 8, "2000万元"},
                  {"Kn2TxT", 9, "注册资本5000万元\r\n自有资金充足"},
                  {"Kn2TxT", 10, "有地质技术人员15人\r\n其中高级工程师4人"},
                  {"Kn2TxT", 11, "钻机三台\r\n野外车辆五辆"},
                  {"Kn2TxT", 12, "河北省地矿局第四地质大队"},
                  {"Kn2TxT", 13, "河北省承德市双桥区"},
                  {"Kn2TxT", 14, "067000"},
                  {"Kn2TxT", 15, "0314-2151234"},
                  {"Kn2TxT", 16, "0314-2151235"},
                  {"Kn2TxT", 17, "13000020070021"},
                  {"Kn2TxT", 18, "国土资源部"},
                  {"KN3TxT", 0, "情况属实\r\n同意转让"},
                  {"KN3TxT", 1, "2024-7-20"}});
    // The Kn2COM pick of 5 chooses the sixth entry, "6. 股份制", the same entry that the change
    // family chooses for its Kn1COM 3.
    setCombos(m, {{"Kn1COM", 0, items({"1. 国有", "2. 集体", "3. 私营"}), 2},
                  {"Kn1COM", 1, items({"1 无争议", "2 有争议"}), 0},
                  {"Kn1COM", 2, items({"1. 一次性缴纳", "2. 分期缴纳", "3. 作价出资", "4. 其他方式"}), 0},
                  {"Kn1COM", 3, items({"1. 国家投资", "2. 地方投资", "3. 企业投资"}), 2},
                  {"Kn2COM", 0, items({"1. 国有", "2. 集体", "3. 私营", "4. 个体", "5. 联营", "6. 股份制"}), 5}});
}

// The cancellation (kind 7): the mineral is 2025 金 of the mineral list.
inline void fillCompleteDelTab(FormModel& m)
{
    setFields(m, {{"KnData", 0, "云南省墨江县戊地金矿详查"},
                  {"KnData", 1, "墨江戊地矿业有限公司"},
                  {"KnData", 2, "云南省地质矿产勘查开发局第二地质大队"},
                  {"KnData", 3, "53000020080031"},
                  {"KnData", 4, "2024-9-2"},
                  {"KnData", 5, "T53120090502031234"},
                  {"Kn1TxT", 0, "2021-9-1"},
                  {"Kn1TxT", 1, "2024-8-31"},
                  {"Kn1TxT", 2, "37.5"},
                  {"Kn1TxT", 3, "价款已缴清\r\n无欠缴"},
                  {"Kn1TxT", 4, "勘查工作已完成\r\n未发现可采矿体"},
                  {"Kn1TxT", 5, "①勘查许可证原件；\r\n②项目完成报告或项目终止报告   1   份；\r\n③资料汇交证明文件；\r\n④本勘查项目支出的会计核算表；"},
                  {"Kn1TxT", 6, "同意注销\r\n云南省国土资源厅"},
                  {"Kn1TxT", 7, "无"}});
    // Slot 0 gets typed text, a code and a name as in the change family, rather than a list and a
    // pick.
    m.setText(m.slot(QStringLiteral("Kn1COM"), 0), QStringLiteral("2025 金"));
    setCombos(m, {{"Kn1COM", 1, items({"1. 完成", "2. 终止"}), 0},
                  {"Kn1COM", 2, items({"1. 普查", "2. 详查", "3. 勘探"}), 1}});
}

// Picks the fill for the kind given; each fill writes only into the model passed in.
inline void fillCompleteApplication(FormModel& m, int kind)
{
    switch (kind) {
    case 2:
    case 3:
    case 4: fillCompleteChangeFamily(m, kind); break;
    case 5: fillCompleteDrawArea(m); break;
    case 6: fillCompleteCessTab(m); break;
    // The default branch serves kind 7 and also any kind outside 2 to 7, which then gets the
    // cancellation.
    default: fillCompleteDelTab(m); break;
    }
}

}  // namespace fixtures
