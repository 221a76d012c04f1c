/*
 * Paints the program's pictures with QPainter alone, so no image files are read.
 * paintBackgroundPicture scales a 1024-pixel-wide design to the requested size: a gradient, two
 * contour sets from paintContours, a block grid and two lines of text. programIcon paints the same
 * small design at four sizes into one QIcon.
 */
#include "shell/views/Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Contour lines of a small imagined survey area, as on a geological map.
void paintContours(QPainter& p, const QPointF& centre, double scale, const QColor& colour)
{
    // No brush, so the rings are outlined, not filled.
    p.setBrush(Qt::NoBrush);
    // Each ring's radius grows by 26 × scale, and the x radius is stretched by 1.35 into an oval.
    for (int ring = 1; ring <= 9; ++ring) {
        QPainterPath path;
        const double r = ring * 26.0 * scale;
        // There are 73 points: steps 0 and 72 fall at angles 0 and 2π, so each ring closes on
        // itself.
        for (int step = 0; step <= 72; ++step) {
            const double a = step * 2.0 * M_PI / 72.0;
            // The two terms keep the wobble between 0.84 and 1.16, and the ring-dependent phases
            // make neighbouring rings differ.
            const double wobble = 1.0 + 0.10 * std::sin(3.0 * a + ring * 0.7) + 0.06 * std::cos(5.0 * a - ring);
            const QPointF pt(centre.x() + r * 1.35 * wobble * std::cos(a), centre.y() + r * wobble * std::sin(a));
            if (step == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        QColor c = colour;
        // Within 1..9, only ring 5 has ring % 5 == 0, so it alone is drawn stronger and thicker.
        c.setAlphaF(ring % 5 == 0 ? 0.55 : 0.28);
        p.setPen(QPen(c, ring % 5 == 0 ? 1.6 * scale : 0.9 * scale));
        p.drawPath(path);
    }
}

}  // namespace

QPixmap paintBackgroundPicture(const QSize& size)
{
    QPixmap pic(size);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    // At 2048 pixels wide every design length doubles.
    const double scale = size.width() / 1024.0;

    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(0x24, 0x4a, 0x63));
    sky.setColorAt(0.65, QColor(0x3d, 0x6e, 0x7e));
    sky.setColorAt(1.0, QColor(0x8a, 0x7a, 0x55));
    // The gradient covers the whole pixmap, whose initial content is undefined.
    p.fillRect(pic.rect(), sky);

    paintContours(p, QPointF(size.width() * 0.72, size.height() * 0.58), scale, QColor(0xe8, 0xf0, 0xf0));
    paintContours(p, QPointF(size.width() * 0.18, size.height() * 0.85), scale * 0.7, QColor(0xe8, 0xf0, 0xf0));

    // A grid of survey blocks in the lower left.
    QColor gridColour(0xff, 0xff, 0xff, 40);
    p.setPen(QPen(gridColour, 1));
    const double cell = 32 * scale;
    // Nine vertical and seven horizontal lines make 8 × 6 blocks starting at 42% of the height.
    for (int i = 0; i <= 8; ++i) {
        p.drawLine(QPointF(40 * scale + i * cell, size.height() * 0.42),
                   QPointF(40 * scale + i * cell, size.height() * 0.42 + 6 * cell));
        if (i <= 6)
            p.drawLine(QPointF(40 * scale, size.height() * 0.42 + i * cell),
                       QPointF(40 * scale + 8 * cell, size.height() * 0.42 + i * cell));
    }

    QFont title(QStringLiteral("Noto Sans CJK SC"));
    // The minimum keeps text legible: at 320 wide, 46 × 0.3125 truncates to 14 and is raised to
    // 18.
    title.setPixelSize(std::max(18, int(46 * scale)));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xf4, 0xf1, 0xe6));
    p.drawText(QRectF(48 * scale, 70 * scale, size.width() - 96 * scale, 70 * scale), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("探矿权登记电子申报"));
    QFont sub = title;
    sub.setBold(false);
    sub.setPixelSize(std::max(11, int(20 * scale)));
    p.setFont(sub);
    p.setPen(QColor(0xd6, 0xe2, 0xe4));
    p.drawText(QRectF(50 * scale, 140 * scale, size.width() - 96 * scale, 34 * scale), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Varnholt · 新立 变更 延续 保留 地质调查 转让 注销"));
    p.end();
    return pic;
}

QIcon programIcon()
{
    QIcon icon;
    for (int side : {16, 32, 48, 64}) {
        QPixmap pm(side, side);
        // Needed because a new pixmap's content is undefined and the rounded corners leave it
        // visible.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing uses 32-unit design coordinates, and s scales them to each size.
        const double s = side / 32.0;
        QRadialGradient g(QPointF(12 * s, 10 * s), 22 * s);
        g.setColorAt(0, QColor(0x4f, 0x8f, 0xb0));
        g.setColorAt(1, QColor(0x1d, 0x4a, 0x66));
        p.setBrush(g);
        p.setPen(QPen(QColor(0x12, 0x30, 0x44), 1.0 * s));
        p.drawRoundedRect(QRectF(1 * s, 1 * s, 30 * s, 30 * s), 6 * s, 6 * s);
        // a mountain and a survey flag
        QPainterPath hill;
        hill.moveTo(4 * s, 26 * s);
        hill.lineTo(13 * s, 11 * s);
        hill.lineTo(18 * s, 18 * s);
        hill.lineTo(22 * s, 13 * s);
        hill.lineTo(28 * s, 26 * s);
        hill.closeSubpath();
        p.setBrush(QColor(0xd9, 0xb8, 0x6a));
        p.setPen(Qt::NoPen);
        p.drawPath(hill);
        p.setPen(QPen(QColor(0xf4, 0xf1, 0xe6), 1.4 * s));
        p.drawLine(QPointF(13 * s, 11 * s), QPointF(13 * s, 4 * s));
        p.setBrush(QColor(0xc8, 0x32, 0x28));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(13 * s, 4 * s), QPointF(19 * s, 6 * s), QPointF(13 * s, 8 * s)}));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
