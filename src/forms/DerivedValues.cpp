#include "forms/DerivedValues.h"

#include "core/DateText.h"
#include "core/LeadingNumber.h"

#include <cstdlib>

namespace forms {

QString MonthsBetween(const QString& fromDate, const QString& toDate)
{
    const QDate from = core::parseDateText(fromDate);
    const QDate to = core::parseDateText(toDate);
    if (!from.isValid() || !to.isValid())
        return QString();
    int n = (to.year() * 12 + to.month()) - (from.year() * 12 + from.month());
    const QDate moved = from.addMonths(n);  // a missing day becomes the month's last day
    const qint64 d = std::llabs(moved.daysTo(to));
    if (d >= 16)
        n += to > moved ? 1 : -1;
    return n > 0 ? QString::number(n) : QStringLiteral("0");
}

QString formatGeneralNumber(float value)
{
    if (value == 0.0f)
        return QStringLiteral("0");
    // %G drops trailing zeros and switches to the exponent form exactly where the general format
    // does (exponent below -4 or at least the seven significant digits); both write two or more
    // exponent digits.
    return QString::asprintf("%.7G", double(value));
}

QString sumText(const QStringList& texts)
{
    float sum = 0.0f;
    for (const QString& t : texts)
        sum += float(core::leadingNumber(t));
    return formatGeneralNumber(sum);
}

}  // namespace forms
