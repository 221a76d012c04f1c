#pragma once
// The gradient background of a form page: 80 filled bands from (one step past) the start colour
// towards the end colour, stacked top to bottom or side by side, in the page's own units.
#include <QColor>
#include <QRect>
#include <QVector>

namespace forms {

struct GradientBand {
    QRect rect;  // page units
    QColor color;
};

QVector<GradientBand> PaintGradient(int scaleWidth, int scaleHeight, float startRed, float startGreen,
                                    float startBlue, int endRed, int endGreen, int endBlue, bool stacked);

}  // namespace forms
