#pragma once
// The colours of a form design, given as 0xRRGGBB integers.
#include <QColor>

inline QColor designColor(int rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
