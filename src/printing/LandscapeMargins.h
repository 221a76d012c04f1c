#pragma once
// Where a printer's printable area lies on a landscape page. A printer states its margins for the
// paper as it goes through it, upright; a landscape page is that paper turned a quarter, one way or
// the other as the printer says (its PPD's *LandscapeOrientation):
// - Plus90: the paper's bottom edge becomes the page's left, its left edge the top, its top edge
//   the right and its right edge the bottom;
// - Minus90 (what CUPS takes when a printer names none): the paper's top edge becomes the page's
//   left, its right edge the top, its bottom edge the right and its left edge the bottom.
#include <QMarginsF>

enum class LandscapeTurn { Plus90, Minus90 };

// The margins of the landscape page (left, top, right, bottom) from those of the upright paper.
QMarginsF landscapeMargins(const QMarginsF& portrait, LandscapeTurn turn);
