#include "printing/RecordingCanvas.h"

namespace {
// Portrait A4 in twips, no margins.
constexpr double A4Short = 11906;
constexpr double A4Long = 16838;
}  // namespace

RecordingCanvas::RecordingCanvas() : paper(A4Short, A4Long), printable(A4Short, A4Long) {}

bool RecordingCanvas::setA4Paper(PaperOrientation orientation)
{
    if (refusesA4)
        return false;
    const bool landscape = orientation == PaperOrientation::Landscape;
    paper = landscape ? QSizeF(A4Long, A4Short) : QSizeF(A4Short, A4Long);
    printable = paper;
    return true;
}

void RecordingCanvas::setFontSize(double points)
{
    m_fontSize = points;
    fontSizesSet.append(points);
}

double RecordingCanvas::textWidth(const QString& text) const
{
    double ems = 0;
    for (const QChar c : text)
        ems += c.unicode() < 128 ? 0.5 : 1.0;
    return ems * m_fontSize * 20;
}

double RecordingCanvas::textHeight(const QString&) const { return m_fontSize * 20 * 1.25; }

bool RecordingCanvas::readyToDraw()
{
    if (failed())
        return false;
    if (!m_open) {
        if (failsToOpen) {
            m_failure = QStringLiteral("打印机无法打开");
            return false;
        }
        m_open = true;
        m_pagePending = false;
        pages = 1;
        texts.clear();
        lines.clear();
    } else if (m_pagePending) {
        m_pagePending = false;
        if (failsAtPage == pages + 1) {
            m_failure = QStringLiteral("打印机不能开始新的一页");
            return false;
        }
        ++pages;
    }
    return true;
}

void RecordingCanvas::drawText(const QPointF& topLeft, const QString& text)
{
    if (!readyToDraw())
        return;
    texts.append({topLeft, text, m_fontName, m_fontSize, m_bold, foreColor(), pages - 1});
}

void RecordingCanvas::drawLine(const QPointF& from, const QPointF& to)
{
    if (!readyToDraw())
        return;
    lines.append({from, to, drawWidth(), foreColor(), pages - 1});
}

bool RecordingCanvas::newPage()
{
    if (failed())
        return false;
    if (m_open)
        m_pagePending = true;
    return true;
}

bool RecordingCanvas::endDoc()
{
    if (!m_open)
        return !failed();
    m_open = false;
    m_pagePending = false;
    if (failed()) {
        ++aborted;
        m_partialOut = m_partialOut || (keepsWhatItGot && pages > 0);
        return false;
    }
    ++documents;
    return true;
}

bool RecordingCanvas::abortDoc()
{
    if (m_open) {
        ++aborted;
        m_partialOut = m_partialOut || (keepsWhatItGot && pages > 0);
    }
    m_open = false;
    m_pagePending = false;
    return !m_partialOut;
}

QStringList RecordingCanvas::textsOfPage(int page) const
{
    QStringList out;
    for (const RecordedText& t : texts)
        if (t.page == page)
            out.append(t.text);
    return out;
}
