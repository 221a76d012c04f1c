/*
 * Validates one field value by the rule group its label belongs to, returning an empty string or a
 * single 【label】message entry. CheckFieldValue tries the label groups in a fixed order and returns
 * at the first group that contains the label, so each label gets at most one rule; unknown labels
 * pass.
 */
#include "submission/FieldValueRules.h"

#include "core/ByteLength.h"
#include "core/LeadingNumber.h"
#include "core/NumericTest.h"

#include <QStringList>

namespace {

QString s(const char16_t* text) { return QString::fromUtf16(text); }

bool inList(const QString& label, std::initializer_list<const char16_t*> labels)
{
    for (const char16_t* l : labels)
        if (label == QString::fromUtf16(l))
            return true;
    return false;
}

QString entry(const QString& label, const QString& message) { return QStringLiteral("【") + label + QStringLiteral("】") + message; }

QString licenceRule(const QString& label, const QString& value)
{
    // Length is counted by core::AnsiByteLength, not by QString::size. Values of 13 or 18 pass,
    // and an 18-long value must also begin with an upper-case Latin T.
    const int n = core::AnsiByteLength(value);
    if (n != 13 && n != 18)
        return entry(label, s(u"位数填写不正确（应该为13位或18位）"));
    if (n == 18 && !value.startsWith(QLatin1Char('T')))
        return entry(label, s(u"18位许可证号首位应该为T"));
    return QString();
}

}  // namespace

QString CheckFieldValue(const QString& label, const QString& value, int formCode)
{
    const QString notNumber = s(u"应填写数值型数据");
    if (inList(label, {u"填表时间", u"申请有效期起", u"申请有效期止", u"有效期起", u"有效期止", u"首次设立时间",
                       u"原有效期起", u"原有效期止"}))
        return IsValidDate(value) ? QString() : entry(label, s(u"应填写日期型数据"));

    if (inList(label, {u"第一勘查年度", u"第二勘查年度", u"第三勘查年度", u"国家投资", u"地方投资", u"企业投资",
                       u"外商投资", u"个人投资", u"其他投资"})) {
        if (!core::isNumeric(value))
            return entry(label, notNumber);
        // The first exploration year may not be zero for form codes 1, 21 and 22. For code 23 and
        // the others, any numeric value passes. Example: for code 1, a numeric value whose leading
        // number is 0 is refused.
        if (label == s(u"第一勘查年度") && (formCode == 1 || formCode == 21 || formCode == 22)
            && core::leadingNumber(value) == 0)
            return entry(label, s(u"不能为0"));
        return QString();
    }

    if (inList(label, {u"邮编", u"申请人邮编"})) {
        if (!core::isNumeric(value))
            return entry(label, notNumber);
        if (core::AnsiByteLength(value) != 6)
            return entry(label, s(u"位数填写不正确（应该为6位）"));
        return QString();
    }

    if (inList(label, {u"总面积", u"变更次数", u"延续次数", u"保留次数", u"使用费缴纳情况", u"调查面积", u"探矿权评估值",
                       u"转让价格", u"勘查面积", u"已完成的勘查投入", u"应缴纳使用费", u"减免使用费", u"实缴使用费",
                       u"应缴价款", u"减免价款", u"实缴价款"}))
        return core::isNumeric(value) ? QString() : entry(label, notNumber);

    if (label == s(u"原许可证号")) {
        // A value over 20 bytes is taken as a merged list of licence numbers and only needs an
        // ideographic comma U+3001; such a list skips the 13/18 length rule. A value of 20 bytes
        // or fewer goes through the single-licence rule.
        if (core::AnsiByteLength(value) > 20)
            return value.contains(QChar(0x3001)) ? QString() : entry(label, s(u"合并矿权,多个许可证号中间用'、'分割"));
        return licenceRule(label, value);
    }

    if (inList(label, {u"首次设立许可证号", u"许可证号"}))
        return licenceRule(label, value);

    if (label == s(u"资格证号")) {
        if (!core::isNumeric(value))
            return entry(label, notNumber);
        if (core::AnsiByteLength(value) != 14)
            return entry(label, s(u"位数填写不正确（应该为14位）"));
        return QString();
    }
    return QString();
}
