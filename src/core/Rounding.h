#pragma once
// Rounding to a whole number: to the nearest, halves to the even neighbour (banker's rounding).
#include <cmath>

namespace core {
inline double roundHalfEven(double v) { return std::nearbyint(v); }
inline long long roundHalfEvenToInt(double v) { return static_cast<long long>(std::nearbyint(v)); }
// The same for values known to fit an int (twips and dots on a page).
inline int wholeNumber(double v) { return static_cast<int>(roundHalfEvenToInt(v)); }
}  // namespace core
