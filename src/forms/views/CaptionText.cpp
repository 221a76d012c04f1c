#include "forms/views/CaptionText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// A character whose ink stands for the ideographs' full height: every line's baseline is placed by
// it, so the lines of a caption stand alike whatever characters they hold.
const QString kInkSample = QStringLiteral("国");

struct Arranged {
    QFont font;  // the font the lines are drawn in
    QVector<CaptionLine> lines;
    QVector<QPointF> origins;  // where each line's text starts on its baseline
};

// The caption's lines as the design font wraps them at the box's width, without the blanks they end
// with (those leave no ink).
QStringList wrappedLines(const QRect& box, const QString& text, const QFont& font, const QPaintDevice* device)
{
    QString shown = text;
    shown.replace(QLatin1Char(' '), QChar(0x2002));  // en space: half an em, as in the forms' fonts
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    QTextLayout layout(shown, font, const_cast<QPaintDevice*>(device));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, box.width()));
        QString part = shown.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    return lines;
}

// The ink of a text relative to its origin on the baseline, in pixels of the device: the outlines of
// its characters (the font metrics' ink boxes are rounded out to whole pixels, which would make the
// characters look a pixel or two taller than they are).
QRectF textInk(const QString& text, const QFont& font, const QPaintDevice* device)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const qreal scale = QFontMetricsF(font, const_cast<QPaintDevice*>(device)).ascent() / QFontMetricsF(font).ascent();
    const QRectF r = path.boundingRect();
    QRectF ink(r.topLeft() * scale, r.size() * scale);
    if (font.underline() && !ink.isEmpty()) {
        // The underline is ink of its own below the characters: the painter draws it on whole
        // pixel rows, its offset rounded up, and it may take a row more than its width.
        const QFontMetricsF fm(font, const_cast<QPaintDevice*>(device));
        const qreal bottom = std::ceil(fm.underlinePos()) + fm.lineWidth() + 1;
        ink = ink.united(QRectF(ink.left(), fm.underlinePos(), ink.width(), bottom - fm.underlinePos()));
    }
    return ink;
}

// The ink of all the lines relative to their baseline, in a font.
QRectF inkExtent(const QStringList& lines, const QFont& font, const QPaintDevice* device)
{
    QRectF extent = textInk(kInkSample, font, device);
    for (const QString& line : lines)
        if (!line.isEmpty())
            extent = extent.united(textInk(line, font, device));
    return extent;
}

Arranged arrange(const QRect& box, const QString& text, const QFont& font, Qt::Alignment align,
                 const QPaintDevice* device)
{
    Arranged out;
    out.font = font;
    const QStringList lines = wrappedLines(box, text, font, device);
    const int n = int(lines.size());
    if (n == 0)
        return out;
    const qreal em = font.pointSizeF() * device->logicalDpiY() / 72.0;

    // Lines as far apart as the box lets them, up to the font's own line spacing (as in the
    // multi-line boxes); at least one em apart unless the box is not tall enough for that.
    const qreal spacing = QFontMetricsF(font, const_cast<QPaintDevice*>(device)).lineSpacing();
    const qreal pitch = n > 1 ? std::min(qreal(box.height()) / n, std::max(em, spacing)) : em;
    // Each line's ink fits its pitch with clear space to the next line (a sixth of an em: the
    // characters' edges are smoothed into the pixels around them), and a single line fits its box:
    // where the font's characters are taller, they are drawn smaller on the same lines.
    const qreal room = n > 1 ? pitch - std::max<qreal>(2, em / 6) : box.height();
    QRectF extent = inkExtent(lines, out.font, device);
    for (int pass = 0; pass < 10 && extent.height() > room && room > 0; ++pass) {
        out.font.setPointSizeF(out.font.pointSizeF() * std::min(0.995, room / extent.height()));
        extent = inkExtent(lines, out.font, device);
    }

    const QFontMetricsF fm(out.font, const_cast<QPaintDevice*>(device));
    // A single line stands on an em-high line from the box's top, as far as the box is that tall.
    const qreal slot = n > 1 ? pitch : std::min<qreal>(box.height(), std::max(em, extent.height()));
    for (int i = 0; i < n; ++i) {
        qreal baseline = box.top() + i * pitch + (slot - extent.height()) / 2 - extent.top();
        if (n == 1) {
            // On a whole pixel, so an underline falls on the same row wherever the line is drawn.
            for (const qreal whole : {std::round(baseline), std::floor(baseline), std::ceil(baseline)})
                if (whole + extent.top() >= box.top() && whole + extent.bottom() <= box.top() + box.height()) {
                    baseline = whole;
                    break;
                }
        }
        const qreal width = fm.horizontalAdvance(lines[i]);
        const qreal x = (align & Qt::AlignHCenter) ? box.left() + (box.width() - width) / 2
                        : (align & Qt::AlignRight) ? box.left() + box.width() - width
                                                   : box.left();
        const QRectF ink = lines[i].isEmpty() ? QRectF() : textInk(lines[i], out.font, device);
        out.lines.append({lines[i], ink.isEmpty() ? QRectF() : ink.translated(x, baseline)});
        out.origins.append(QPointF(x, baseline));
    }
    return out;
}

}  // namespace

QVector<CaptionLine> layoutCaption(const QRect& box, const QString& text, const QFont& font, Qt::Alignment align,
                                   const QPaintDevice* device, QFont* drawnFont)
{
    if (text.isEmpty())
        return {};
    const Arranged a = arrange(box, text, font, align, device);
    if (drawnFont)
        *drawnFont = a.font;
    return a.lines;
}

void drawCaption(QPainter& painter, const QRect& box, const QString& text, const QFont& font, Qt::Alignment align)
{
    if (text.isEmpty())
        return;
    const Arranged a = arrange(box, text, font, align, painter.device());
    painter.setFont(a.font);
    for (int i = 0; i < a.lines.size(); ++i)
        painter.drawText(a.origins[i], a.lines[i].text);
}
