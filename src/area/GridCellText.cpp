#include "area/GridCellText.h"

#include "core/LeadingNumber.h"

QString NormalisedCellText(const QString& trimmedText)
{
    const double n = core::leadingNumber(trimmedText);
    if (n == 0.0)
        return QStringLiteral("0");
    if (n == -1.0)
        return QStringLiteral("-1");
    if (n == -2.0)
        return QStringLiteral("-2");
    QString text = QString::number(n, 'f', n > 10000.0 ? 2 : 4);
    if (text.startsWith(QLatin1Char('-')) && text.mid(1).remove(QLatin1Char('0')) == QLatin1String("."))
        text.remove(0, 1);  // no "-0.0000"
    return text;
}
