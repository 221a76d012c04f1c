#pragma once
// Coordinate texts of the DDD.MMSS form: degrees, a point, two digits of minutes, two of seconds
// (116.3015 is 116°30′15″; trailing zeros may be left out, digits past the fourth are ignored).
#include <QString>

// Decimal degrees of one DDD.MMSS text, rounded to 12 decimals.
double DmsToDegrees(const QString& text);

// Display text: degrees, "°", two-digit minutes, "′", two-digit seconds, "″". The empty text, a
// text that is no coordinate (CoordinateText.h), 0, NaN and values beyond a billion degrees give
// "   °  ′  ″".
QString FormatDms(const QString& value);
QString FormatDms(double value);
