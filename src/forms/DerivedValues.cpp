#include "forms/DerivedValues.h"

#include "core/LeadingNumber.h"

namespace forms {

QString formatGeneralNumber(float value)
{
    if (value == 0.0f)
        return QStringLiteral("0");
    // %G drops trailing zeros and switches to the exponent form exactly where the general format
    // does (exponent below -4 or at least the seven significant digits); both write two or more
    // exponent digits.
    return QString::asprintf("%.7G", double(value));
}

QString changeTypeName(const QString& entry)
{
    const qsizetype dot = entry.indexOf(QLatin1String(". "));
    return dot < 0 ? entry : entry.mid(dot + 2);
}

QString sumText(const QStringList& texts)
{
    float sum = 0.0f;
    for (const QString& t : texts)
        sum += float(core::leadingNumber(t));
    return formatGeneralNumber(sum);
}

}  // namespace forms
