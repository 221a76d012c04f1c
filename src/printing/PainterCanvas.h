#pragma once
// The print canvas on a QPainter over a paper device (a printer or a PDF file): fonts measured on
// the device, text drawn by its top left corner, lines in device dots of 1/600 inch. Prime signs are
// measured and drawn in their own face (see PaperFonts.h), on the line of the text around them.
#include "printing/PaperDevice.h"
#include "printing/PrintCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <memory>
#include <optional>

class PainterCanvas : public PrintCanvas {
public:
    explicit PainterCanvas(PaperDevice& device);
    // The canvas owns its device.
    explicit PainterCanvas(std::unique_ptr<PaperDevice> device);
    ~PainterCanvas() override;  // an open document is aborted

    bool setA4Paper(PaperOrientation orientation) override;
    QSizeF paperSize() const override;
    QSizeF printableSize() const override;

    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

protected:
    bool startDocument(QString& why) override;
    bool startPage(QString& why) override;
    bool finishDocument(QString& why) override;

public:
    QString notice() const override;

protected:
    bool withdrawDocument() override;
    void putText(const QPointF& topLeft, const QString& text) override;
    void putLine(const QPointF& from, const QPointF& to) override;
    void fontChanged() override;

private:
    QFont currentFont() const;
    // The current font's metrics on the device, built once for each font: the text fitting
    // measures every character and line again at each size it tries.
    const QFontMetricsF& metrics() const;
    const QFontMetricsF& primeMetrics() const;  // the prime signs' face at the current size

    std::unique_ptr<PaperDevice> m_owned;
    PaperDevice& m_device;
    QPainter m_painter;
    mutable std::optional<QFontMetricsF> m_metrics;
    mutable std::optional<QFontMetricsF> m_primeMetrics;
};
