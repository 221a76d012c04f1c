#pragma once
// Draws a caption inside its box: a blank half an em wide (the Windows CJK fonts are half-width for
// ASCII), wrapped at the box's width as the design font sets it, from the box's top; the lines as far
// apart as the box lets them, up to the font's own line spacing. The screen's CJK fonts fill more of
// the em than the paper's, so where the characters of two lines would still touch (a vertical caption
// in a cell just as tall as its characters), or a line would run past the box, the characters are
// drawn smaller on the same lines. The paper keeps its own fitting.
#include <QFont>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;
class QPaintDevice;

struct CaptionLine {
    QString text;
    QRectF ink;  // the rectangle the line's characters cover
};

// The lines of a caption as drawCaption draws them on that device, and the font it draws them in.
QVector<CaptionLine> layoutCaption(const QRect& box, const QString& text, const QFont& font, Qt::Alignment align,
                                   const QPaintDevice* device, QFont* drawnFont = nullptr);

void drawCaption(QPainter& painter, const QRect& box, const QString& text, const QFont& font, Qt::Alignment align);
