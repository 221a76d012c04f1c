#pragma once
// The value rules of the submission fields, keyed by the field label: dates, numbers, postcodes,
// qualification certificate numbers and exploration licence numbers.
#include "shell/DateUtilities.h"  // IsValidDate

#include <QString>

// "" when the value passes the rule of its label (or the label has none); otherwise one error-list
// entry "【label】message" without line end. `formCode`: 1 NewTab, 21/22/23 ChangTab/ChangTab1/ChangTab2,
// 5 DrawArea, 4 CessTab, 3 DelTab.
QString CheckFieldValue(const QString& label, const QString& value, int formCode);
