#pragma once
// Printed pages compared as pictures: a PDF page rendered at 100 dpi, and whether one page is
// another moved by a given distance, every mark within one pixel of where it belongs.
#include <QImage>
#include <QPointF>
#include <QString>

namespace raster {

constexpr int Dpi = 100;

struct Page {
    QImage image;    // grey, 8 bits
    QPointF origin;  // where the page's top left corner lies in the image, in pixels
};

// Page `page` (from 1) of the file. `turnBack`: the page carries a landscape page turned a quarter
// to the left, as CUPS puts it on portrait paper; the picture is turned back.
Page render(const QString& file, int page, bool turnBack = false);

// Empty when every mark of `printed` lies within a pixel of a mark of `expected` moved by `shift`
// points right and down, and every mark of `expected` so moved within a pixel of one of `printed`;
// else what differs, and how far the printed page seems to lie from the expected one.
QString mismatch(const Page& printed, const Page& expected, QPointF shift);

}  // namespace raster
