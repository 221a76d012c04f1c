#include "printing/views/PrinterDevice.h"

#include "core/FileReplacement.h"
#include "printing/PdfFileEnd.h"

#include <QDir>
#include <QPainter>
#include <QPrinterInfo>

namespace {
constexpr int Twips = 1440;

// The file could not be written; the system's reason, when there is one, follows on the next line.
QString notWritten(const QString& path, const QString& reason = QString())
{
    QString text = QStringLiteral("无法写入文件【%1】").arg(QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}
}  // namespace

PrinterDevice::PrinterDevice() : m_printer(QPrinter::HighResolution) {}

PrinterDevice::~PrinterDevice() { removePartial(); }

std::unique_ptr<PrinterDevice> PrinterDevice::forPrinter(const QString& printerName)
{
    std::unique_ptr<PrinterDevice> device(new PrinterDevice);
    device->m_printer.setOutputFormat(QPrinter::NativeFormat);
    // Qt quietly takes another printer for a name it does not know: a printer removed since it was
    // chosen must not send the document elsewhere.
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (installed.isEmpty())
        device->m_unusable = QStringLiteral("没有可用的打印机");
    else if (!printerName.isEmpty() && !installed.contains(printerName))
        device->m_unusable = QStringLiteral("找不到打印机【%1】").arg(printerName);
    else if (!printerName.isEmpty())
        device->m_printer.setPrinterName(printerName);
    device->m_printer.setResolution(Twips);
    device->usePrintableArea();
    return device;
}

std::unique_ptr<PrinterDevice> PrinterDevice::forPdfFile(const QString& path)
{
    std::unique_ptr<PrinterDevice> device(new PrinterDevice);
    device->m_printer.setOutputFormat(QPrinter::PdfFormat);
    device->m_printer.setResolution(Twips);
    device->m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    device->m_pdfTarget = path;
    return device;
}

bool PrinterDevice::setA4Paper(PaperOrientation orientation)
{
    const bool size = m_printer.setPageSize(QPageSize(QPageSize::A4));
    const bool turned = m_printer.setPageOrientation(
        orientation == PaperOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (m_pdfTarget.isEmpty())
        usePrintableArea();  // the printable area is the paper's and the orientation's
    return size && turned;
}

void PrinterDevice::usePrintableArea()
{
    // Qt starts a printer with margins of its own (10 points); the drawing's origin and extent are
    // the printer's printable area, so the margins are the least the printer needs. Full-page mode
    // puts the origin at the paper's corner: only right when the printer prints the whole sheet.
    const QPageLayout layout = m_printer.pageLayout();
    const QMarginsF least = layout.minimumMargins();
    m_printer.setFullPage(least.isNull());
    m_printer.setPageMargins(least, layout.units());
}

QSizeF PrinterDevice::paperSize() const
{
    // From millimetres: Qt's points are whole, which reads a 209 mm sheet as 592 points, short of
    // the 11848.8 twips that 209 mm are.
    return m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size() * (Twips / 25.4);
}

QSizeF PrinterDevice::printableSize() const { return m_printer.pageRect(QPrinter::DevicePixel).size(); }

bool PrinterDevice::begin(QPainter& painter)
{
    m_error = m_unusable;
    m_warning.clear();
    if (!m_unusable.isEmpty())
        return false;
    if (!m_pdfTarget.isEmpty()) {
        m_pdfPartial = std::make_unique<core::FileReplacement>(m_pdfTarget);
        QString reason;
        if (!m_pdfPartial->open(&reason)) {
            m_pdfPartial.reset();
            m_error = notWritten(m_pdfTarget, reason);
            return false;
        }
        // The printer writes the file by its name; the replacement keeps its own handle to sync it.
        m_printer.setOutputFileName(m_pdfPartial->temporaryPath());
    }
    if (!m_printer.isValid() || !painter.begin(&m_printer)) {
        removePartial();
        const QString printer = m_printer.printerName();
        if (!m_pdfTarget.isEmpty())
            m_error = notWritten(m_pdfTarget);
        else if (printer.isEmpty())
            m_error = QStringLiteral("没有可用的打印机");
        else
            m_error = QStringLiteral("打印机【%1】无法打印").arg(printer);
        return false;
    }
    return true;
}

bool PrinterDevice::newPage()
{
    if (m_printer.newPage())
        return true;
    m_error = QStringLiteral("打印机不能开始新的一页");
    return false;
}

bool PrinterDevice::end(QPainter& painter)
{
    if (!painter.end() || m_printer.printerState() == QPrinter::Error) {
        removePartial();
        m_error = QStringLiteral("打印文档没有完成");
        return false;
    }
    if (!m_pdfPartial)
        return true;
    // On the disk, then into place in one step: the old file stays whole until the new one replaces it.
    QString reason;
    QString notDurable;
    const bool complete = PdfFileWrittenToItsEnd(m_pdfPartial->temporaryPath());
    const bool committed = complete && m_pdfPartial->commit(&reason, -1, &notDurable);
    m_pdfPartial.reset();
    if (!committed) {
        m_error = notWritten(m_pdfTarget, complete ? reason : QString());
        return false;
    }
    if (!notDurable.isEmpty())
        m_warning = QStringLiteral("文件【%1】已写入,但未能确认写入磁盘:\n%2")
                        .arg(QDir::toNativeSeparators(m_pdfTarget), notDurable);
    return true;
}

bool PrinterDevice::abort(QPainter& painter)
{
    // A printer whose print path cannot cancel (Qt's CUPS engine cannot) completes the document
    // when the painter ends; a PDF document only ever reaches its temporary file.
    const bool withdrawn = m_pdfPartial || !painter.isActive() || m_printer.abort();
    if (painter.isActive())
        painter.end();
    removePartial();
    return withdrawn;
}

void PrinterDevice::removePartial()
{
    m_pdfPartial.reset();  // removes the temporary file
}
