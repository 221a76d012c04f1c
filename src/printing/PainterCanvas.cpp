#include "printing/PainterCanvas.h"

#include "printing/PaperFonts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>

PainterCanvas::PainterCanvas(PaperDevice& device) : m_device(device) {}

PainterCanvas::PainterCanvas(std::unique_ptr<PaperDevice> device) : m_owned(std::move(device)), m_device(*m_owned) {}

PainterCanvas::~PainterCanvas()
{
    if (m_open)
        abortDoc();
}

bool PainterCanvas::setA4Paper(PaperOrientation orientation) { return m_device.setA4Paper(orientation); }
QSizeF PainterCanvas::paperSize() const { return m_device.paperSize(); }
QSizeF PainterCanvas::printableSize() const { return m_device.printableSize(); }

QFont PainterCanvas::currentFont() const { return paperFont(m_fontName, m_fontSize, m_bold); }

void PainterCanvas::setFontName(const QString& name)
{
    m_fontName = name;
    if (m_open)
        m_painter.setFont(currentFont());
}

void PainterCanvas::setFontSize(double points)
{
    m_fontSize = points;
    if (m_open)
        m_painter.setFont(currentFont());
}

void PainterCanvas::setBold(bool bold)
{
    m_bold = bold;
    if (m_open)
        m_painter.setFont(currentFont());
}

double PainterCanvas::textWidth(const QString& text) const
{
    return QFontMetricsF(currentFont(), &m_device.paintDevice()).horizontalAdvance(text);
}

double PainterCanvas::textHeight(const QString&) const
{
    // One line of the font, whatever the text (the printer's TextHeight of a single line).
    return QFontMetricsF(currentFont(), &m_device.paintDevice()).height();
}

void PainterCanvas::fail(const QString& why)
{
    if (m_failure.isEmpty())
        m_failure = why;
}

bool PainterCanvas::readyToDraw()
{
    if (failed())
        return false;
    if (!m_open) {
        if (!m_device.begin(m_painter)) {
            fail(m_device.errorText());
            return false;
        }
        m_open = true;
        m_pagePending = false;
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
        m_painter.setFont(currentFont());
        return true;
    }
    if (m_pagePending) {
        if (!m_device.newPage()) {
            fail(m_device.errorText());
            return false;
        }
        m_pagePending = false;
    }
    return true;
}

void PainterCanvas::drawText(const QPointF& topLeft, const QString& text)
{
    if (!readyToDraw() || text.isEmpty())
        return;
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    m_painter.setPen(foreColor());
    m_painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

void PainterCanvas::drawLine(const QPointF& from, const QPointF& to)
{
    if (!readyToDraw())
        return;
    QPen pen(foreColor(), drawWidth() * TwipsPerDot, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.drawLine(from, to);
}

bool PainterCanvas::newPage()
{
    if (failed())
        return false;
    // Started when the next drawing comes, so a last new page never leaves a blank sheet.
    if (m_open)
        m_pagePending = true;
    return true;
}

bool PainterCanvas::endDoc()
{
    if (!m_open)
        return !failed();
    m_open = false;
    m_pagePending = false;
    if (failed()) {
        m_partialOut = !m_device.abort(m_painter) || m_partialOut;
        return false;
    }
    if (!m_device.end(m_painter)) {
        fail(m_device.errorText());
        return false;
    }
    return true;
}

bool PainterCanvas::abortDoc()
{
    if (m_open)
        m_partialOut = !m_device.abort(m_painter) || m_partialOut;
    m_open = false;
    m_pagePending = false;
    return !m_partialOut;
}
