#pragma once
// The system's trim: blanks (U+0020) only. Tabs, CR, LF and the ideographic space stay.
#include <QString>

namespace core {
QString trimBlanks(const QString& text);
QString trimLeftBlanks(const QString& text);
QString trimRightBlanks(const QString& text);
}  // namespace core
