/*
 * Draws pages through a QPainter on a PaperDevice and measures text on that same device. The base
 * class opens the document and pages and then calls putText and putLine. Font metrics are cached
 * until the font, the paper or the open state changes. Prime signs are split into runs, so they
 * can be measured and drawn in their own face.
 */
#include "printing/PainterCanvas.h"

#include "printing/PaperFonts.h"

#include <QPagedPaintDevice>

#include <algorithm>

PainterCanvas::PainterCanvas(PaperDevice& device) : m_device(device) {}

// m_owned is declared before m_device, so it is already set when m_device binds to it.
PainterCanvas::PainterCanvas(std::unique_ptr<PaperDevice> device) : m_owned(std::move(device)), m_device(*m_owned) {}

PainterCanvas::~PainterCanvas()
{
    // Abandons a document still open at destruction, so nothing half drawn is handed on.
    if (documentOpen())
        abortDoc();
}

namespace {

bool hasPrimeSign(const QString& text) { return std::any_of(text.begin(), text.end(), isPrimeSign); }

}  // namespace

bool PainterCanvas::setA4Paper(PaperOrientation orientation)
{
    // The cached metrics were measured on the device before its paper changed, so they are dropped
    // and rebuilt at the next use.
    m_metrics.reset();
    m_primeMetrics.reset();
    return m_device.setA4Paper(orientation);
}
QSizeF PainterCanvas::paperSize() const { return m_device.paperSize(); }
QSizeF PainterCanvas::printableSize() const { return m_device.printableSize(); }

QFont PainterCanvas::currentFont() const { return paperFont(fontName(), fontSize(), bold()); }

const QFontMetricsF& PainterCanvas::metrics() const
{
    // The metrics are built lazily and kept until fontChanged, setA4Paper or startDocument resets
    // them.
    if (!m_metrics)
        m_metrics.emplace(currentFont(), &m_device.paintDevice());
    return *m_metrics;
}

const QFontMetricsF& PainterCanvas::primeMetrics() const
{
    if (!m_primeMetrics)
        m_primeMetrics.emplace(primeSignFont(currentFont()), &m_device.paintDevice());
    return *m_primeMetrics;
}

void PainterCanvas::fontChanged()
{
    m_metrics.reset();
    m_primeMetrics.reset();
    // Before a document opens there is no active painter; startDocument sets the font once the
    // document is open.
    if (documentOpen())
        m_painter.setFont(currentFont());
}

double PainterCanvas::textWidth(const QString& text) const
{
    // Without a prime sign the whole text is measured in one call. Otherwise the runs are summed,
    // each in its own face.
    if (!hasPrimeSign(text))
        return metrics().horizontalAdvance(text);
    double width = 0;
    for (const PaperRun& run : paperRuns(text))
        width += (run.primeSigns ? primeMetrics() : metrics()).horizontalAdvance(run.text);
    return width;
}

double PainterCanvas::textHeight(const QString&) const
{
    // One line of the font, whatever the text (the printer's TextHeight of a single line).
    return metrics().height();
}

bool PainterCanvas::startDocument(QString& why)
{
    if (!m_device.begin(m_painter)) {
        why = m_device.errorText();
        return false;
    }
    m_metrics.reset();  // measured on the device as it is while printing
    m_primeMetrics.reset();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setFont(currentFont());
    return true;
}

bool PainterCanvas::startPage(QString& why)
{
    if (m_device.newPage())
        return true;
    why = m_device.errorText();
    return false;
}

bool PainterCanvas::finishDocument(QString& why)
{
    if (m_device.end(m_painter))
        return true;
    why = m_device.errorText();
    return false;
}

QString PainterCanvas::notice() const { return m_device.warningText(); }

bool PainterCanvas::withdrawDocument() { return m_device.abort(m_painter); }

void PainterCanvas::putText(const QPointF& topLeft, const QString& text)
{
    // The baseline comes from the text font's ascent, so prime runs drawn in the other face sit on
    // the same line as the text around them.
    const QFont font = m_painter.font();
    const QFontMetricsF metrics(font, m_painter.device());
    const double baseline = topLeft.y() + metrics.ascent();
    m_painter.setPen(foreColor());
    if (!hasPrimeSign(text)) {
        m_painter.drawText(QPointF(topLeft.x(), baseline), text);
        return;
    }
    double x = topLeft.x();
    for (const PaperRun& run : paperRuns(text)) {
        const QFont runFont = run.primeSigns ? primeSignFont(font) : font;
        m_painter.setFont(runFont);
        m_painter.drawText(QPointF(x, baseline), run.text);
        x += QFontMetricsF(runFont, m_painter.device()).horizontalAdvance(run.text);
    }
    // The text font is put back, since each prime run switched the painter's font.
    m_painter.setFont(font);
}

void PainterCanvas::putLine(const QPointF& from, const QPointF& to)
{
    // Widths in 1/600-inch dots become twips. For example, draw width 2 gives a 4.8-twip pen.
    QPen pen(foreColor(), drawWidth() * TwipsPerDot, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.drawLine(from, to);
}
