#pragma once
// The leading number of a text (Visual Basic's Val): the text read from its start as a decimal
// number — optional sign, digits, optional point and digits, optional exponent (E or D) — with
// blanks, tabs and line feeds skipped wherever they stand, up to the first character that cannot
// continue the number. The point is always the decimal separator. No number gives 0.
#include <QString>

namespace core {
double leadingNumber(const QString& text);
}
