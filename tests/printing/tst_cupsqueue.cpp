// Printing through a real CUPS queue with the program's own printer device (QPrinter with Qt's CUPS
// support, the queue chosen by name), on a cupsd of the test's own. Two queues write what CUPS's
// filters make of a job into PDF files: one prints the whole sheet (the cups-pdf driver's PPD, its
// output left as PDF), the other only 5 points inside each edge. Pages are compared with the direct
// PDF pixel by pixel at 100 dpi, within one pixel: on the whole-sheet queue they are the same; on the
// other the form pages and the coordinate table lie 5 points right and down, and the block-range
// sheets span the printable area (the direct sheets printed on paper of that size). A printer
// removed while the program runs is named in the failure message, and none left is said so.
#include "CupsServer.h"
#include "PageRasters.h"
#include "PrintFixture.h"
#include "TestFiles.h"
#include "forms/FormRules.h"
#include "printing/PainterCanvas.h"
#include "printing/PrintJob.h"
#include "printing/views/PrinterCanvases.h"
#include "printing/views/PrinterDevice.h"
#include "shell/FontSubstitutions.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString WholeSheet = u"velmora-wholesheet"_s;
const QString Inset = u"velmora-inset5"_s;
constexpr double InsetPoints = 5;
// The inset queue's paper (its PPD's A4) and printable area, in points.
constexpr QSizeF InsetPaper(595, 842);
const QString CupsPdfPpd = u"/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"_s;

// A PDF file whose paper is a given size whatever paper the drawing asks for: the direct print of a
// block-range sheet on paper as large as a printer's printable area.
class AreaSizedPdf : public PaperDevice {
public:
    AreaSizedPdf(const QString& path, QSizeF portraitPoints) : m_pdf(PrinterDevice::forPdfFile(path)), m_size(portraitPoints) {}
    bool setA4Paper(PaperOrientation o) override
    {
        const QSizeF size = o == PaperOrientation::Landscape ? m_size.transposed() : m_size;
        return m_pdf->printer().setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch))
            && m_pdf->printer().setPageOrientation(QPageLayout::Portrait);
    }
    QSizeF paperSize() const override { return m_pdf->paperSize(); }
    QSizeF printableSize() const override { return m_pdf->printableSize(); }
    QPagedPaintDevice& paintDevice() override { return m_pdf->paintDevice(); }
    bool begin(QPainter& p) override { return m_pdf->begin(p); }
    bool newPage() override { return m_pdf->newPage(); }
    bool end(QPainter& p) override { return m_pdf->end(p); }
    bool abort(QPainter& p) override { return m_pdf->abort(p); }
    QString errorText() const override { return m_pdf->errorText(); }

private:
    std::unique_ptr<PrinterDevice> m_pdf;
    QSizeF m_size;
};

}  // namespace

