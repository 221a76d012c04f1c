/*
 * Builds per-kind tables that pair each exchange XML element name with the field label shown on
 * the form, and answers lookups in either direction. The five constexpr row arrays hold the data
 * as UTF-16 literals. InitFieldTables copies them through fill into state.FieldTable, indexed by
 * kind, and kinds 2, 3 and 4 are all copied from the same change array. The four lookup functions
 * scan one kind's table linearly and return the first match, reading only what InitFieldTables
 * stored. The two-argument overloads read state.CurrentKind and delegate to the explicit-kind
 * ones.
 */
#include "submission/FieldTables.h"

#include <span>

namespace {

// One table row as two raw UTF-16 string literals, so the arrays below can be constexpr and live
// in static storage; the conversion to QString happens once, in fill. A row's position in its
// array becomes its row index in the kind's table, which the trailing index comments number.
struct Row {
    // Exchange XML element name; FieldCodeToLabel compares it exactly, case included.
    const char16_t* element;
    // Field label, matched exactly by LabelToFieldCode. The same label can map to different
    // elements in different kinds: 邮编 is NA_POST in kind 1 but NA_COMP_POST in kind 5.
    const char16_t* label;
};

// Kind 1, new grant (56 rows).
constexpr Row newGrantRows[] = {
    {u"APP_NAME", u"业务名称"},  // 0
    {u"APP_CATEGORY", u"业务分类"},  // 1
    {u"APP_TYPE", u"业务类型"},  // 2
    {u"ID_APPLYID", u"申请序号"},  // 3
    {u"ID_LICENCEID", u"许可证号"},  // 4
    {u"NA_ITEM_NAME", u"项目名称"},  // 5
    {u"DT_RECIVE_DATE", u"受理日期"},  // 6
    {u"DT_DELIVER_CARD_DATE", u"发证日期"},  // 7
    {u"DT_WRITE_DATE", u"填表时间"},  // 8
    {u"NA_APPLY_PERSON", u"申请人名称"},  // 9
    {u"NA_PERAMBULATE_COMP", u"勘查单位名称"},  // 10
    {u"ID_QUALIFICATION_CARD", u"资格证号"},  // 11
    {u"NA_COMP_ADDRESS", u"勘查单位地址"},  // 12
    {u"NA_CORPORATION_DEPUTY", u"法人代表"},  // 13
    {u"NA_ADDRESS", u"地址"},  // 14
    {u"NA_POST", u"邮编"},  // 15
    {u"NA_TEL", u"电话"},  // 16
    {u"NA_LINKMAN", u"联络员"},  // 17
    {u"NA_ACCOUNT_BANK", u"开户银行"},  // 18
    {u"NA_ACCOUNTS", u"帐号"},  // 19
    {u"IN_ORGKIND", u"单位性质"},  // 20
    {u"IN_ECONOMY_TYPE", u"经济类型"},  // 21
    {u"QT_PERAMBULATE_MINE", u"勘查矿种"},  // 22
    {u"IN_ITEM_KIND", u"项目性质"},  // 23
    {u"IN_PERAMBULATE_PHASE", u"勘查阶段"},  // 24
    {u"NA_GEOGRAPHY_POSITION", u"地理位置"},  // 25
    {u"DT_APPLY_USEFULLIFE_START", u"申请有效期起"},  // 26
    {u"DT_APPLY_USEFULLIFE_END", u"申请有效期止"},  // 27
    {u"QT_TOTAL_AREA", u"总面积"},  // 28
    {u"QT_LONGEAST_START", u"东经起"},  // 29
    {u"QT_LONGEAST_END", u"东经止"},  // 30
    {u"QT_LATNORTH_START", u"北纬起"},  // 31
    {u"QT_LATNORTH_END", u"北纬止"},  // 32
    {u"NA_COST_TREAMENT", u"价款处置方式"},  // 33
    {u"IN_PROSPECT_KIND", u"探矿权取得方式"},  // 34
    {u"QT_COST", u"金额"},  // 35
    {u"QT_FIRST_PERAMBULATE", u"第一勘查年度"},  // 36
    {u"QT_SECOND_PERAMBULATE", u"第二勘查年度"},  // 37
    {u"QT_THIRD_PERAMBULATE", u"第三勘查年度"},  // 38
    {u"QT_STATE_INVEST", u"国家投资"},  // 39
    {u"QT_LOCALITY_INVEST", u"地方投资"},  // 40
    {u"QT_ENTERPRISE_INVEST", u"企业投资"},  // 41
    {u"QT_OVERSEAS_INVEST", u"外商投资"},  // 42
    {u"QT_INDIVIDUAL_INVEST", u"个人投资"},  // 43
    {u"QT_OTHER_INVEST", u"其他投资"},  // 44
    {u"NA_AREA_COORDINATE", u"区域范围"},  // 45
    {u"NA_WORK_TASKAIM", u"工作任务目的"},  // 46
    {u"NA_WORKPERSON_EQUIP", u"工作人员配备"},  // 47
    {u"NA_WORKLOAD", u"工作量"},  // 48
    {u"NA_APPENDIX", u"备注"},  // 49
    {u"NA_ACCESSORIES", u"附件"},  // 50
    {u"IN_COORDINATE_SYSTEM", u"坐标系统"},  // 51
    {u"NA_OVERLAP_COMMENT", u"重叠核查意见"},  // 52
    {u"NA_OVERLAP_PERSON", u"重叠核查人"},  // 53
    {u"NA_OVERLAP_DEPARTMENT", u"重叠核查单位"},  // 54
    {u"DT_OVERLAP_DATE", u"重叠核查完成时间"},  // 55
};

// Kinds 2, 3 and 4: change, extension, retention (71 rows).
constexpr Row changeRows[] = {
    {u"APP_NAME", u"业务名称"},  // 0
    {u"APP_CATEGORY", u"业务分类"},  // 1
    {u"APP_TYPE", u"业务类型"},  // 2
    {u"ID_APPLYID", u"申请序号"},  // 3
    {u"ID_LICENCEID", u"许可证号"},  // 4
    {u"ID_ITEM_ARCHIVES_CODE", u"首次设立许可证号"},  // 5
    {u"NA_ITEM_NAME", u"项目名称"},  // 6
    {u"DT_RECIVE_DATE", u"受理日期"},  // 7
    {u"DT_DELIVER_CARD_DATE", u"发证日期"},  // 8
    {u"DT_WRITE_DATE", u"填表时间"},  // 9
    {u"NA_APPLY_PERSON", u"申请人名称"},  // 10
    {u"NA_PERAMBULATE_COMP", u"勘查单位名称"},  // 11
    {u"ID_QUALIFICATION_CARD", u"资格证号"},  // 12
    {u"NA_COMP_ADDRESS", u"勘查单位地址"},  // 13
    {u"NA_CORPORATION_DEPUTY", u"法人代表"},  // 14
    {u"NA_ADDRESS", u"地址"},  // 15
    {u"NA_POST", u"邮编"},  // 16
    {u"NA_TEL", u"电话"},  // 17
    {u"NA_LINKMAN", u"联络员"},  // 18
    {u"NA_ACCOUNT_BANK", u"开户银行"},  // 19
    {u"NA_ACCOUNTS", u"帐号"},  // 20
    {u"IN_ORGKIND", u"单位性质"},  // 21
    {u"IN_ECONOMY_TYPE", u"经济类型"},  // 22
    {u"QT_PERAMBULATE_MINE", u"勘查矿种"},  // 23
    {u"IN_ITEM_KIND", u"项目性质"},  // 24
    {u"IN_PERAMBULATE_PHASE", u"勘查阶段"},  // 25
    {u"NA_GEOGRAPHY_POSITION", u"地理位置"},  // 26
    {u"DT_APPLY_USEFULLIFE_START", u"申请有效期起"},  // 27
    {u"DT_APPLY_USEFULLIFE_END", u"申请有效期止"},  // 28
    {u"DT_FIRST_INSTAURATION", u"首次设立时间"},  // 29
    {u"QT_TOTAL_AREA", u"总面积"},  // 30
    {u"QT_LONGEAST_START", u"东经起"},  // 31
    {u"QT_LONGEAST_END", u"东经止"},  // 32
    {u"QT_LATNORTH_START", u"北纬起"},  // 33
    {u"QT_LATNORTH_END", u"北纬止"},  // 34
    {u"NA_COST_TREAMENT", u"价款处置方式"},  // 35
    {u"IN_PROSPECT_KIND", u"探矿权取得方式"},  // 36
    {u"QT_COST", u"金额"},  // 37
    {u"QT_FIRST_PERAMBULATE", u"第一勘查年度"},  // 38
    {u"QT_SECOND_PERAMBULATE", u"第二勘查年度"},  // 39
    {u"QT_THIRD_PERAMBULATE", u"第三勘查年度"},  // 40
    {u"QT_STATE_INVEST", u"国家投资"},  // 41
    {u"QT_LOCALITY_INVEST", u"地方投资"},  // 42
    {u"QT_ENTERPRISE_INVEST", u"企业投资"},  // 43
    {u"QT_OVERSEAS_INVEST", u"外商投资"},  // 44
    {u"QT_INDIVIDUAL_INVEST", u"个人投资"},  // 45
    {u"QT_OTHER_INVEST", u"其他投资"},  // 46
    {u"ID_OLD_LICENCEID", u"原许可证号"},  // 47
    {u"NA_OLD_ITEM_NAME", u"原项目名称"},  // 48
    {u"IN_APP_TYPE", u"申请类型"},  // 49
    {u"IN_CHANGE_TYPE", u"变更类型"},  // 50
    {u"NA_CHANGE_OPINION", u"变更内容"},  // 51
    {u"NA_AREA_COORDINATE", u"区域范围"},  // 52
    {u"NA_WORK_TASKAIM", u"工作任务目的"},  // 53
    {u"NA_WORKPERSON_EQUIP", u"工作人员配备"},  // 54
    {u"NA_WORKLOAD", u"工作量"},  // 55
    {u"NA_APPENDIX", u"备注"},  // 56
    {u"NA_ACCESSORIES", u"附件"},  // 57
    {u"NA_FINFISH_CIRCS", u"完成情况"},  // 58
    {u"NA_APPLY_REASON", u"申请理由"},  // 59
    {u"ID_CHANGE_LICENCEID", u"变化许可证号"},  // 60
    {u"NA_CHANGE_USEFULLIFE", u"变化有效期限"},  // 61
    {u"NA_CHANGE_REASON", u"变化原因"},  // 62
    {u"QT_CHANGE_TIMES", u"变更次数"},  // 63
    {u"QT_CONTINUE_TIMES", u"延续次数"},  // 64
    {u"QT_RESERVE_TIMES", u"保留次数"},  // 65
    {u"IN_COORDINATE_SYSTEM", u"坐标系统"},  // 66
    {u"NA_OVERLAP_COMMENT", u"重叠核查意见"},  // 67
    {u"NA_OVERLAP_PERSON", u"重叠核查人"},  // 68
    {u"NA_OVERLAP_DEPARTMENT", u"重叠核查单位"},  // 69
    {u"DT_OVERLAP_DATE", u"重叠核查完成时间"},  // 70
};

// Kind 5, geological survey (44 rows).
constexpr Row geoSurveyRows[] = {
    {u"APP_NAME", u"业务名称"},  // 0
    {u"APP_CATEGORY", u"业务分类"},  // 1
    {u"APP_TYPE", u"业务类型"},  // 2
    {u"ID_APPLYID", u"申请序号"},  // 3
    {u"NA_ITEM_NAME", u"项目名称"},  // 4
    {u"NA_PERAMBULATE_COMP", u"勘查单位名称"},  // 5
    {u"ID_QUALIFICATION_CARD", u"资格证号"},  // 6
    {u"DT_WRITE_DATE", u"填表时间"},  // 7
    {u"IN_WORK_TYPE", u"工作类别"},  // 8
    {u"IN_ITEM_KIND", u"项目性质"},  // 9
    {u"NA_GEOGRAPHY_POSITION", u"地理位置"},  // 10
    {u"NA_DRAWINGID", u"图幅号"},  // 11
    {u"DT_APPLY_USEFULLIFE_START", u"申请有效期起"},  // 12
    {u"DT_APPLY_USEFULLIFE_END", u"申请有效期止"},  // 13
    {u"QT_FIRST_PERAMBULATE", u"第一勘查年度"},  // 14
    {u"QT_SECOND_PERAMBULATE", u"第二勘查年度"},  // 15
    {u"QT_THIRD_PERAMBULATE", u"第三勘查年度"},  // 16
    {u"QT_STATE_INVEST", u"国家投资"},  // 17
    {u"QT_LOCALITY_INVEST", u"地方投资"},  // 18
    {u"QT_ENTERPRISE_INVEST", u"企业投资"},  // 19
    {u"QT_OVERSEAS_INVEST", u"外商投资"},  // 20
    {u"QT_INDIVIDUAL_INVEST", u"个人投资"},  // 21
    {u"QT_OTHER_INVEST", u"其他投资"},  // 22
    {u"IN_ECONOMY_TYPE", u"经济类型"},  // 23
    {u"NA_LEGAL_REPRESENTATIVE", u"法定代表人"},  // 24
    {u"NA_COMP_ADDRESS", u"单位地址"},  // 25
    {u"NA_COMP_POST", u"邮编"},  // 26
    {u"NA_COMP_TEL", u"电话"},  // 27
    {u"NA_COMP_LINKMAN", u"联系人"},  // 28
    {u"NA_COMP_BANK", u"开户银行"},  // 29
    {u"NA_COMP_ACCOUNTS", u"帐号"},  // 30
    {u"NA_AREA_COORDINATE", u"区域范围"},  // 31
    {u"QT_SURVEY_AREA", u"调查面积"},  // 32
    {u"QT_LONGEAST_START", u"东经起"},  // 33
    {u"QT_LONGEAST_END", u"东经止"},  // 34
    {u"QT_LATNORTH_START", u"北纬起"},  // 35
    {u"QT_LATNORTH_END", u"北纬止"},  // 36
    {u"NA_WORK_TASKAIM", u"工作任务目的"},  // 37
    {u"NA_WORK_PERSON_EQUIP", u"工作人员配备"},  // 38
    {u"NA_WORKLOAD", u"工作量"},  // 39
    {u"NA_ACCESSORIES", u"附件"},  // 40
    {u"DT_RECIVE_DATE", u"受理日期"},  // 41
    {u"ID_LICENCEID", u"许可证号"},  // 42
    {u"IN_COORDINATE_SYSTEM", u"坐标系统"},  // 43
};

// Kind 6, transfer (64 rows).
constexpr Row transferRows[] = {
    {u"APP_NAME", u"业务名称"},  // 0
    {u"APP_CATEGORY", u"业务分类"},  // 1
    {u"APP_TYPE", u"业务类型"},  // 2
    {u"ID_APPLYID", u"申请序号"},  // 3
    {u"NA_ITEM_NAME", u"项目名称"},  // 4
    {u"NA_APPLY_PERSON", u"转让申请人"},  // 5
    {u"NA_ALIENEE", u"受让人"},  // 6
    {u"DT_RECIVE_DATETIME", u"受理日期"},  // 7
    {u"DT_WRITE_DATETIME", u"填表时间"},  // 8
    {u"IN_ECONOMY_TYPE", u"经济类型"},  // 9
    {u"NA_LEGAL_REPRESENTATIVE", u"申请人法人代表"},  // 10
    {u"NA_ADDRESS", u"申请人地址"},  // 11
    {u"NA_TEL", u"申请人电话"},  // 12
    {u"NA_FAX", u"申请人传真"},  // 13
    {u"NA_POST", u"申请人邮编"},  // 14
    {u"NA_ACCOUNT_BANK", u"申请人开户银行"},  // 15
    {u"NA_ACCOUNTS", u"申请人帐号"},  // 16
    {u"NA_PROSPECT_KIND", u"探矿权获得时间及方式"},  // 17
    {u"NA_CESSION_NOTION", u"探矿权转让原因及方式"},  // 18
    {u"ID_OLD_LICENCEID", u"原许可证号"},  // 19
    {u"NA_DEPARTMENT", u"发证机关"},  // 20
    {u"DT_USEFULLIFE_START_OLD", u"原有效期起"},  // 21
    {u"DT_USEFULLIFE_END_OLD", u"原有效期止"},  // 22
    {u"QT_PROSPECT_EVALUATION", u"探矿权评估值"},  // 23
    {u"QT_CESSION_VALUE", u"转让价格"},  // 24
    {u"NA_EVALUE_QUALIFICATION_NAME", u"评估机构名称"},  // 25
    {u"NA_EVALUE_QUALIFICATION_CODE", u"评估机构资格证号"},  // 26
    {u"QT_PERAMBULATE_INVEST_FINISH", u"已完成的勘查投入"},  // 27
    {u"NA_PERAMBULATE_FUND_ORIGIN", u"勘查资金来源"},  // 28
    {u"QT_TOTAL_AREA", u"勘查面积"},  // 29
    {u"NA_GEOGRAPHY_POSITION", u"地理位置"},  // 30
    {u"QT_PROMISE_USE_FEE", u"应缴纳使用费"},  // 31
    {u"QT_DERATE_USE_FEE", u"减免使用费"},  // 32
    {u"QT_FACT_USE_FEE", u"实缴使用费"},  // 33
    {u"QT_PROMISE_VALUE", u"应缴价款"},  // 34
    {u"QT_DERATE_VALUE", u"减免价款"},  // 35
    {u"QT_FACT_VALUE", u"实缴价款"},  // 36
    {u"IN_DROIT_DISPUTED", u"探矿权属有无争议"},  // 37
    {u"IN_PROSPECT_PAYMENT_TYPE", u"探矿权价款缴纳方式"},  // 38
    {u"NA_AL_LEGAL_REPRESENTATIVE", u"受让人法定代表人"},  // 39
    {u"IN_AL_ECONOMY_TYPE", u"受让人经济类型"},  // 40
    {u"NA_AL_ADDRESS", u"受让人地址"},  // 41
    {u"NA_AL_TEL", u"受让人电话"},  // 42
    {u"NA_AL_FAX", u"受让人传真"},  // 43
    {u"NA_AL_POST", u"受让人邮编"},  // 44
    {u"NA_AL_ACCOUNT_BANK", u"受让人开户银行"},  // 45
    {u"NA_AL_ACCOUNTS", u"受让人帐号"},  // 46
    {u"NA_AL_INTENT", u"受让目的"},  // 47
    {u"QT_INVESTE_SCOPE", u"准备投资规模"},  // 48
    {u"NA_FUND_CONDITION", u"受让人资金条件"},  // 49
    {u"NA_TECH_CONDITION", u"受让人技术条件"},  // 50
    {u"NA_EQUI_CONDITION", u"受让人设备条件"},  // 51
    {u"NA_PERAMBULATE_COMP", u"勘查单位名称"},  // 52
    {u"NA_COMP_ADDR", u"勘查单位地址"},  // 53
    {u"NA_COMP_TEL", u"勘查单位电话"},  // 54
    {u"NA_COMP_FAX", u"勘查单位传真"},  // 55
    {u"NA_COMP_POST", u"勘查单位邮编"},  // 56
    {u"ID_QUALIFICATION_ID", u"勘查资格证号"},  // 57
    {u"NA_COMP_DEPARTMENT", u"勘查资格发证机关"},  // 58
    {u"DT_FIRST_TRIAL_DATETIME", u"初审日期"},  // 59
    {u"NA_DOCUMENT_CODE", u"文号"},  // 60
    {u"DT_SIGN_DATETIME", u"签发时间"},  // 61: office-use issue date, never written or loaded
    {u"NA_PERAMBULATE_EVOLVE", u"勘查工作主要进展情况"},  // 62
    {u"NA_GOVER_NOTION", u"主管部门意见"},  // 63
};

// Kind 7, cancellation (21 rows).
constexpr Row cancelRows[] = {
    {u"APP_NAME", u"业务名称"},  // 0
    {u"APP_CATEGORY", u"业务分类"},  // 1
    {u"APP_TYPE", u"业务类型"},  // 2
    {u"ID_LICENCEID", u"许可证号"},  // 3
    {u"NA_ITEM_NAME", u"项目名称"},  // 4
    {u"DT_RECIVE_DATE", u"受理日期"},  // 5
    {u"DT_WRITE_DATE", u"填表时间"},  // 6
    {u"NA_APPLY_PERSON", u"申请人名称"},  // 7
    {u"NA_PERAMBULATE_COMP", u"勘查单位名称"},  // 8
    {u"ID_QUALIFICATION_CARD", u"资格证号"},  // 9
    {u"QT_PERAMBULATE_MINE", u"勘查矿种"},  // 10
    {u"IN_PERAMBULATE_PHASE", u"勘查阶段"},  // 11
    {u"DT_APPLY_USEFULLIFE_START", u"有效期起"},  // 12
    {u"DT_APPLY_USEFULLIFE_END", u"有效期止"},  // 13
    {u"QT_TOTAL_USEFEE", u"使用费缴纳情况"},  // 14
    {u"IN_LOGOUT_TYPE", u"注销类型"},  // 15
    {u"NA_PROSPECT_TREATMENT", u"价款处置情况"},  // 16
    {u"NA_APPLY_LOGOUT_OPINION", u"注销原因"},  // 17
    {u"NA_REGISTER_GOV_OPINION", u"登记机关意见"},  // 18
    {u"NA_LOGOUT_APPENDIX", u"备注"},  // 19
    {u"NA_LOGOUT_ACCESSORIES", u"附件"},  // 20
};
// Copies rows into a kind's table in order, so rows[i] becomes table[i]. A kind with 21 rows, such
// as cancellation, ends with rows 0..20 filled, and every later row stays as the reset below left
// it. Each QString::fromUtf16 makes its own copy of the literal, so the table does not point into
// the constexpr arrays.
void fill(FieldTableOfKind& table, std::span<const Row> rows)
{
    // Resets every row first. A second call, or a kind refilled with fewer rows, therefore leaves
    // no stale rows past the end of rows.
    table = FieldTableOfKind{};
    int n = 0;
    for (const Row& r : rows) {
        table[n].element = QString::fromUtf16(r.element);
        table[n].label = QString::fromUtf16(r.label);
        ++n;
    }
}

}  // namespace

