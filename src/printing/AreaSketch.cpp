/*
 * Fits the outline rings of the application state into the sketch rectangle and draws them through
 * a SketchCanvas, which here can be backed by a QPainter. RenderAreaSketch first takes the
 * bounding box of all corners, skipping ring separators. It then trims margins, picks one scale
 * for both axes and centres the shorter axis, writing each narrowed edge back into the state.
 * Finally it walks the rings, joining each corner to the one before and starting afresh at every
 * separator.
 */
#include "printing/AreaSketch.h"

#include "core/LeadingNumber.h"
#include "core/Rounding.h"
#include "shell/AppState.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

// One "(a,b)" group from `from` on; returns the index after its ")" or -1.
qsizetype readGroup(const QString& tag, qsizetype from, int& a, int& b)
{
    // Each mark is searched from `from` on, and the first "(", "," and ")" after it must come in
    // that order. For "(10,20)-(30,40)" the first call reads 10 and 20 and returns 7, where the
    // second search begins.
    const qsizetype open = tag.indexOf(QLatin1Char('('), from);
    const qsizetype comma = tag.indexOf(QLatin1Char(','), from);
    const qsizetype close = tag.indexOf(QLatin1Char(')'), from);
    if (open < 0 || comma < 0 || close < 0 || !(open < comma && comma < close))
        return -1;
    a = core::wholeNumber(core::leadingNumber(tag.mid(open + 1, comma - open - 1)));
    b = core::wholeNumber(core::leadingNumber(tag.mid(comma + 1, close - comma - 1)));
    return close + 1;
}

// A 0 or -1 in the X list ends a ring; the Y value at the same index is never looked at.
bool isSeparator(qint32 x) { return x == 0 || x == -1; }

}  // namespace

PainterSketchCanvas::PainterSketchCanvas(QPainter& painter, double unitsPerTwip, const QRect& clearRect)
    : m_painter(painter), m_unitsPerTwip(unitsPerTwip), m_clearRect(clearRect)
{
}

void PainterSketchCanvas::clear()
{
    if (m_clearRect.isValid())
        m_painter.eraseRect(m_clearRect);
}

void PainterSketchCanvas::line(const QPoint& from, const QPoint& to)
{
    m_painter.setPen(QPen(Qt::black, 0));
    m_painter.drawLine(from, to);
}

void PainterSketchCanvas::text(const QPoint& topLeft, const QString& text)
{
    m_painter.setPen(Qt::black);
    const QFontMetrics metrics(m_painter.font(), m_painter.device());
    // QPainter places text by its baseline, so adding the ascent, measured for the painter's
    // device, turns the top left corner into that baseline.
    m_painter.drawText(QPoint(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

double PainterSketchCanvas::fontSize() const { return m_painter.font().pointSizeF(); }

void PainterSketchCanvas::setFontSize(double points)
{
    QFont f = m_painter.font();
    f.setPointSizeF(points);
    m_painter.setFont(f);
}

bool ReadSketchRectangle(const QString& tag, int& x1, int& y1, int& x2, int& y2)
{
    int a = 0, b = 0, c = 0, d = 0;
    const qsizetype next = readGroup(tag, 0, a, b);
    if (next < 0 || readGroup(tag, next, c, d) < 0)
        return false;
    x1 = a, y1 = b, x2 = c, y2 = d;
    return true;
}

void RenderAreaSketch(SketchCanvas& canvas, unsigned char mode, AppState& state)
{
    if (mode == SketchScreen)
        canvas.clear();

    const QVector<qint32>& xs = state.PolyX;
    const QVector<qint32>& ys = state.PolyY;
    const qsizetype n = qMin(xs.size(), ys.size());
    // The minima start high so the first corner replaces them; if every entry is a separator they
    // stay above the maxima, and the check below returns.
    qint32 maxX = 0, maxY = 0, minX = 9999999, minY = 9999999;
    for (qsizetype i = 0; i < n; ++i) {
        if (isSeparator(xs[i]))
            continue;
        maxX = qMax(maxX, xs[i]);
        maxY = qMax(maxY, ys[i]);
        minX = qMin(minX, xs[i]);
        minY = qMin(minY, ys[i]);
    }
    const double dx = double(maxX) - minX;
    const double dy = double(maxY) - minY;

    // Margins of one sixteenth on every side.
    const double w = double(state.SketchX2) - state.SketchX1;
    const double h = double(state.SketchY2) - state.SketchY1;
    // Example: a rectangle 0..1600 by 0..800 loses 100 at the left and right and 50 at the top and
    // bottom, leaving 1400 by 700.
    state.SketchX1 = core::wholeNumber(state.SketchX1 + w / 16);
    state.SketchX2 = core::wholeNumber(state.SketchX2 - w / 16);
    state.SketchY1 = core::wholeNumber(state.SketchY1 + h / 16);
    state.SketchY2 = core::wholeNumber(state.SketchY2 - h / 16);
    const double w2 = double(state.SketchX2) - state.SketchX1;
    const double h2 = double(state.SketchY2) - state.SketchY1;
    if (w2 <= 0 || h2 <= 0 || (dx <= 0 && dy <= 0) || maxX < minX)
        return;  // no room or no extent: nothing to draw

    // One scale for both axes; the other axis is centred.
    float s;
    // The axis needing more outline units per canvas unit sets the scale. With an outline 2000 by
    // 500, 500/700 is below 2000/1400, so s is about 1.43. The outline is then 350 high, and Y1
    // and Y2 move in by 175 to 225 and 575. A zero extent gives a zero ratio, so the other axis
    // chooses and s stays above zero.
    if (dy / h2 >= dx / w2) {
        s = float(dy / h2);
        const double m = (w2 - dx / s) / 2;
        state.SketchX1 = core::wholeNumber(state.SketchX1 + m);
        state.SketchX2 = core::wholeNumber(state.SketchX2 - m);
    } else {
        s = float(dx / w2);
        const double m = (h2 - dy / s) / 2;
        state.SketchY1 = core::wholeNumber(state.SketchY1 + m);
        state.SketchY2 = core::wholeNumber(state.SketchY2 - m);
    }

    const bool labels = state.ShowPointLabels;
    const double oldSize = canvas.fontSize();
    if (labels)
        canvas.setFontSize(7.5);

    const int labelDx = core::wholeNumber(30 * canvas.unitsPerTwip());
    const int labelDy = core::wholeNumber(10 * canvas.unitsPerTwip());
    QPoint previous(0, 0);
    int k = 1;
    for (qsizetype i = 0; i < n; ++i) {
        if (isSeparator(xs[i])) {
            previous = QPoint(0, 0);
            continue;
        }
        // Y counts down from maxY, so larger Y values draw higher and north is up.
        const QPoint p(core::wholeNumber((xs[i] - minX) / double(s) + state.SketchX1),
                       core::wholeNumber((maxY - ys[i]) / double(s) + state.SketchY1));
        // A previous point of (0,0) marks a ring start: the first corner is only remembered, and
        // numbering restarts at 1.
        if (previous == QPoint(0, 0)) {
            previous = p;
            k = 1;
            continue;
        }
        canvas.line(previous, p);
        // Each segment numbers its start corner, so a ring's corners get 1, 2, ... in order and
        // its last corner gets no number.
        if (labels) {
            canvas.text(QPoint(previous.x() + labelDx, previous.y() + labelDy), QString::number(k));
            ++k;
        }
        previous = p;
    }

    if (labels)
        canvas.setFontSize(oldSize);
}
