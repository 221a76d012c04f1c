/*
 * Builds the canvas factories that print jobs call once per document. One sends each document to a
 * system printer whose name is asked for anew each time. The other writes numbered PDF files.
 */
#include "printing/views/PrinterCanvases.h"

#include "printing/PainterCanvas.h"
#include "printing/views/PrinterDevice.h"

#include <memory>

CanvasFactory PrinterCanvases(std::function<QString()> printerName)
{
    return [printerName]() -> std::shared_ptr<PrintCanvas> {
        // Without a name function the device uses the system's default printer.
        std::unique_ptr<PrinterDevice> device = PrinterDevice::forPrinter(printerName ? printerName() : QString());
        // A printer Qt reports invalid gives no canvas at all.
        if (!device->printer().isValid())
            return nullptr;
        return std::make_shared<PainterCanvas>(std::move(device));
    };
}

CanvasFactory PdfCanvases(const QString& pattern)
{
    // Copies of the factory share this counter. With "out%1.pdf" the documents go to out1.pdf,
    // out2.pdf and so on.
    auto count = std::make_shared<int>(0);
    return [pattern, count]() -> std::shared_ptr<PrintCanvas> {
        const QString file = pattern.contains(QLatin1String("%1")) ? pattern.arg(++*count) : pattern;
        return std::make_shared<PainterCanvas>(PrinterDevice::forPdfFile(file));
    };
}