// Each kind constant indexes its own table. Kinds 2, 3 and 4 get separate copies of the same 71
// change rows, so a lookup in any of them gives the same answer: label 变更次数 maps to
// QT_CHANGE_TIMES in all three.
void InitFieldTables(AppState& state)
{
    fill(state.FieldTable[KindNew], newGrantRows);
    fill(state.FieldTable[KindChange], changeRows);
    // Extension and retention have no array of their own, so any edit to changeRows alters kinds
    // 2, 3 and 4 together.
    fill(state.FieldTable[KindExtension], changeRows);
    fill(state.FieldTable[KindRetention], changeRows);
    // Geological survey uses different element names for some shared labels. For example, 工作人员配备
    // maps to NA_WORK_PERSON_EQUIP here but to NA_WORKPERSON_EQUIP in kinds 1 to 4.
    fill(state.FieldTable[KindGeoSurvey], geoSurveyRows);
    // In the transfer table several labels carry a 申请人 or 受让人 prefix, so one element can have a
    // different label here than in kind 1. NA_APPLY_PERSON is 转让申请人 here and 申请人名称 in kind 1.
    fill(state.FieldTable[KindTransfer], transferRows);
    fill(state.FieldTable[KindCancel], cancelRows);
}

// Label-to-element lookup for an explicit kind. The kind is used directly as the table index, the
// same 1-based constants InitFieldTables stores under, so 0 and anything past KindCount are
// rejected before indexing. Example: kind 2 with label 许可证号 scans rows 0..4 and returns
// ID_LICENCEID from row 4. The same label in kind 5 returns ID_LICENCEID from row 42.
QString LabelToFieldCode(const AppState& state, int kind, const QString& label)
{
    if (kind < 1 || kind > KindCount)
        return QString();
    // Scans the whole table, unfilled rows included, and stops at the first equal label. The
    // comparison is exact and case-sensitive, so a tooltip with an extra space finds nothing and
    // yields an empty string.
    for (const FieldTableRow& row : state.FieldTable[kind])
        if (row.label == label)
            return row.element;
    return QString();
}

// Element-to-label lookup, the reverse scan with the same kind guard and first-match rule.
// Example: kind 6 with NA_APPLY_PERSON returns 转让申请人, while kind 1 returns 申请人名称. An element a
// kind lacks, such as ID_LICENCEID in kind 6, returns an empty string.
QString FieldCodeToLabel(const AppState& state, int kind, const QString& element)
{
    if (kind < 1 || kind > KindCount)
        return QString();
    for (const FieldTableRow& row : state.FieldTable[kind])
        if (row.element == element)
            return row.label;
    return QString();
}

// Looks up in state.CurrentKind. A CurrentKind outside 1..KindCount falls into the range guard of
// the explicit overload and yields an empty string.
QString LabelToFieldCode(const AppState& state, const QString& label)
{
    return LabelToFieldCode(state, state.CurrentKind, label);
}

// Same delegation for the reverse lookup. The result follows state.CurrentKind, so a caller
// working for another kind must use the explicit-kind overload.
QString FieldCodeToLabel(const AppState& state, const QString& element)
{
    return FieldCodeToLabel(state, state.CurrentKind, element);
}
