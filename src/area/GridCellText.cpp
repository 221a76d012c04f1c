/*
 * Formats numbers with a fixed count of decimals by rounding their decimal text rather than their
 * binary value. fixedDecimals does the rounding digit by digit on the printed number, and
 * FixedDecimalText exposes it. NormalisedCellText either returns a bare marker text or picks the
 * decimal count from the leading value of a cell text.
 */
#include "area/GridCellText.h"

#include "core/LeadingNumber.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// n with `decimals` decimals, rounded as its decimal text reads (halves away from zero), so that a
// typed 116.30005 becomes 116.3001 although its binary value lies just below.
QString fixedDecimals(double n, int decimals)
{
    // Fifteen significant digits give the decimal reading of n; a value printed with an exponent
    // is printed again in fixed form.
    QByteArray s = QByteArray::number(std::fabs(n), 'g', 15);
    if (s.contains('e') || s.contains('E'))
        s = QByteArray::number(std::fabs(n), 'f', 15);
    qsizetype point = s.indexOf('.');
    if (point < 0) {
        s += '.';
        point = s.size() - 1;
    }
    // Pads with zeros until there is one digit past the kept decimals, which decides the rounding.
    while (s.size() - point - 1 < decimals + 1)
        s += '0';
    const bool up = s.at(point + 1 + decimals) >= '5';
    s.truncate(point + 1 + decimals);
    if (up) {
        // The carry runs leftwards and skips the point: 99.99995 with four decimals becomes
        // "00.0000", then "100.0000" once a leading 1 is added.
        qsizetype i = s.size() - 1;
        for (; i >= 0; --i) {
            if (s[i] == '.')
                continue;
            if (s[i] == '9') {
                s[i] = '0';
                continue;
            }
            s[i] = char(s[i] + 1);
            break;
        }
        if (i < 0)
            s.prepend('1');
    }
    // With no decimals kept, the trailing point is removed.
    if (decimals == 0)
        s.chop(1);
    QString text = QString::fromLatin1(s);
    // The minus sign comes back only when a nonzero digit remains, so -0.00001 gives "0.0000".
    if (n < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.prepend(QLatin1Char('-'));
    return text;
}

}  // namespace

QString FixedDecimalText(double n, int decimals) { return fixedDecimals(n, decimals); }

QString NormalisedCellText(const QString& trimmedText)
{
    const double n = core::leadingNumber(trimmedText);
    if (n == 0.0)
        return QStringLiteral("0");
    if (n == -1.0)
        return QStringLiteral("-1");
    if (n == -2.0)
        return QStringLiteral("-2");
    // Only values above 10000 get two decimals, so negative values always keep four.
    return fixedDecimals(n, n > 10000.0 ? 2 : 4);
}
