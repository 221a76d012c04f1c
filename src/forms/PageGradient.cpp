/*
 * Computes a page's gradient bands without drawing them; the caller fills each rectangle with its
 * colour.
 */
#include "forms/PageGradient.h"

#include "core/Rounding.h"

#include <algorithm>

namespace forms {

QVector<GradientBand> PaintGradient(int scaleWidth, int scaleHeight, float startRed, float startGreen,
                                    float startBlue, int endRed, int endGreen, int endBlue, bool stacked)
{
    // The band thickness is round-half-even(extent / 80 + 1). For example, a height of 4000 gives
    // 51, and 80 bands then span 4080 units.
    const int t = int(core::roundHalfEven(double(stacked ? scaleHeight : scaleWidth) / 80.0 + 1.0));
    // The steps divide by 79 but are added 80 times, before each band. With a start of 0 and an
    // end of 79, the bands run from 1 to 80.
    const float stepR = (float(endRed) - startRed) / 79.0f;
    const float stepG = (float(endGreen) - startGreen) / 79.0f;
    const float stepB = (float(endBlue) - startBlue) / 79.0f;
    float r = startRed, g = startGreen, b = startBlue;
    auto component = [](float v) { return std::min(255, int(core::roundHalfEven(double(v)))); };
    QVector<GradientBand> bands;
    bands.reserve(80);
    for (int k = 1; k <= 80; ++k) {
        // Each channel is floored at 0 as it accumulates and is capped at 255 only when converted.
        r = std::max(0.0f, r + stepR);
        g = std::max(0.0f, g + stepG);
        b = std::max(0.0f, b + stepB);
        const QColor c(component(r), component(g), component(b));
        const QRect rect = stacked ? QRect(QPoint(0, (k - 1) * t), QPoint(scaleWidth, k * t))
                                   : QRect(QPoint((k - 1) * t, 0), QPoint(k * t, scaleHeight));
        bands.append({rect, c});
    }
    return bands;
}

}  // namespace forms
