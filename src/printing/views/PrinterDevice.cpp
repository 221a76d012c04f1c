#include "printing/views/PrinterDevice.h"

#include "core/FileReplacement.h"
#include "printing/PdfFileEnd.h"
#include "printing/views/PrinterPpd.h"
#include "printing/views/PrinterSubmission.h"

#include <QDir>
#include <QPainter>
#include <QPrinterInfo>

namespace {

constexpr int Twips = 1440;

double twipsPer(QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter: return Twips / 25.4;
    case QPageLayout::Point: return Twips / 72.0;
    case QPageLayout::Inch: return Twips;
    case QPageLayout::Pica: return Twips / 6.0;
    case QPageLayout::Didot: return Twips / 25.4 * 0.375;
    case QPageLayout::Cicero: return Twips / 25.4 * 4.5;
    }
    return Twips / 72.0;
}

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
    if (device->m_unusable.isEmpty())
        device->m_turn = printerLandscapeTurn(device->m_printer.printerName());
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
    // the printer's printable area, so the margins are the least the printer needs. Qt knows them
    // for the paper upright only and keeps them unturned on a landscape page, where they belong
    // turned as the printer turns the page. Qt refuses margins below its unturned least ones, and
    // full-page mode puts the origin at the paper's corner: there the drawing is moved to the
    // printable area's corner as it begins.
    const QPageLayout::Orientation orientation = m_printer.pageLayout().orientation();
    if (orientation == QPageLayout::Landscape)
        m_printer.setPageOrientation(QPageLayout::Portrait);
    const QPageLayout upright = m_printer.pageLayout();
    if (orientation == QPageLayout::Landscape)
        m_printer.setPageOrientation(QPageLayout::Landscape);
    const QMarginsF least = orientation == QPageLayout::Landscape
        ? landscapeMargins(upright.minimumMargins(), m_turn)
        : upright.minimumMargins();
    m_printable = QRectF();
    m_printer.setFullPage(false);
    if (!least.isNull() && m_printer.setPageMargins(least, upright.units()))
        return;
    m_printer.setFullPage(true);
    const QMarginsF twips = least * twipsPer(upright.units());
    const QSizeF paper = paperSize();
    m_printable = QRectF(twips.left(), twips.top(), paper.width() - twips.left() - twips.right(),
                         paper.height() - twips.top() - twips.bottom());
}

QSizeF PrinterDevice::paperSize() const
{
    // From millimetres: Qt's points are whole, which reads a 209 mm sheet as 592 points, short of
    // the 11848.8 twips that 209 mm are.
    return m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size() * (Twips / 25.4);
}

QSizeF PrinterDevice::printableSize() const
{
    return m_printable.isEmpty() ? m_printer.pageRect(QPrinter::DevicePixel).size() : m_printable.size();
}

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
    painter.translate(m_printable.topLeft());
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
    const bool toPrinter = m_printer.outputFormat() == QPrinter::NativeFormat;
    if (toPrinter)
        askBeforeSubmission(m_printer.printerName());
    if (!painter.end() || m_printer.printerState() == QPrinter::Error) {
        removePartial();
        m_error = QStringLiteral("打印文档没有完成");
        return false;
    }
    if (toPrinter) {
        const QString refused = submissionRefusal();
        if (!refused.isEmpty()) {
            m_error = QStringLiteral("打印机【%1】没有收到打印文档:%2").arg(m_printer.printerName(), refused);
            return false;
        }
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
