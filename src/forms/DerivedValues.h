#pragma once
// Values a form computes from its fields while the user types: the month count of a validity
// period, the totals of amounts and the name part of a code-list entry.
#include "shell/DateUtilities.h"

#include <QString>
#include <QStringList>

namespace forms {

// The validity period in whole months, rounded at 16 days; "" unless both texts are dates; "0" when
// the count is not positive. The shell's shared routine.
using ::MonthsBetween;

// A single-precision number in the general number format: no leading blank, no fixed decimals, at
// most seven significant digits, exponent form outside that range (15.5, 0, 1.234568E+07, 1E-05).
QString formatGeneralNumber(float value);

// The name of a code-list entry "<code>. <name>": the text after its first ". " (the whole text
// when it has none, "" for no entry). Codes of any length: "12. 改变名称" gives "改变名称".
QString changeTypeName(const QString& entry);

// The sum of the leading numbers of the texts, added in single precision, in the general format.
QString sumText(const QStringList& texts);

}  // namespace forms
