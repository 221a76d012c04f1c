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
const QChar kBlank(0x2002);  // en space

// The caption as drawn: a blank is half an em wide, as in the forms' fonts (an en space), and a line
// break is a line separator.
QString shownText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char(' '), kBlank);
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    return shown;
}

// The caption's lines as the design font wraps them at the box's width, without the blanks they end
// with (those leave no ink).
QStringList wrappedLines(const QRect& box, const QString& shown, const QFont& font, const QPaintDevice* device)
{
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

ArrangedCaption arrange(const QRect& box, const QString& text, const QFont& font, Qt::Alignment align,
                        const QPaintDevice* device)
{
    ArrangedCaption out;
    out.font = font;
    const QStringList lines = wrappedLines(box, shownText(text), font, device);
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
    // where the font's characters are taller, they are drawn smaller on the same lines. So are those
    // of a line that cannot wrap (a single word) and is wider than its box.
    const qreal room = n > 1 ? pitch - std::max<qreal>(2, em / 6) : box.height();
    const qreal width = box.width();
    QRectF extent = inkExtent(lines, out.font, device);
    auto widest = [&lines, &out, device, align, width] {
        qreal wide = 0;
        for (const QString& line : lines) {
            if (line.isEmpty())
                continue;
            // Left-aligned text starts at the box's left edge, and so on: the ink as far as it goes.
            const QRectF ink = textInk(line, out.font, device);
            const qreal advance = QFontMetricsF(out.font, const_cast<QPaintDevice*>(device)).horizontalAdvance(line);
            const qreal span = (align & Qt::AlignHCenter) ? std::max(ink.right() - advance / 2, advance / 2 - ink.left()) * 2
                               : (align & Qt::AlignRight) ? advance - ink.left()
                                                          : ink.right();
            wide = std::max(wide, span);
        }
        return wide > width ? wide : 0;
    };
    for (int pass = 0; pass < 10; ++pass) {
        const qreal tall = extent.height() > room && room > 0 ? room / extent.height() : 1;
        const qreal wide = widest();
        const qreal scale = std::min(tall, wide > 0 ? width / wide : 1);
        if (scale >= 1)
            break;
        out.font.setPointSizeF(out.font.pointSizeF() * std::min(0.995, scale));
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
    const ArrangedCaption a = arrange(box, text, font, align, device);
    if (drawnFont)
        *drawnFont = a.font;
    return a.lines;
}

ArrangedCaption arrangeCaption(const QRect& box, const QString& text, const QFont& font, Qt::Alignment align,
                               const QPaintDevice* device)
{
    if (text.isEmpty())
        return {font, {}, {}};
    return arrange(box, text, font, align, device);
}

void drawArrangedCaption(QPainter& painter, const ArrangedCaption& caption)
{
    if (caption.lines.isEmpty())
        return;
    painter.setFont(caption.font);
    for (int i = 0; i < caption.lines.size(); ++i)
        painter.drawText(caption.origins[i], caption.lines[i].text);
}

void drawCaption(QPainter& painter, const QRect& box, const QString& text, const QFont& font, Qt::Alignment align)
{
    drawArrangedCaption(painter, arrangeCaption(box, text, font, align, painter.device()));
}

QRect boxOverBlanks(const QRect& underBox, const QString& underText, const QFont& underFont, Qt::Alignment underAlign,
                    const QPaintDevice* device, const QRect& box, const QString& text, QFont* font)
{
    // Where the caption's first line stands (the screen font may wrap what the paper's keeps on one).
    const QVector<CaptionLine> own = layoutCaption(box, text, *font, Qt::AlignLeft, device);
    const QRectF ink = own.isEmpty() ? QRectF() : own.first().ink;
    if (underText.isEmpty() || ink.isEmpty())
        return box;
    const ArrangedCaption under = arrange(underBox, underText, underFont, underAlign, device);
    const QFontMetricsF fm(under.font, const_cast<QPaintDevice*>(device));
    qreal bestOverlap = 0, runStart = 0, runEnd = 0, lineStart = 0;
    for (int i = 0; i < under.lines.size(); ++i) {
        const CaptionLine& line = under.lines[i];
        // The caption stands on this line: its characters' middle lies within the line's.
        if (line.ink.isEmpty() || ink.center().y() < line.ink.top() || ink.center().y() > line.ink.bottom())
            continue;
        const QString& chars = line.text;
        for (int a = 0; a < chars.size(); ++a) {
            if (chars[a] != kBlank)
                continue;
            int b = a;
            while (b < chars.size() && chars[b] == kBlank)
                ++b;
            if (b - a >= 2) {
                const qreal start = under.origins[i].x() + fm.horizontalAdvance(chars.left(a));
                const qreal end = under.origins[i].x() + fm.horizontalAdvance(chars.left(b));
                const qreal overlap = std::min<qreal>(end, box.left() + box.width()) - std::max<qreal>(start, box.left());
                if (overlap > bestOverlap) {
                    bestOverlap = overlap;
                    runStart = start;
                    runEnd = end;
                    lineStart = under.origins[i].x();
                }
            }
            a = b;
        }
    }
    if (bestOverlap <= 0)
        return box;
    // A quarter of an em between the caption and the characters after the run, as a blank keeps them.
    const qreal clearance = under.font.pointSizeF() * device->logicalDpiX() / 72.0 / 4;
    // Where the caption stands in the run, in the size the run would have in the font of the design:
    // the caption keeps that place in the run as drawn (the characters under it may be drawn smaller).
    const qreal scale = under.font.pointSizeF() / underFont.pointSizeF();
    const qreal into = std::max<qreal>(0, box.left() - (lineStart + (runStart - lineStart) / scale));
    const int left = int(std::ceil(runStart + into * scale));
    const int right = std::min(box.left() + box.width(), int(std::floor(runEnd - clearance)));
    const QRect over(left, box.top(), std::max(1, right - left), box.height());
    // On one line, smaller where the run is shorter than the caption as the screen font sets it (the
    // screen draws some sizes alike, so in steps until it fits).
    const QString shown = shownText(text);
    for (int pass = 0; pass < 20; ++pass) {
        const qreal advance = QFontMetricsF(*font, const_cast<QPaintDevice*>(device)).horizontalAdvance(shown);
        if (advance <= over.width() || font->pointSizeF() <= 1)
            break;
        font->setPointSizeF(std::max(1.0, font->pointSizeF() * std::min(0.97, over.width() / advance)));
    }
    return over;
}
