/*
 * Converts between DDD.MMSS coordinate texts and degrees. DmsToDegrees lines the text up so that
 * degrees, minutes and seconds sit at fixed character positions, then sums them. FormatDms splits
 * a value back into degree, minute and second fields for display, and its text overload reads the
 * cell text with ReadCoordinate first.
 */
#include "area/CoordinateValues.h"

#include "area/CoordinateText.h"
#include "core/LeadingNumber.h"
#include "core/Rounding.h"

#include <cmath>

double DmsToDegrees(const QString& input)
{
    QString text = input;
    // Padding puts the point at index 3, so "39.3015" becomes " 39.3015": degrees are the first
    // three characters, minutes are indices 4-5 and seconds are indices 6-7.
    if (text.size() > 1 && text.at(1) == QLatin1Char('.'))
        text.prepend(QLatin1String("  "));
    else if (text.size() > 2 && text.at(2) == QLatin1Char('.'))
        text.prepend(QLatin1Char(' '));
    const double degrees = core::leadingNumber(text.left(3));
    // Appended zeros fill short texts: "9.5" pads to "  9.5" and reads as 50 minutes and 0
    // seconds.
    const double minutes = core::leadingNumber((text + QLatin1String("00")).mid(4, 2));
    const double seconds = core::roundHalfEven(core::leadingNumber((text + QLatin1String("0000")).mid(6, 2)));
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    // 116.3015 gives 116 + 30/60 + 15/3600, which is 116.504166666667 after rounding to 12
    // decimals.
    return core::roundHalfEven(value * 1e12) / 1e12;
}

namespace {

QString twoDigits(long long v)
{
    // The magnitude is padded to two digits and the sign is put back in front, so -5 becomes
    // "-05".
    const QString digits = QString::number(v < 0 ? -v : v).rightJustified(2, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

QString FormatDms(double a)
{
    // No coordinate lies beyond a billion degrees; such values (and NaN) show as no value.
    if (a == 0.0 || !(std::fabs(a) < 1e9))
        return QStringLiteral("   °  ′  ″");
    const double d = std::trunc(a);
    // Takes the four digits after the point, rounded to a whole number: 116.3015 gives d 116 and
    // mmss 3015, hence "116°30′15″".
    const long long mmss = core::roundHalfEvenToInt((a - d) * 10000.0);
    const long long minutes = mmss / 100;
    const long long seconds = mmss - 100 * minutes;
    return QString::number(static_cast<long long>(d)) + QStringLiteral("°") + twoDigits(minutes)
           + QStringLiteral("′") + twoDigits(seconds) + QStringLiteral("″");
}

QString FormatDms(const QString& value)
{
    // A text that is no coordinate reads as 0 and so shows the empty form.
    return FormatDms(ReadCoordinate(value).value_or(0.0));
}
