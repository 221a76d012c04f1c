#pragma once
// A comb-shaped region: a bar along the south with teeth standing north from it, the shape that
// makes every cell row cross thousands of edges. Shared by the block calculation's tests and its
// benchmark.
#include <QPair>
#include <QVector>

namespace areatest {

struct CombShape {
    qint64 x0 = 0, y0 = 0;  // south-west corner, in seconds
    int teeth = 10;
    int toothWidth = 30;
    int gap = 30;
    int barHeight = 301;     // the bar's top is where the teeth start
    int toothHeight = 1507;
    int slant = 0;           // the top of each tooth is moved this far east (0: north-south sides)
};

// The corners, 4 * teeth + 1 of them: the bar's two southern corners, then the teeth from east to
// west; the west side of the last tooth runs down to the first corner.
inline QVector<QPair<qint64, qint64>> CombCorners(const CombShape& c)
{
    QVector<QPair<qint64, qint64>> points;
    const qint64 pitch = c.toothWidth + c.gap;
    const qint64 east = c.x0 + c.teeth * pitch - c.gap;
    const qint64 bar = c.y0 + c.barHeight, top = bar + c.toothHeight;
    points.append({c.x0, c.y0});
    points.append({east, c.y0});
    for (int i = c.teeth - 1; i >= 0; --i) {
        const qint64 west = c.x0 + i * pitch;
        points.append({west + c.toothWidth, bar});
        points.append({west + c.toothWidth + c.slant, top});
        points.append({west + c.slant, top});
        if (i > 0)
            points.append({west, bar});
    }
    return points;
}

}  // namespace areatest
