/*
 * Computes 80 colour bands for a surface and paints them with a painter. GradientBands does all
 * the arithmetic: the band thickness from the surface size, a colour that steps by a fixed amount
 * per band, and each band's rectangle. PaintGradient only fills the returned rectangles, without a
 * pen, and leaves the painter's state as it found it. The bands can extend past the surface, so
 * painting relies on the device to clip.
 */
#include "shell/PaintGradient.h"

#include "core/Rounding.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kBands = 80;

int colourComponent(float value)
{
    // Rounding happens before clamping: 255.5 rounds to 256 and is then limited to 255, and -0.4
    // rounds to 0.
    const long long v = core::roundHalfEvenToInt(double(value));
    return int(std::clamp<long long>(v, 0, 255));
}

}  // namespace

QVector<GradientBand> GradientBands(const QSizeF& scaleSize, float startRed, float startGreen, float startBlue,
                                    int endRed, int endGreen, int endBlue, bool stacked)
{
    const double extent = stacked ? scaleSize.height() : scaleSize.width();
    // For example, a 400-unit extent gives 400 / 80 + 1 = 6, so the bands cover 0-480 and the part
    // beyond 400 is clipped. A 100-unit extent gives 2.25, which rounds to 2.
    const long long t = core::roundHalfEvenToInt(extent / kBands + 1.0);
    // Dividing by 79 rather than by 80 makes band 79 land on the end colour.
    const float stepRed = (float(endRed) - startRed) / 79.0f;
    const float stepGreen = (float(endGreen) - startGreen) / 79.0f;
    const float stepBlue = (float(endBlue) - startBlue) / 79.0f;
    float red = startRed, green = startGreen, blue = startBlue;
    QVector<GradientBand> bands;
    bands.reserve(kBands);
    for (int k = 1; k <= kBands; ++k) {
        red += stepRed;
        green += stepGreen;
        blue += stepBlue;
        if (red < 0)
            red = 0;
        if (green < 0)
            green = 0;
        if (blue < 0)
            blue = 0;
        GradientBand band;
        band.color = QColor(colourComponent(red), colourComponent(green), colourComponent(blue));
        // The band edges are whole multiples of the rounded thickness, so adjacent bands share an
        // edge with no gap.
        const double from = double((k - 1) * t);
        const double to = double(k * t);
        band.rect = stacked ? QRectF(QPointF(0, from), QPointF(scaleSize.width(), to))
                            : QRectF(QPointF(from, 0), QPointF(to, scaleSize.height()));
        bands.append(band);
    }
    return bands;
}

void PaintGradient(QPainter& painter, const QSizeF& scaleSize, float startRed, float startGreen, float startBlue,
                   int endRed, int endGreen, int endBlue, bool stacked)
{
    const auto bands =
        GradientBands(scaleSize, startRed, startGreen, startBlue, endRed, endGreen, endBlue, stacked);
    // The save and restore keep the caller's pen after NoPen is set for filling.
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const GradientBand& band : bands)
        painter.fillRect(band.rect, band.color);
    painter.restore();
}
