#pragma once
// The number form in which the cell editor stores a committed text: its leading value with four
// decimals up to 10000 and two above; 0, -1 and -2 bare. A text without a leading number gives "0".
#include <QString>

QString NormalisedCellText(const QString& trimmedText);

// n with exactly `decimals` decimals, rounded as its decimal text reads (halves away from zero), the
// form both the editor and the coordinate import write ("0.0000", "0.00").
QString FixedDecimalText(double n, int decimals);
