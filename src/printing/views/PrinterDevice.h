#pragma once
// A paper device on QPrinter at 1440 dots per inch: a printer of the system (through Qt's print
// system, CUPS on Linux), its origin and extent the printer's printable area on the page as it comes
// out, landscape pages included; or a PDF file with no margins, written to a temporary file beside it
// and put in place only when the document ends (the program's one way of replacing a file,
// core/FileReplacement.h), so an abandoned or failed document leaves the file as it was.
#include "printing/LandscapeMargins.h"
#include "printing/PaperDevice.h"

#include <QPrinter>

#include <memory>

namespace core {
class FileReplacement;
}

class PrinterDevice : public PaperDevice {
public:
    // The named printer (empty: the system's default printer). A printer that is not installed (any
    // more) gives a device that refuses to begin and says which printer is missing.
    static std::unique_ptr<PrinterDevice> forPrinter(const QString& printerName);
    static std::unique_ptr<PrinterDevice> forPdfFile(const QString& path);
    ~PrinterDevice() override;

    bool setA4Paper(PaperOrientation orientation) override;
    QSizeF paperSize() const override;
    QSizeF printableSize() const override;
    QPagedPaintDevice& paintDevice() override { return m_printer; }

    bool begin(QPainter& painter) override;
    bool newPage() override;
    bool end(QPainter& painter) override;
    bool abort(QPainter& painter) override;
    QString errorText() const override { return m_error; }
    QString warningText() const override { return m_warning; }

    QPrinter& printer() { return m_printer; }

private:
    PrinterDevice();
    void usePrintableArea();
    void removePartial();

    QPrinter m_printer;
    LandscapeTurn m_turn = LandscapeTurn::Minus90;  // how the printer turns landscape pages
    QRectF m_printable;  // twips on the page in its orientation; empty: Qt's page rectangle
    QString m_pdfTarget;   // the file a PDF document ends up in
    std::unique_ptr<core::FileReplacement> m_pdfPartial;  // the file it is written to until it is complete
    QString m_unusable;    // why the printer cannot be used at all
    QString m_error;
    QString m_warning;     // a document in place whose folder could not be synced
};
