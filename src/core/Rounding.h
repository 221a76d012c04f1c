#pragma once
// Rounding to a whole number: to the nearest, halves to the even neighbour (banker's rounding).
#include <cmath>

namespace core {
inline double roundHalfEven(double v) { return std::nearbyint(v); }
inline long long roundHalfEvenToInt(double v) { return static_cast<long long>(std::nearbyint(v)); }
}  // namespace core
