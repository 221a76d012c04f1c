/*
 * A canvas that measures text with fixed sums and records what it is asked to draw, so tests can
 * check layout and failure handling without a printer. The test fields choose how the fake printer
 * behaves. The protected overrides count pages, documents and withdrawals, and tag each text and
 * line with its page.
 */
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
    PrintCanvas::setFontSize(points);
    fontSizesSet.append(points);
}

double RecordingCanvas::textWidth(const QString& text) const
{
    double ems = 0;
    for (const QChar c : text)
        ems += c.unicode() < 128 ? 0.5 : 1.0;
    // Example: "A字" at 10 points is (0.5 + 1) × 10 × 20 = 300 twips wide.
    return ems * fontSize() * 20;
}

double RecordingCanvas::textHeight(const QString&) const { return fontSize() * 20 * 1.25; }

bool RecordingCanvas::startDocument(QString& why)
{
    if (failsToOpen) {
        why = QStringLiteral("打印机无法打开");
        return false;
    }
    // The first page counts as open from the start, so drawing before any startPage lands on page
    // 0. The records cover only the latest document.
    pages = 1;
    texts.clear();
    lines.clear();
    return true;
}

bool RecordingCanvas::startPage(QString& why)
{
    // With the first page already counted, the page started here is number pages + 1, which is
    // compared with failsAtPage.
    if (failsAtPage == pages + 1) {
        why = QStringLiteral("打印机不能开始新的一页");
        return false;
    }
    ++pages;
    return true;
}

bool RecordingCanvas::finishDocument(QString&)
{
    ++documents;
    return true;
}

bool RecordingCanvas::withdrawDocument()
{
    ++aborted;
    // The withdrawal fails only when keepsWhatItGot is set and the document has pages.
    return !(keepsWhatItGot && pages > 0);
}

void RecordingCanvas::putText(const QPointF& topLeft, const QString& text)
{
    texts.append({topLeft, text, fontName(), fontSize(), bold(), foreColor(), pages - 1});
}

void RecordingCanvas::putLine(const QPointF& from, const QPointF& to)
{
    lines.append({from, to, drawWidth(), foreColor(), pages - 1});
}

QStringList RecordingCanvas::textsOfPage(int page) const
{
    QStringList out;
    for (const RecordedText& t : texts)
        if (t.page == page)
            out.append(t.text);
    return out;
}
