/*
 * Keeps the document state shared by every canvas. The first drawing opens the document, a
 * requested page starts at the next drawing, and the first failure stops all drawing. endDoc or
 * abortDoc then finishes or withdraws the document.
 */
#include "printing/PrintCanvas.h"

void PrintCanvas::setFontName(const QString& name)
{
    m_fontName = name;
    fontChanged();
}

void PrintCanvas::setFontSize(double points)
{
    m_fontSize = points;
    fontChanged();
}

void PrintCanvas::setBold(bool bold)
{
    m_bold = bold;
    fontChanged();
}

void PrintCanvas::fail(const QString& why)
{
    // Only the first failure is kept, so its reason is the one reported.
    if (m_failed)
        return;
    m_failed = true;
    // An empty reason from the device gets a generic printer-error text.
    m_failure = why.isEmpty() ? QStringLiteral("打印机出错") : why;
}

void PrintCanvas::withdraw()
{
    // m_partialOut is never cleared, so abortDoc keeps reporting a withdrawal that failed earlier.
    if (!withdrawDocument())
        m_partialOut = true;
}

bool PrintCanvas::ensurePageOpen()
{
    if (failed())
        return false;
    QString why;
    if (!m_open) {
        if (!startDocument(why)) {
            fail(why);
            return false;
        }
        m_open = true;
        // Opening the document starts its first page, so a page asked for before that needs no
        // extra start.
        m_pagePending = false;
        return true;
    }
    if (m_pagePending) {
        if (!startPage(why)) {
            fail(why);
            return false;
        }
        m_pagePending = false;
    }
    return true;
}

void PrintCanvas::drawText(const QPointF& topLeft, const QString& text)
{
    // An empty text opens the page like any drawing but leaves nothing on it.
    if (ensurePageOpen() && !text.isEmpty())
        putText(topLeft, text);
}

void PrintCanvas::drawLine(const QPointF& from, const QPointF& to)
{
    if (ensurePageOpen())
        putLine(from, to);
}

bool PrintCanvas::newPage()
{
    if (failed())
        return false;
    // Started when the next drawing comes, so a last new page never leaves a blank sheet.
    if (m_open)
        m_pagePending = true;
    return true;
}

bool PrintCanvas::endDoc()
{
    // With no document open, ending reports only whether the canvas failed earlier.
    if (!m_open)
        return !failed();
    // The open state is cleared first, so the document counts as closed whether finishing works or
    // not.
    m_open = false;
    m_pagePending = false;
    if (failed()) {
        withdraw();
        return false;
    }
    QString why;
    if (!finishDocument(why)) {
        fail(why);
        return false;
    }
    return true;
}

bool PrintCanvas::abortDoc()
{
    if (m_open)
        withdraw();
    m_open = false;
    m_pagePending = false;
    // False when this or an earlier withdrawal on this canvas could not take back what the device
    // had received.
    return !m_partialOut;
}
