#pragma once
// Printed pages compared as pictures: a PDF page rendered at 100 dpi, whether one page is another
// moved by a given distance, every mark within one pixel of where it belongs, and whether any ink
// lies outside a part of the page.
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace raster {

constexpr int Dpi = 100;

struct Page {
    QImage image;    // grey, 8 bits
    QPointF origin;  // where the page's top left corner lies in the image, in pixels
    QSizeF points;   // the page's size as it lies in the image
};

// How the pictures of pages are turned back: pages that carry landscape pages turned a quarter, as
// CUPS puts them on portrait paper, to the left (turned back clockwise) or to the right.
enum class TurnBack { None, Clockwise, Anticlockwise };

// Every page of the file.
QList<Page> render(const QString& file, TurnBack turn = TurnBack::None);
// The picture of an unturned page turned back.
Page turnedBack(const Page& page, TurnBack turn);

// Empty when every mark of `printed` lies within a pixel of a mark of `expected` moved by `shift`
// points right and down, and every mark of `expected` so moved within a pixel of one of `printed`;
// else what differs, and how far the printed page seems to lie from the expected one.
QString mismatch(const Page& printed, const Page& expected, QPointF shift);

// Empty when no ink of the page lies wholly outside `area` (points from the page's top left
// corner); else how many pixels do, and where the first is.
QString inkOutside(const Page& page, const QRectF& area);

}  // namespace raster
