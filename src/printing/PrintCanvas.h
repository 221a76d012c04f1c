#pragma once
// The drawing surface every printed page goes to: a printer (PainterCanvas) or, in tests, a record
// of the drawing calls (RecordingCanvas). Units are twips of the device (1440 per inch), the origin
// the top left corner of the printable area. A document opens with the first drawing; a new page is
// started only when something is drawn after it, so ending a document never adds a blank sheet.
// The document logic (opening, pending pages, failure, withdrawal) and the font live here once;
// a canvas only says how its device starts and ends documents and pages and how it draws.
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
    QString fontName() const { return m_fontName; }
    void setFontName(const QString& name);
    double fontSize() const override { return m_fontSize; }
    void setFontSize(double points) override;
    bool bold() const { return m_bold; }
    void setBold(bool bold);

    // Text measured on the device in the current font, in twips.
    virtual double textWidth(const QString& text) const = 0;
    virtual double textHeight(const QString& text) const = 0;

    // Drawing. Text is placed by its top left corner. Each call first opens the document or the
    // pending page; nothing is drawn once the canvas has failed. An empty text draws nothing.
    virtual void drawText(const QPointF& topLeft, const QString& text);
    virtual void drawLine(const QPointF& from, const QPointF& to);
    // Opens the document, or starts the page newPage asked for, without drawing on it: the page
    // then prints even if nothing is drawn. False once the canvas has failed.
    bool ensurePageOpen();
    int drawWidth() const { return m_drawWidth; }  // device dots
    void setDrawWidth(int dots) { m_drawWidth = dots > 0 ? dots : 1; }
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& color) { m_foreColor = color; }

    // PrinterPages. newPage asks for a new page, started when something is drawn on it.
    bool newPage() override;
    bool endDoc() override;

    // Abandons the open document (a file target keeps its old content). True when nothing of this
    // canvas's documents went out; false when the printer could not withdraw what it had received,
    // so part of a document may still be printed.
    bool abortDoc();
    // True once the device reported a failure (the document could not be opened, a page could not
    // be started or the document not handed on); the canvas draws nothing more after it, so a job
    // takes a new canvas for every document. The text says what failed.
    bool failed() const { return m_failed; }
    QString failure() const { return m_failure; }
    // After a document ended well: what the user should still know about it (a file written but not
    // confirmed on the disk); empty otherwise.
    virtual QString notice() const { return QString(); }

    // SketchCanvas: the sketch draws on paper in twips with the canvas's pen.
    void clear() override {}
    void line(const QPoint& from, const QPoint& to) override { drawLine(QPointF(from), QPointF(to)); }
    void text(const QPoint& topLeft, const QString& s) override { drawText(QPointF(topLeft), s); }
    double unitsPerTwip() const override { return 1.0; }

protected:
    bool documentOpen() const { return m_open; }

    // The device's side. The start and finish calls return false with the reason in `why`.
    virtual bool startDocument(QString& why) = 0;
    virtual bool startPage(QString& why) = 0;
    virtual bool finishDocument(QString& why) = 0;
    // Abandons the open document; false when what the device received could not be withdrawn.
    virtual bool withdrawDocument() = 0;
    // Drawing on the open page; the text is never empty.
    virtual void putText(const QPointF& topLeft, const QString& text) = 0;
    virtual void putLine(const QPointF& from, const QPointF& to) = 0;
    // The font name, size or bold changed.
    virtual void fontChanged() {}

private:
    void fail(const QString& why);
    void withdraw();

    QString m_fontName = QStringLiteral("宋体");
    double m_fontSize = 10.5;
    bool m_bold = false;
    int m_drawWidth = 1;
    QColor m_foreColor = Qt::black;
    bool m_open = false;         // a document is open on the device
    bool m_pagePending = false;  // a new page was asked for and nothing drawn since
    bool m_failed = false;
    QString m_failure;
    bool m_partialOut = false;   // an abandoned document could not be withdrawn
};

// A fresh canvas on the chosen printer for every document (nullptr: no printer can be had).
using CanvasFactory = std::function<std::shared_ptr<PrintCanvas>()>;
