/*
 * Tests date texts for the range 1900 to 4000 and counts a validity period in months rounded at 16
 * days.
 */
#include "shell/DateUtilities.h"

#include "core/DateText.h"

#include <QDate>

bool IsValidDate(const QString& text)
{
    const QDate d = core::parseDateText(text);
    return d.isValid() && d >= QDate(1900, 1, 1) && d <= QDate(4000, 1, 1);
}

QString MonthsBetween(const QString& fromDate, const QString& toDate)
{
    const QDate from = core::parseDateText(fromDate);
    const QDate to = core::parseDateText(toDate);
    if (!from.isValid() || !to.isValid())
        return QString();
    // For 2020-01-31 to 2020-03-10, n is 2.
    int n = (to.year() * 12 + to.month()) - (from.year() * 12 + from.month());
    // The example's move gives 2020-03-31.
    const QDate moved = from.addMonths(n);  // a missing day becomes the month's last day
    const qint64 days = qAbs(moved.daysTo(to));
    // That is 21 days after the to date, so n drops to 1.
    if (days >= 16)
        n += to > moved ? 1 : -1;
    return n > 0 ? QString::number(n) : QStringLiteral("0");
}
