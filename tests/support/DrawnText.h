#pragma once
// The characters a widget draws, with all its children, as the painter receives them: each with the
// rectangle its ink covers and the clip it was drawn in, in pixels of the widget. The ink comes from
// the outlines of the font the painter was given, so two characters whose ink boxes meet would show
// touching or overlapping on screen.
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

class QWidget;

struct DrawnGlyph {
    QChar character;
    QString run;      // the text drawn in one call (one line of a caption or a box)
    int runIndex = 0; // which call drew it: characters of one call are placed by the font itself
    QFont font;
    QRectF ink;
    QRectF clip;      // the area the painter could draw in
    qreal baseline = 0;
};

// Renders `widget` and returns every visible character drawn (blanks leave no ink and are left out).
QVector<DrawnGlyph> drawnGlyphs(QWidget& widget);

// Renders `widget` and returns the texts it draws, one per line of text: the pieces the painter gets
// one after another on the same baseline in the same clip (a text is drawn in several pieces where its
// characters come from several fonts) are one text.
QStringList drawnTexts(QWidget& widget);
