#pragma once
// The gradient background of the form pages: 80 filled bands from a start colour towards an end
// colour, stacked from top to bottom or side by side from left to right.
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QVector>

class QPainter;

struct GradientBand {
    QRectF rect;   // in the surface's own scale units
    QColor color;
};

// The 80 bands for a surface of `scaleSize` (its scale width and height). The band thickness is the
// scale height (stacked) or width (side by side) divided by 80, plus 1, rounded halves to even. Each
// component steps by (end - start) / 79 before its band is drawn, so band 1 is one step away from the
// start colour, band 79 has the end colour and band 80 lies one step beyond; a component that falls
// below 0 stays at 0 from then on; a colour component is rounded halves to even and limited to 255.
QVector<GradientBand> GradientBands(const QSizeF& scaleSize, float startRed, float startGreen, float startBlue,
                                    int endRed, int endGreen, int endBlue, bool stacked);

// Paints the bands with `painter`, whose coordinates are the surface's scale units. What lies beyond
// the surface's edge is clipped by the device.
void PaintGradient(QPainter& painter, const QSizeF& scaleSize, float startRed, float startGreen, float startBlue,
                   int endRed, int endGreen, int endBlue, bool stacked);
