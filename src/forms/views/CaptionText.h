#pragma once
// Draws a caption inside its box: a blank half an em wide (the Windows CJK fonts are half-width for
// ASCII), wrapped at the box's width as the design font sets it, from the box's top; the lines as far
// apart as the box lets them, up to the font's own line spacing. The screen's CJK fonts fill more of
// the em than the paper's, so where the characters of two lines would still touch (a vertical caption
// in a cell just as tall as its characters), or a line would run past the box, the characters are
// drawn smaller on the same lines; so are those of a single word wider than its box. A caption may be
// laid over a run of blanks of another (a note's bold heading over the gap left for it in the note's
// first line): on screen it is drawn inside that run as the screen font sets it. The paper keeps its
// own fitting.
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;
class QPaintDevice;

struct CaptionLine {
    QString text;
    QRectF ink;  // the rectangle the line's characters cover
};

// A caption laid out in its box for a device: the font its lines are drawn in (the given one, or
// smaller where its characters need it), its lines, and where each line's text starts on its baseline.
struct ArrangedCaption {
    QFont font;
    QVector<CaptionLine> lines;
    QVector<QPointF> origins;
};

// The caption as drawCaption lays it out on that device (no lines for an empty text). Drawn with
// drawArrangedCaption on a device of the same resolution, it shows as drawCaption draws it.
ArrangedCaption arrangeCaption(const QRect& box, const QString& text, const QFont& font, Qt::Alignment align,
                               const QPaintDevice* device);
void drawArrangedCaption(QPainter& painter, const ArrangedCaption& caption);

// The lines of a caption as drawCaption draws them on that device, and the font it draws them in.
QVector<CaptionLine> layoutCaption(const QRect& box, const QString& text, const QFont& font, Qt::Alignment align,
                                   const QPaintDevice* device, QFont* drawnFont = nullptr);

void drawCaption(QPainter& painter, const QRect& box, const QString& text, const QFont& font, Qt::Alignment align);

// The box to draw a left-aligned caption in that lies over another caption (the one under it, in
// `underBox`): where its characters, as drawn in its own `box`, stand on a line of the caption under
// it that has a run of blanks below the box, the box runs from its own left, or the run's start on
// screen if that is later, to a quarter of an em before the run ends, and `font` is made smaller as
// far as the caption needs to fit it on one line. Otherwise its own box and font.
QRect boxOverBlanks(const QRect& underBox, const QString& underText, const QFont& underFont, Qt::Alignment underAlign,
                    const QPaintDevice* device, const QRect& box, const QString& text, QFont* font);
