#pragma once
// Fitting a text into a box on paper: wrapped between any two characters, shrunk in half-point
// steps until the lines fit, and placed by its alignment.
#include "forms/FormDesign.h"

#include <QString>

class PrintCanvas;

enum class HAlign { Left = 0, Right = 1, Centre = 2 };
enum class VAlign { Top = 0, Bottom = 1, Centre = 2 };

HAlign horizontalAlignment(Align align);

struct FittedText {
    int lines = 1;
    QString text;        // lines joined by CR (a CR LF of the original text stays as CR LF)
    double size = 0;     // the point size the text fits at
    int offsetX = 0;     // of the first line inside the box, twips
    int offsetY = 0;
};

// Wraps `text` into lines no wider than boxWidth and shrinks the canvas's font by 0.5 point until
// the lines (each as high as "字") fit boxHeight; the fitting never enlarges and never goes below
// 1 point: a text too tall even then is printed at 1 point, wrapped for that size. A character
// wider than the box on its own shrinks the font down to 1 point and is then put on a line by
// itself; a blank that does not fit at the start of a line is dropped. The canvas is left at the
// fitted size.
FittedText FitTextInBox(PrintCanvas& canvas, int boxWidth, int boxHeight, const QString& text, HAlign hAlign,
                        VAlign vAlign);

// The text without spaces and tabs.
QString RemoveBlanks(const QString& text);

// The lines of a fitted text: broken at CR, a CR LF pair counting as one break.
QStringList FittedLines(const QString& fitted);

// Prints a fitted text with its first line's top left corner at (x0, y0) in the current font. Each
// further line stands `lineSpacing` heights of "中" below the one before; centred lines are centred
// on the first, the others start at x0.
void DrawFittedText(PrintCanvas& canvas, const FittedText& fit, int x0, int y0, HAlign hAlign, double lineSpacing);
