#pragma once
// The numeric test (Visual Basic's IsNumeric): the whole text reads as a number — blanks before and
// after, one sign, digit-grouping commas between digits, one decimal point, an exponent. The empty
// text, blanks only, or any other character is not numeric.
#include <QString>

namespace core {
bool isNumeric(const QString& text);
// The value of a numeric text (grouping commas dropped); 0 when the text is not numeric.
double numericValue(const QString& text);
}  // namespace core
