#pragma once
// The drawing surface every printed page goes to: a printer (PainterCanvas) or, in tests, a record
// of the drawing calls (RecordingCanvas). Units are twips of the device (1440 per inch), the origin
// the top left corner of the printable area. A document opens with the first drawing; a new page is
// started only when something is drawn after it, so ending a document never adds a blank sheet.
#include "printing/AreaSketch.h"
#include "shell/PrinterPages.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

// Drawing widths are given in device dots of 1/600 inch (2.4 twips), whatever the printer's real
// resolution, so the renderer's width 2 and the block sheets' 5, 11, 12 and 15 look the same on
// every printer and in a PDF.
constexpr double TwipsPerDot = 1440.0 / 600.0;

enum class PaperOrientation { Portrait = 1, Landscape = 2 };

class PrintCanvas : public PrinterPages, public SketchCanvas {
public:
    // Paper. setPaper is false when the printer refused the size or orientation (what it accepted
    // stays set). The sizes are in twips in the current orientation.
    virtual bool setA4Paper(PaperOrientation orientation) = 0;
    virtual QSizeF paperSize() const = 0;      // the physical sheet
    virtual QSizeF printableSize() const = 0;  // the area the origin and the drawing live in

    // Font: a design name ("宋体", "仿宋_GB2312", ...), point size, bold.
    virtual QString fontName() const = 0;
    virtual void setFontName(const QString& name) = 0;
    virtual bool bold() const = 0;
    virtual void setBold(bool bold) = 0;
    // fontSize()/setFontSize() come from SketchCanvas.

    // Text measured on the device in the current font, in twips.
    virtual double textWidth(const QString& text) const = 0;
    virtual double textHeight(const QString& text) const = 0;

    // Drawing. Text is placed by its top left corner.
    virtual void drawText(const QPointF& topLeft, const QString& text) = 0;
    virtual void drawLine(const QPointF& from, const QPointF& to) = 0;
    int drawWidth() const { return m_drawWidth; }  // device dots
    void setDrawWidth(int dots) { m_drawWidth = dots > 0 ? dots : 1; }
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& color) { m_foreColor = color; }

    // Abandons the open document (a file target keeps its old content). True when nothing of this
    // canvas's documents went out; false when the printer could not withdraw what it had received,
    // so part of a document may still be printed.
    virtual bool abortDoc() = 0;
    // True once the device reported a failure (the document could not be opened, a page could not
    // be started or the document not handed on); the canvas draws nothing more after it, so a job
    // takes a new canvas for every document. The text says what failed.
    virtual bool failed() const = 0;
    virtual QString failure() const = 0;

    // SketchCanvas: the sketch draws on paper in twips with the canvas's pen.
    void clear() override {}
    void line(const QPoint& from, const QPoint& to) override { drawLine(QPointF(from), QPointF(to)); }
    void text(const QPoint& topLeft, const QString& s) override { drawText(QPointF(topLeft), s); }
    double unitsPerTwip() const override { return 1.0; }

private:
    int m_drawWidth = 1;
    QColor m_foreColor = Qt::black;
};

// A fresh canvas on the chosen printer for every document (nullptr: no printer can be had).
using CanvasFactory = std::function<std::shared_ptr<PrintCanvas>()>;
