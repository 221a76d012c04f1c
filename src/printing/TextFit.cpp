/*
 * Fits a text into a box by wrapping and shrinking, then works out where the first line goes, and
 * finally draws the lines. FitTextInBox calls wrap again at each smaller size until the lines fit
 * or the one-point floor is reached. The resulting CR-joined text is split again by FittedLines
 * for alignment and drawing. The canvas font is left at the fitted size, and DrawFittedText relies
 * on that, so the fit must come before the draw on the same canvas.
 */
#include "printing/TextFit.h"

#include "core/Rounding.h"
#include "printing/PrintCanvas.h"

#include <QPointF>
#include <QStringList>

namespace {

constexpr QChar CR = u'\r';
constexpr QChar LF = u'\n';
constexpr double Step = 0.5;
constexpr double Floor = 1.0;

bool isBlank(QChar c) { return c == u' '; }

enum class Pass { Wrapped, TooWide };

// One wrapping pass at the canvas's current size. TooWide when a character does not fit the box on
// its own and the font may still shrink.
Pass wrap(PrintCanvas& canvas, int boxWidth, const QString& text, QString& out, int& lines)
{
    out.clear();
    lines = 1;
    QString line;
    double lineWidth = 0;
    // Decided once per pass: a pass at 1.4 points or less never reports TooWide, so a too-wide
    // character then gets a line to itself.
    const bool mayShrink = canvas.fontSize() - Step >= Floor;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == CR) {
            if (i + 1 < text.size() && text.at(i + 1) == LF) {
                out += QStringLiteral("\r\n");
                ++lines;
                line.clear();
                lineWidth = 0;
                i += 2;
            } else {
                ++i;  // a lone CR is dropped
            }
            continue;
        }
        // Each character is measured alone. With a canvas measuring CJK at 20 twips per point, "字"
        // in a box 150 wide shrinks from 10 to 7.5 points, where it is exactly 150 wide.
        const double w = canvas.textWidth(QString(c));
        if (!isBlank(c) && w > boxWidth && mayShrink)
            return Pass::TooWide;
        // The test adds the lone width to the measured line, but after appending, the whole line
        // is measured again, so kerning or other context shows up in lineWidth.
        if (lineWidth + w > boxWidth) {
            if (line.isEmpty()) {
                if (isBlank(c)) {
                    ++i;  // a blank wider than the box has no place on any line
                    continue;
                }
                // A character wider than the box at the smallest size stands on a line of its own.
            } else {
                out += CR;
                ++lines;
                line.clear();
                lineWidth = 0;
                continue;  // the character starts the next line
            }
        }
        line += c;
        out += c;
        lineWidth = canvas.textWidth(line);
        ++i;
    }
    return Pass::Wrapped;
}

}  // namespace

FittedText FitTextInBox(PrintCanvas& canvas, int boxWidth, int boxHeight, const QString& text, HAlign hAlign,
                        VAlign vAlign)
{
    FittedText fit;
    for (;;) {
        // Measured again on every pass, because each pass may have shrunk the font.
        const double lineHeight = canvas.textHeight(QStringLiteral("字"));
        if (wrap(canvas, boxWidth, text, fit.text, fit.lines) == Pass::TooWide) {
            canvas.setFontSize(canvas.fontSize() - Step);
            continue;
        }
        // Example: three lines at 250 twips each need 750, so a box 700 high shrinks the font by
        // half a point and wraps again.
        if (fit.lines * lineHeight <= boxHeight)
            break;
        if (canvas.fontSize() - Step >= Floor) {
            canvas.setFontSize(canvas.fontSize() - Step);
            continue;
        }
        // No text prints below one point: the last wrapping (made at one point or a little more)
        // stands, overflowing the box's height.
        canvas.setFontSize(qMin(canvas.fontSize(), Floor));
        break;
    }
    fit.size = canvas.fontSize();

    // Only the first line's width positions the text; DrawFittedText centres the later lines on
    // it.
    const QString first = fit.lines > 1 ? FittedLines(fit.text).value(0) : fit.text;
    const double w1 = canvas.textWidth(first);
    switch (hAlign) {
    case HAlign::Left: fit.offsetX = 20; break;
    case HAlign::Right: fit.offsetX = core::wholeNumber(boxWidth - w1 - 20); break;
    case HAlign::Centre: fit.offsetX = core::wholeNumber((boxWidth - w1) / 2); break;
    }
    // The vertical offset uses the height of "中" after fitting, while fitting itself measured "字".
    const double h1 = canvas.textHeight(QStringLiteral("中"));
    switch (vAlign) {
    case VAlign::Top: fit.offsetY = 20; break;
    case VAlign::Bottom: fit.offsetY = core::wholeNumber(boxHeight - fit.lines * h1 - 20); break;
    case VAlign::Centre: fit.offsetY = core::wholeNumber((boxHeight - fit.lines * h1) / 2); break;
    }
    return fit;
}

QString RemoveBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != u' ' && c != u'\t')
            out += c;
    return out;
}

QStringList FittedLines(const QString& fitted)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < fitted.size(); ++i) {
        const QChar c = fitted.at(i);
        if (c == CR) {
            lines.append(line);
            line.clear();
            // A lone CR breaks a line here too. A trailing CR yields a last line that is empty,
            // and empty text yields one empty line.
            if (i + 1 < fitted.size() && fitted.at(i + 1) == LF)
                ++i;
        } else {
            line += c;
        }
    }
    lines.append(line);
    return lines;
}

HAlign horizontalAlignment(Align align)
{
    switch (align) {
    case Align::Right: return HAlign::Right;
    case Align::Center: return HAlign::Centre;
    // Any other alignment, including justified or unset ones, prints from the left.
    default: return HAlign::Left;
    }
}

void DrawFittedText(PrintCanvas& canvas, const FittedText& fit, int x0, int y0, HAlign hAlign, double lineSpacing)
{
    if (fit.lines <= 1) {
        canvas.drawText(QPointF(x0, y0), fit.text);
        return;
    }
    const QStringList lines = FittedLines(fit.text);
    const double firstWidth = canvas.textWidth(lines.first());
    int y = y0;
    for (int i = 0; i < lines.size(); ++i) {
        int x = x0;
        if (hAlign == HAlign::Centre && i > 0)
            x += core::wholeNumber((firstWidth - canvas.textWidth(lines[i])) / 2);
        canvas.drawText(QPointF(x, y), lines[i]);
        // The step is rounded on each line, so the rounding of each step adds up down the lines.
        y += core::wholeNumber(lineSpacing * canvas.textHeight(QStringLiteral("中")));
    }
}
