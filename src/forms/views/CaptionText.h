#pragma once
// Draws a caption inside its box as the paper form's fonts set it: lines one em apart, a blank half
// an em wide (the Windows CJK fonts are half-width for ASCII), wrapped at the box's width, from the
// box's top. Text that runs past the box is not clipped.
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

void drawCaption(QPainter& painter, const QRect& box, const QString& text, const QFont& font, Qt::Alignment align);