class TestCupsQueue : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CupsServer> m_cups;
    AppState m_state;
    std::unique_ptr<FormModel> m_model;
    QList<raster::Page> m_formPages;
    QStringList m_sheetsPdf, m_areaSheetsPdf;

    QString outputOf(const QString& queue) const { return m_dir.filePath(u"out/"_s + queue + u".pdf"_s); }

    bool addQueues(QString* why)
    {
        // The cups-pdf driver's printer, with CUPS's PDF left as it is instead of going on to
        // PostScript and the driver's backend (which writes into the system's folders).
        QByteArray ppd = testing::readFile(CupsPdfPpd);
        ppd += "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n";
        const QString wholeSheetPpd = m_dir.filePath(u"wholesheet.ppd"_s);
        testing::writeFile(wholeSheetPpd, ppd);
        return m_cups->addQueue(WholeSheet, wholeSheetPpd, outputOf(WholeSheet), why)
            && m_cups->addQueue(Inset, QStringLiteral(VELMORA_TEST_DATA "/cups/inset5.ppd"), outputOf(Inset), why);
    }

    // Runs a job of the program's page choice on the named printer; the messages it showed.
    QStringList printOn(const std::function<QString()>& printer, int mode, const PrintPageFlags& flags)
    {
        testing::ScriptedPrompter prompter;
        m_state.PrintMode = mode;
        PrintJob job{m_state, prompter, PrinterCanvases(printer)};
        job.form = m_model.get();
        job.rules = &NewTabRules();
        PrintSelectedPages(job, flags);
        QStringList shown;
        for (const testing::AskedMessage& m : prompter.asked)
            shown.append(m.text);
        return shown;
    }

    // Prints on the queue and waits for CUPS to finish; the file the queue wrote, moved to `keep`.
    QString printThrough(const QString& queue, int mode, const PrintPageFlags& flags, const QString& keep)
    {
        QFile::remove(outputOf(queue));
        const QStringList shown = printOn([queue] { return queue; }, mode, flags);
        if (shown != QStringList{u"输出完毕!"_s}) {
            qWarning() << "the job said" << shown;
            return {};
        }
        if (!m_cups->waitUntilDone(queue) || !QFileInfo::exists(outputOf(queue))) {
            qWarning().noquote() << "the queue wrote nothing:\n" << m_cups->logTail();
            return {};
        }
        QFile::remove(keep);
        QFile::rename(outputOf(queue), keep);
        return keep;
    }

    static PrintPageFlags formFlags() { return PageChoice(PageChoice::Mode::Forms, &NewTabRules().printPlan).flags(); }
    static PrintPageFlags sheetFlag(int sheet)
    {
        PrintPageFlags flags{};
        flags[SheetBoxes[sheet]] = true;
        return flags;
    }
    static PrintPageFlags allSheets()
    {
        PrintPageFlags flags{};
        for (const int box : SheetBoxes)
            flags[box] = true;
        return flags;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Before any printer is made: the CUPS library keeps the first server it was pointed at.
        // The scheduler runs its filters as a user of its own, who must reach the spool inside.
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        QDir(m_dir.path()).mkpath(u"cups"_s);
        m_cups = std::make_unique<CupsServer>(m_dir.filePath(u"cups"_s));
        QString why;
        if (!m_cups->start(&why))
            QSKIP(qPrintable(u"no CUPS scheduler of the test's own: "_s + why));
        QVERIFY2(QFileInfo::exists(CupsPdfPpd), "the cups-pdf driver (printer-driver-cups-pdf) is not installed");
        QDir(m_dir.path()).mkpath(u"out"_s);
        QVERIFY2(addQueues(&why), qPrintable(why));

        RegisterFontSubstitutions();
        m_model = printfixture::loadExample(m_state, m_dir.path());
        QVERIFY(m_model);
        // The direct PDFs: the application, the sheets on A4 and the sheets on paper of the inset
        // queue's printable area.
        testing::ScriptedPrompter prompter;
        m_state.PrintMode = 1;
        PrintJob forms{m_state, prompter, PdfCanvases(m_dir.filePath(u"direct-forms.pdf"_s))};
        forms.form = m_model.get();
        forms.rules = &NewTabRules();
        PrintSelectedPages(forms, formFlags());
        m_formPages = raster::render(m_dir.filePath(u"direct-forms.pdf"_s));
        m_state.PrintMode = 2;
        PrintJob sheets{m_state, prompter, PdfCanvases(m_dir.filePath(u"direct-sheet-%1.pdf"_s))};
        PrintSelectedPages(sheets, allSheets());
        const QSizeF area = InsetPaper - QSizeF(2 * InsetPoints, 2 * InsetPoints);
        int n = 0;
        PrintJob areaSheets{m_state, prompter, [&]() -> std::shared_ptr<PrintCanvas> {
                                const QString file = m_dir.filePath(u"direct-area-sheet-%1.pdf"_s.arg(++n));
                                return std::make_shared<PainterCanvas>(std::make_unique<AreaSizedPdf>(file, area));
                            }};
        PrintSelectedPages(areaSheets, allSheets());
        for (int i = 1; i <= 3; ++i) {
            m_sheetsPdf.append(m_dir.filePath(u"direct-sheet-%1.pdf"_s.arg(i)));
            m_areaSheetsPdf.append(m_dir.filePath(u"direct-area-sheet-%1.pdf"_s.arg(i)));
        }
        for (const testing::AskedMessage& m : prompter.asked)
            QCOMPARE(m.text, u"输出完毕!"_s);
    }

    void cleanupTestCase() { m_cups.reset(); }

    void applicationPagesFromThePrintableArea_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<double>("inset");
        QTest::newRow("whole sheet") << WholeSheet << 0.0;
        QTest::newRow("5 pt inside") << Inset << InsetPoints;
    }
    void applicationPagesFromThePrintableArea()
    {
        QFETCH(QString, queue);
        QFETCH(double, inset);
        const QString printed = printThrough(queue, 1, formFlags(), m_dir.filePath(queue + u"-forms.pdf"_s));
        QVERIFY(!printed.isEmpty());
        const QList<raster::Page> pages = raster::render(printed);
        QCOMPARE(pages.size(), 6);
        QCOMPARE(pages.size(), m_formPages.size());
        for (int page = 0; page < pages.size(); ++page) {
            const QString wrong = raster::mismatch(pages[page], m_formPages[page], QPointF(inset, inset));
            QVERIFY2(wrong.isEmpty(), qPrintable(u"page %1: %2"_s.arg(page + 1).arg(wrong)));
        }
    }

    void blockSheetsSpanThePrintableArea_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<double>("inset");
        QTest::addColumn<int>("sheet");
        for (int sheet = 0; sheet < 3; ++sheet) {
            QTest::addRow("whole sheet, sheet %d", sheet + 1) << WholeSheet << 0.0 << sheet;
            QTest::addRow("5 pt inside, sheet %d", sheet + 1) << Inset << InsetPoints << sheet;
        }
    }
    void blockSheetsSpanThePrintableArea()
    {
        QFETCH(QString, queue);
        QFETCH(double, inset);
        QFETCH(int, sheet);
        const QString printed =
            printThrough(queue, 2, sheetFlag(sheet), m_dir.filePath(u"%1-sheet-%2.pdf"_s.arg(queue).arg(sheet + 1)));
        QVERIFY(!printed.isEmpty());
        // CUPS puts the landscape page on portrait paper, turned; the picture is turned back.
        const QList<raster::Page> pages = raster::render(printed, true);
        QCOMPARE(pages.size(), 1);
        const QString direct = inset == 0 ? m_sheetsPdf[sheet] : m_areaSheetsPdf[sheet];
        const QString wrong = raster::mismatch(pages[0], raster::render(direct).value(0), QPointF(inset, inset));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Last: it takes the queues away.
    void aPrinterThatIsGoneIsNamed_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("othersLeft");
        QTest::addColumn<QString>("reason");
        QTest::newRow("chosen printer removed, others left") << u"velmora-gone"_s << true << u"找不到打印机【velmora-gone】"_s;
        QTest::newRow("chosen printer removed, none left") << u"velmora-gone"_s << false << u"没有可用的打印机"_s;
        QTest::newRow("default printer, none left") << QString() << false << u"没有可用的打印机"_s;
    }
    void aPrinterThatIsGoneIsNamed()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, othersLeft);
        QFETCH(QString, reason);
        QString why;
        QVERIFY2(m_cups->addQueue(u"velmora-gone"_s, QStringLiteral(VELMORA_TEST_DATA "/cups/inset5.ppd"),
                                  m_dir.filePath(u"out/gone.pdf"_s), &why),
                 qPrintable(why));
        QVERIFY(m_cups->removeQueue(u"velmora-gone"_s));
        if (othersLeft)
            QVERIFY2(addQueues(&why), qPrintable(why));
        else
            m_cups->removeQueue(WholeSheet), m_cups->removeQueue(Inset);
        QFile::remove(outputOf(WholeSheet));
        QFile::remove(outputOf(Inset));

        const auto printer = [chosen] { return chosen; };
        QCOMPARE(printOn(printer, 1, formFlags()), QStringList{u"打印失败(%1),没有打印任何页面..."_s.arg(reason)});
        QCOMPARE(printOn(printer, 2, sheetFlag(0)), QStringList{u"打印失败,以下图表没有打印:区块图表一(%1)..."_s.arg(reason)});
        // Nothing went to another printer instead.
        if (othersLeft)
            QVERIFY(m_cups->waitUntilDone(WholeSheet) && m_cups->waitUntilDone(Inset));
        QVERIFY(!QFileInfo::exists(outputOf(WholeSheet)));
        QVERIFY(!QFileInfo::exists(outputOf(Inset)));
    }
};

QTEST_MAIN(TestCupsQueue)
#include "tst_cupsqueue.moc"
