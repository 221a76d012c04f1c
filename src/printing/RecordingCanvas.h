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

    QString fontName() const override { return m_fontName; }
    void setFontName(const QString& name) override { m_fontName = name; }
    double fontSize() const override { return m_fontSize; }
    void setFontSize(double points) override;
    bool bold() const override { return m_bold; }
    void setBold(bool bold) override { m_bold = bold; }

    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

    void drawText(const QPointF& topLeft, const QString& text) override;
    void drawLine(const QPointF& from, const QPointF& to) override;

    bool newPage() override;
    bool endDoc() override;
    bool abortDoc() override;
    bool failed() const override { return !m_failure.isEmpty(); }
    QString failure() const override { return m_failure; }

    // The texts of one page, in drawing order.
    QStringList textsOfPage(int page) const;

private:
    bool readyToDraw();

    QString m_fontName = QStringLiteral("宋体");
    double m_fontSize = 10.5;
    bool m_bold = false;
    bool m_open = false;
    bool m_pagePending = false;
    QString m_failure;
    bool m_partialOut = false;
};
