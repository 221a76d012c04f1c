#pragma once
// The print canvas on a QPainter over a paper device (a printer or a PDF file): fonts measured on
// the device, text drawn by its top left corner, lines in device dots of 1/600 inch.
#include "printing/PaperDevice.h"
#include "printing/PrintCanvas.h"

#include <QFont>
#include <QPainter>

#include <memory>

class PainterCanvas : public PrintCanvas {
public:
    explicit PainterCanvas(PaperDevice& device);
    // The canvas owns its device.
    explicit PainterCanvas(std::unique_ptr<PaperDevice> device);
    ~PainterCanvas() override;  // an open document is aborted

    bool setA4Paper(PaperOrientation orientation) override;
    QSizeF paperSize() const override;
    QSizeF printableSize() const override;

    QString fontName() const override { return m_fontName; }
    void setFontName(const QString& name) override;
    double fontSize() const override { return m_fontSize; }
    void setFontSize(double points) override;
    bool bold() const override { return m_bold; }
    void setBold(bool bold) override;

    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

    void drawText(const QPointF& topLeft, const QString& text) override;
    void drawLine(const QPointF& from, const QPointF& to) override;

    bool newPage() override;
    bool endDoc() override;
    bool abortDoc() override;
    bool failed() const override { return !m_failure.isEmpty(); }
    QString failure() const override { return m_failure; }

private:
    bool readyToDraw();  // opens the document or starts the pending page
    QFont currentFont() const;
    void fail(const QString& why);

    std::unique_ptr<PaperDevice> m_owned;
    PaperDevice& m_device;
    QPainter m_painter;
    QString m_fontName = QStringLiteral("宋体");
    double m_fontSize = 10.5;
    bool m_bold = false;
    bool m_open = false;         // a document is open on the device
    bool m_pagePending = false;  // a new page was asked for and nothing drawn since
    QString m_failure;
    bool m_partialOut = false;   // an abandoned document could not be withdrawn
};
