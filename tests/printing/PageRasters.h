#pragma once
// Printed pages compared as pictures: a PDF page rendered at 100 dpi, and whether one page is
// another moved by a given distance, every mark within one pixel of where it belongs.
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

namespace raster {

constexpr int Dpi = 100;

struct Page {
    QImage image;    // grey, 8 bits
    QPointF origin;  // where the page's top left corner lies in the image, in pixels
};

// Every page of the file. `turnBack`: the pages carry landscape pages turned a quarter to the left,
// as CUPS puts them on portrait paper; the pictures are turned back.
QList<Page> render(const QString& file, bool turnBack = false);

// Empty when every mark of `printed` lies within a pixel of a mark of `expected` moved by `shift`
// points right and down, and every mark of `expected` so moved within a pixel of one of `printed`;
// else what differs, and how far the printed page seems to lie from the expected one.
QString mismatch(const Page& printed, const Page& expected, QPointF shift);

}  // namespace raster
