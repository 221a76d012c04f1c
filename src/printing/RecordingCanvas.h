#pragma once
// A print canvas that records its drawing calls, with fixed metrics, for tests of the page layout:
// a character is one em wide (half an em for ASCII), a line of text 1.25 em high, at 20 twips per
// point. Pages and documents are recorded as the printer would see them (no blank trailing page).
#include "printing/PrintCanvas.h"

#include <QList>

struct RecordedText {
    QPointF topLeft;
    QString text;
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    QColor color;
    int page = 0;  // 0-based page of the document
};

struct RecordedLine {
    QPointF from, to;
    int width = 0;  // dots
    QColor color;
    int page = 0;
};

class RecordingCanvas : public PrintCanvas {
public:
    RecordingCanvas();

    // Test settings: the paper the "printer" offers, and whether it refuses A4 or fails to open.
    QSizeF paper;
    QSizeF printable;
    bool refusesA4 = false;
    bool failsToOpen = false;
    int failsAtPage = 0;  // the printer fails when this page (1-based) is started; 0 never
    bool keepsWhatItGot = false;  // an abandoned document cannot be withdrawn (pages already sent)

    // What was drawn.
    QList<RecordedText> texts;
    QList<RecordedLine> lines;
    int pages = 0;      // pages of the current document that received drawing
    int documents = 0;  // documents ended
    int aborted = 0;    // documents abandoned
    QList<double> fontSizesSet;

    bool setA4Paper(PaperOrientation orientation) override;
    QSizeF paperSize() const override { return paper; }
    QSizeF printableSize() const override { return printable; }

    void setFontSize(double points) override;

    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

    // The texts of one page, in drawing order.
    QStringList textsOfPage(int page) const;

protected:
    bool startDocument(QString& why) override;
    bool startPage(QString& why) override;
    bool finishDocument(QString& why) override;
    bool withdrawDocument() override;
    void putText(const QPointF& topLeft, const QString& text) override;
    void putLine(const QPointF& from, const QPointF& to) override;
};
