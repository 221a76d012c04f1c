#pragma once
// The one reading of a coordinate cell. A coordinate is a plain decimal number: blanks (U+0020)
// around it, an optional sign, digits with at most one decimal point, at least one digit. An
// exponent (116.3e30, 1163e-1), digit grouping, a currency sign or any other character makes the
// text no coordinate, and so does a number too large for a double. Every routine that takes a
// coordinate from a grid cell, a coordinate file or the region text reads it here, so the checks,
// the extremes, the sketch and the block calculation all see the same value.
#include <QString>

#include <optional>

std::optional<double> ReadCoordinate(const QString& text);

inline bool IsCoordinateText(const QString& text) { return ReadCoordinate(text).has_value(); }
