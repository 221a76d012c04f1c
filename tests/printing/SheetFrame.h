#pragma once
// Where the block-range sheets put things, worked out from the sheets' layout numbers alone: the
// 297 x 210 unit scale over the printable area (for a PDF the whole A4 landscape sheet), its top left
// corner at (-20, -25), and the grid origin below the title and header lines, each line as high as
// the printed font's file says (bold 宋体 prints in AR PL UMing CN).
#include "FontFile.h"

#include <QPointF>

namespace sheetframe {

constexpr double PaperWidth = 16838, PaperHeight = 11906;                  // twips, A4 landscape
constexpr double TwipsPerUnitX = PaperWidth / 297, TwipsPerUnitY = PaperHeight / 210;

// A point of the scale on paper, in twips.
inline QPointF paperTwips(double x, double y) { return {(x + 20) * TwipsPerUnitX, (y + 25) * TwipsPerUnitY}; }
inline QPointF paperPoints(double x, double y) { return paperTwips(x, y) / 20; }

// The height of one printed line at `points`, in units down.
inline double lineUnits(double points)
{
    static const double em = fontfile::lineHeight(QStringLiteral("AR PL UMing CN"));
    return em * points * 20 / TwipsPerUnitY;
}

constexpr double TitleTop = -25 + 20;
// The top of header line `line` (0 or 1): 10 below the title, the second 2 below the first.
inline double headerTop(int line) { return TitleTop + lineUnits(20) + 10 + line * (lineUnits(15) + 2); }
// The grid origin: the header's left edge, 5 below the last header line.
inline QPointF gridOrigin(double headerX, int headerLines)
{
    return {headerX, headerTop(headerLines - 1) + lineUnits(15) + 5};
}

}  // namespace sheetframe
