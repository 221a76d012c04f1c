#pragma once
// Date tests and the month count of a validity period. Dates are read with the program's date test
// (yyyy-M-d, yyyy/M/d, yyyy.M.d, yyyy年M月d日).
#include <QString>

// True when the text is a date from 1900-01-01 to 4000-01-01, both included.
bool IsValidDate(const QString& text);

// The validity period from `fromDate` to `toDate` in whole months, rounded at 16 days: n is the
// number of calendar-month boundaries between them; the from date moved by n months (a missing day
// becomes the month's last) is compared with the to date, and a difference of 16 days or more moves
// n one month towards the to date. "" when either text is not a date; "0" when n is not positive.
QString MonthsBetween(const QString& fromDate, const QString& toDate);
