#pragma once
// The date test: a text is a date when it has one of the fixed forms yyyy-M-d, yyyy/M/d, yyyy.M.d
// or yyyy年M月d日 (blanks around it allowed) and names a real calendar day.
#include <QDate>
#include <QString>

namespace core {
QDate parseDateText(const QString& text);  // invalid QDate when not a date
bool isDateText(const QString& text);
}  // namespace core
