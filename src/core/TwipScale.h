#pragma once
// Twips on the screen: 1440 to the inch, 15 to a pixel at 96 dpi, scaled by the screen's logical
// DPI. Form pages, the positions they hand to other windows and those windows use this one conversion.
#include <QPaintDevice>
#include <QRect>

#include <cmath>

class TwipScale {
public:
    explicit TwipScale(double logicalDpi = 96.0) : m_pxPerTwip(logicalDpi / 1440.0) {}
    static TwipScale of(const QPaintDevice* d) { return TwipScale(d ? d->logicalDpiX() : 96.0); }

    int px(double twips) const { return int(std::lround(twips * m_pxPerTwip)); }
    int twips(double px) const { return int(std::lround(px / m_pxPerTwip)); }
    QRect rect(int left, int top, int width, int height) const
    {
        const int x = px(left), y = px(top);
        return QRect(x, y, px(left + width) - x, px(top + height) - y);
    }

private:
    double m_pxPerTwip;
};
