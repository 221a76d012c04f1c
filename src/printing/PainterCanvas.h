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

    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

protected:
    bool startDocument(QString& why) override;
    bool startPage(QString& why) override;
    bool finishDocument(QString& why) override;
    bool withdrawDocument() override;
    void putText(const QPointF& topLeft, const QString& text) override;
    void putLine(const QPointF& from, const QPointF& to) override;
    void fontChanged() override;

private:
    QFont currentFont() const;

    std::unique_ptr<PaperDevice> m_owned;
    PaperDevice& m_device;
    QPainter m_painter;
};
