#pragma once
// The value rules of the submission fields, keyed by the field label: dates, numbers, postcodes,
// qualification certificate numbers and exploration licence numbers.
#include <QString>

// True when the text is a date (the fixed date forms) from 1900-01-01 to 4000-01-01, both included.
bool IsValidDate(const QString& text);

// "" when the value passes the rule of its label (or the label has none); otherwise one error-list
// entry "【label】message" without line end. `formCode`: 1 NewTab, 21/22/23 ChangTab/ChangTab1/ChangTab2,
// 5 DrawArea, 4 CessTab, 3 DelTab.
QString CheckFieldValue(const QString& label, const QString& value, int formCode);
