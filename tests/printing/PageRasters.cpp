#include "PageRasters.h"

#include "PdfTools.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

namespace raster {

namespace {

// Rendered at twice the resolution and averaged down: lines without anti-aliasing, so that a thin
// line is at least half a pixel's grey wherever it falls; glyphs with it. A glyph then covers the
// same pixels, give or take one, wherever it falls within a pixel and whichever way it was turned
// when it was rendered.
constexpr int Fine = 2;

int grey(const QImage& img, int x, int y)
{
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() ? img.constScanLine(y)[x] : 255;
}
// A mark: at least about two fifths of the pixel covered. Any ink at all is enough to answer a
// mark of the other page, so a stroke that rendered a little thinner there still counts.
bool mark(const QImage& img, int x, int y) { return grey(img, x, y) < 160; }
bool ink(const QImage& img, int x, int y) { return grey(img, x, y) < 250; }

// Marks of `a` with no ink of `b` within one pixel of their place in `b`: their place in `a` less
// `shift` pixels.
int strays(const QImage& a, const QImage& b, QPointF shift, QPoint* first)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!mark(a, x, y))
                continue;
            const int bx = qRound(x - shift.x()), by = qRound(y - shift.y());
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = ink(b, bx + dx, by + dy);
            if (!near && count++ == 0)
                *first = QPoint(x, y);
        }
    return count;
}

// How far the marks of `a` lie right of and below those of `b`, in whole pixels: the shifts at
// which the counts of marks per column and per row agree best.
QPoint offset(const QImage& a, const QImage& b)
{
    auto profiles = [](const QImage& img) {
        QList<int> cols(img.width()), rows(img.height());
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (mark(img, x, y))
                    ++cols[x], ++rows[y];
        return std::pair{cols, rows};
    };
    auto best = [](const QList<int>& p, const QList<int>& q) {
        int bestShift = 0;
        long long bestScore = -1;
        for (int s = -60; s <= 60; ++s) {
            long long score = 0;
            for (int i = 0; i < p.size(); ++i)
                if (i - s >= 0 && i - s < q.size())
                    score += qMin(p[i], q[i - s]);
            if (score > bestScore)
                bestScore = score, bestShift = s;
        }
        return bestShift;
    };
    const auto [ac, ar] = profiles(a);
    const auto [bc, br] = profiles(b);
    return QPoint(best(ac, bc), best(ar, br));
}

}  // namespace

QList<Page> render(const QString& file, TurnBack turn)
{
    QTemporaryDir dir;
    pdf::run(QStringLiteral("pdftoppm"),
             {QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(Dpi * Fine),
              QStringLiteral("-aa"), QStringLiteral("yes"), QStringLiteral("-aaVector"), QStringLiteral("no"), file,
              dir.filePath(QStringLiteral("page"))});
    const QList<QSizeF> sizes = pdf::pageSizes(file);
    // page-1.png, page-2.png, ... (numbers as wide as the last one's): in page order by name.
    const QStringList names = QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    QList<Page> pages;
    for (int i = 0; i < names.size(); ++i) {
        const QImage img(dir.filePath(names[i]));
        QImage whole(QSize((img.width() + Fine - 1) / Fine, (img.height() + Fine - 1) / Fine) * Fine,
                     QImage::Format_Grayscale8);
        whole.fill(Qt::white);
        QPainter(&whole).drawImage(0, 0, img);
        const QImage averaged = whole.scaled(whole.size() / Fine, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pages.append(turnedBack({averaged.convertToFormat(QImage::Format_Grayscale8), QPointF(), sizes.value(i)}, turn));
    }
    return pages;
}

Page turnedBack(const Page& page, TurnBack turn)
{
    if (turn == TurnBack::None)
        return page;
    // Turned back, the part of a pixel by which the sheet fell short of the image's last whole
    // pixel lies at the left (turned clockwise) or at the top.
    Page turned{QImage(), page.origin.transposed(), page.points.transposed()};
    if (turn == TurnBack::Clockwise) {
        turned.origin.setX(page.image.height() - page.points.height() * Dpi / 72.0 - page.origin.y());
        turned.image = page.image.transformed(QTransform().rotate(90));
    } else {
        turned.origin.setY(page.image.width() - page.points.width() * Dpi / 72.0 - page.origin.x());
        turned.image = page.image.transformed(QTransform().rotate(-90));
    }
    return turned;
}

QString mismatch(const Page& printed, const Page& expected, QPointF shift)
{
    if (printed.image.isNull() || expected.image.isNull())
        return QStringLiteral("a page could not be rendered");
    const QPointF px = shift * (Dpi / 72.0) + printed.origin - expected.origin;
    QPoint extraAt, missingAt;
    const int extra = strays(printed.image, expected.image, px, &extraAt);
    const int missing = strays(expected.image, printed.image, -px, &missingAt);
    if (extra == 0 && missing == 0)
        return {};
    const QPoint moved = offset(printed.image, expected.image);
    return QStringLiteral("%1 printed pixels with nothing expected near them (first at %2,%3), %4 expected pixels "
                          "not printed (first at %5,%6); the printed page lies about %7 px right and %8 px down of "
                          "the expected one, which should be %9 and %10 px")
        .arg(extra)
        .arg(extraAt.x())
        .arg(extraAt.y())
        .arg(missing)
        .arg(missingAt.x())
        .arg(missingAt.y())
        .arg(moved.x())
        .arg(moved.y())
        .arg(px.x(), 0, 'f', 2)
        .arg(px.y(), 0, 'f', 2);
}

QString inkOutside(const Page& page, const QRectF& area)
{
    if (page.image.isNull())
        return QStringLiteral("the page could not be rendered");
    const QRectF inside(area.topLeft() * (Dpi / 72.0) + page.origin, area.size() * (Dpi / 72.0));
    int count = 0;
    QPoint first;
    for (int y = 0; y < page.image.height(); ++y)
        for (int x = 0; x < page.image.width(); ++x) {
            if (!ink(page.image, x, y))
                continue;
            // A pixel that reaches into the area may hold ink of a mark inside it.
            if (x + 1 > inside.left() && x < inside.right() && y + 1 > inside.top() && y < inside.bottom())
                continue;
            if (count++ == 0)
                first = QPoint(x, y);
        }
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels of ink outside the printable area (first at %2,%3)")
        .arg(count)
        .arg(first.x())
        .arg(first.y());
}

}  // namespace raster
