// Printing through real CUPS queues with the program's own printer device (QPrinter with Qt's CUPS
// support, the queue chosen by name), on a cupsd of the test's own. The queues write what CUPS's
// filters make of a job into PDF files: one prints the whole sheet (the cups-pdf driver's PPD, its
// output left as PDF), the others only inside margins, equal on every side or different on each,
// turning landscape pages either way (*LandscapeOrientation Plus90, Minus90, or no such line, which
// CUPS reads as Minus90), one of them with US Letter as its default paper and another printable
// area there; an instance of a Plus90 queue (lpoptions' queue/instance) prints as its queue. Pages are compared with the direct PDF pixel by pixel at 100 dpi, within one pixel:
// the form pages and the coordinate table lie moved by the left and top margin; the block-range
// sheets, on landscape pages that CUPS turns onto the upright paper, span the printable area of the
// page as it lies (the direct sheets printed on paper of that size); no page has ink outside the
// printable area. A printer removed while the program runs is named in the failure message, and
// none left is said so; a document the scheduler never took, gone as the document ended, fails
// with the reason. With CI=true the test fails, rather than skips, when it cannot start its
// scheduler.
#include "CupsServer.h"
#include "PageRasters.h"
#include "PrintFixture.h"
#include "TestFiles.h"
#include "forms/FormRules.h"
#include "printing/PainterCanvas.h"
#include "printing/PrintJob.h"
#include "printing/views/FrmPrintSelect.h"
#include "printing/views/PrintServiceImpl.h"
#include "printing/views/PrinterCanvases.h"
#include "printing/views/PrinterDevice.h"
#include "shell/FontSubstitutions.h"

#include <QApplication>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString WholeSheet = u"velmora-wholesheet"_s;
const QString Inset = u"velmora-inset5"_s;
// An instance of a Plus90 queue, as lpoptions makes one: it prints through its queue, turning
// landscape pages as the queue does.
const QString InstanceQueue = u"velmora-uneven-plus90"_s;
const QString Instance = InstanceQueue + u"/copy"_s;
const QString CupsPdfPpd = u"/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"_s;
// The queues' A4 paper as their PPDs give it, in points.
constexpr QSizeF A4Points(595, 842);

// A queue of the test's scheduler: its margins in points on A4 paper upright (left, top, right,
// bottom), as its PPD gives them, and on a landscape page as the queue turns it; and which way the
// landscape pages it puts out are turned back to be read.
struct Queue {
    QString name;
    QMarginsF upright;
    QMarginsF landscape;
    raster::TurnBack turnBack;
    // How the PPD is made: *LandscapeOrientation (empty: none named), and US Letter as the default
    // paper; none of it for the first two queues, which have PPD files of their own.
    QByteArray orientation;
    bool letterFirst = false;
};

const QList<Queue>& queues()
{
    using raster::TurnBack;
    static const QList<Queue> all{
        {WholeSheet, {}, {}, TurnBack::Clockwise, {}},
        {Inset, {5, 5, 5, 5}, {5, 5, 5, 5}, TurnBack::Clockwise, {}},
        {u"velmora-uneven-plus90"_s, {12, 5, 20, 30}, {30, 12, 5, 20}, TurnBack::Clockwise, "Plus90"},
        {u"velmora-deepbottom-plus90"_s, {9, 9, 9, 40}, {40, 9, 9, 9}, TurnBack::Clockwise, "Plus90"},
        {u"velmora-uneven-minus90"_s, {12, 5, 20, 30}, {5, 20, 30, 12}, TurnBack::Anticlockwise, "Minus90"},
        {u"velmora-uneven-unnamed"_s, {12, 5, 20, 30}, {5, 20, 30, 12}, TurnBack::Anticlockwise, ""},
        {u"velmora-letter-minus90"_s, {9, 9, 9, 40}, {9, 9, 40, 9}, TurnBack::Anticlockwise, "Minus90", true},
    };
    return all;
}

// The queue of a printer name, an instance's included.
const Queue& queueNamed(const QString& printer)
{
    const QString name = printer.section(u'/', 0, 0);
    for (const Queue& q : queues())
        if (q.name == name)
            return q;
    qFatal("no queue %s", qPrintable(name));
}

// The PPD of a test printer: A4 paper, printable within the queue's upright margins, landscape pages
// turned as the queue names it (or nothing named); for `letterFirst` US Letter as well, its default
// paper, printable 18 points inside each edge and 36 above the bottom, so a job that does not ask
// for A4 or takes Letter's area shows. Qt 6.4 starts a printer on A4 all the same, whatever the
// queue's default paper, the media of lpoptions or the locale's measurement system: the printable
// area taken again when the A4 paper is set shows on the landscape sheets, not on upright pages.
QByteArray testPpd(const Queue& q)
{
    QByteArray ppd = "*PPD-Adobe: \"4.3\"\n"
                     "*% A printer for the tests, taking PDF as it comes from CUPS's own filters.\n"
                     "*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                     "*LanguageEncoding: ISOLatin1\n*PCFileName: \"VTEST.PPD\"\n*Manufacturer: \"Velmora\"\n"
                     "*Product: \"(Test Printer)\"\n*ModelName: \"Velmora Test Printer\"\n"
                     "*ShortNickName: \"Velmora Test Printer\"\n*NickName: \"Velmora Test Printer\"\n"
                     "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                     "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
                     "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n";
    if (!q.orientation.isEmpty())
        ppd += "*LandscapeOrientation: " + q.orientation + "\n";
    const QByteArray defaultPaper = q.letterFirst ? "Letter" : "A4";
    for (const QByteArray name : {QByteArray("PageSize"), QByteArray("PageRegion")}) {
        ppd += "*OpenUI *" + name + ": PickOne\n*OrderDependency: 10 AnySetup *" + name + "\n*Default" + name + ": "
            + defaultPaper + "\n*" + name + " A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n";
        if (q.letterFirst)
            ppd += "*" + name + " Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n";
        ppd += "*CloseUI: *" + name + "\n";
    }
    const QMarginsF& m = q.upright;
    ppd += "*DefaultImageableArea: " + defaultPaper + "\n"
        + QStringLiteral("*ImageableArea A4/A4: \"%1 %2 %3 %4\"\n")
              .arg(m.left())
              .arg(m.bottom())
              .arg(A4Points.width() - m.right())
              .arg(A4Points.height() - m.top())
              .toLatin1();
    if (q.letterFirst)
        ppd += "*ImageableArea Letter/US Letter: \"18 36 594 774\"\n";
    ppd += "*DefaultPaperDimension: " + defaultPaper + "\n*PaperDimension A4/A4: \"595 842\"\n";
    if (q.letterFirst)
        ppd += "*PaperDimension Letter/US Letter: \"612 792\"\n";
    return ppd;
}

// The printable area of the upright A4 page, in points.
QRectF printableArea(const QMarginsF& m, QSizeF paper) { return QRectF(QPointF(), paper).marginsRemoved(m); }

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

// A printer whose scheduler goes away just before the document ends, after every page was drawn:
// when the document is handed over.
class SchedulerGoneAtEnd : public PaperDevice {
public:
    SchedulerGoneAtEnd(std::unique_ptr<PrinterDevice> printer, CupsServer& cups) : m_printer(std::move(printer)), m_cups(cups) {}
    bool setA4Paper(PaperOrientation o) override { return m_printer->setA4Paper(o); }
    QSizeF paperSize() const override { return m_printer->paperSize(); }
    QSizeF printableSize() const override { return m_printer->printableSize(); }
    QPagedPaintDevice& paintDevice() override { return m_printer->paintDevice(); }
    bool begin(QPainter& p) override { return m_printer->begin(p); }
    bool newPage() override { return m_printer->newPage(); }
    bool end(QPainter& p) override
    {
        m_cups.stop();
        return m_printer->end(p);
    }
    bool abort(QPainter& p) override { return m_printer->abort(p); }
    QString errorText() const override { return m_printer->errorText(); }

private:
    std::unique_ptr<PrinterDevice> m_printer;
    CupsServer& m_cups;
};

}  // namespace

class TestCupsQueue : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CupsServer> m_cups;
    AppState m_state;
    std::unique_ptr<FormModel> m_model;
    QList<raster::Page> m_formPages;
    QList<raster::Page> m_sheets;  // the direct sheets on A4
    // The direct sheets on paper as large as a printable area (upright, in points), made and
    // rendered once for every size the queues have.
    QMap<std::pair<double, double>, QList<raster::Page>> m_areaSheets;

    QString outputOf(const QString& printer) const
    {
        return m_dir.filePath(u"out/"_s + queueNamed(printer).name + u".pdf"_s);
    }

    bool addQueues(QString* why)
    {
        for (const Queue& q : queues()) {
            QString ppd = m_dir.filePath(q.name + u".ppd"_s);
            if (q.name == WholeSheet) {
                // The cups-pdf driver's printer, with CUPS's PDF left as it is instead of going on
                // to PostScript and the driver's backend (which writes into the system's folders).
                testing::writeFile(ppd, testing::readFile(CupsPdfPpd)
                                            + "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n");
            } else if (q.name == Inset) {
                ppd = QStringLiteral(VELMORA_TEST_DATA "/cups/inset5.ppd");
            } else {
                testing::writeFile(ppd, testPpd(q));
            }
            if (!m_cups->addQueue(q.name, ppd, outputOf(q.name), why))
                return false;
        }
        return true;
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
        return shownBy(prompter);
    }

    static QStringList shownBy(const testing::ScriptedPrompter& prompter)
    {
        QStringList shown;
        for (const testing::AskedMessage& m : prompter.asked)
            shown.append(m.text);
        return shown;
    }

    // Prints on the printer (a queue or an instance of one) and waits for CUPS to finish; the file
    // the queue wrote, moved to `keep`.
    QString printThrough(const QString& printer, int mode, const PrintPageFlags& flags, const QString& keep)
    {
        QFile::remove(outputOf(printer));
        const QStringList shown = printOn([printer] { return printer; }, mode, flags);
        if (shown != QStringList{u"输出完毕!"_s}) {
            qWarning() << "the job said" << shown;
            return {};
        }
        if (!m_cups->waitUntilDone(queueNamed(printer).name) || !QFileInfo::exists(outputOf(printer))) {
            qWarning().noquote() << "the queue wrote nothing:\n" << m_cups->logTail();
            return {};
        }
        QFile::remove(keep);
        QFile::rename(outputOf(printer), keep);
        return keep;
    }

    // The direct sheet on paper of the size of the printable area `upright` leaves on A4.
    raster::Page areaSheet(const QMarginsF& upright, int sheet)
    {
        if (upright.isNull())
            return m_sheets.value(sheet);
        const QSizeF area = printableArea(upright, A4Points).size();
        const std::pair<double, double> key{area.width(), area.height()};
        if (!m_areaSheets.contains(key)) {
            testing::ScriptedPrompter prompter;
            m_state.PrintMode = 2;
            const QString name = u"direct-area-%1x%2-sheet-%3.pdf"_s.arg(area.width()).arg(area.height());
            int n = 0;
            PrintJob job{m_state, prompter, [&]() -> std::shared_ptr<PrintCanvas> {
                             const QString file = m_dir.filePath(name.arg(++n));
                             return std::make_shared<PainterCanvas>(std::make_unique<AreaSizedPdf>(file, area));
                         }};
            PrintSelectedPages(job, allSheets());
            QList<raster::Page> pages;
            for (int i = 1; i <= 3; ++i)
                pages.append(raster::render(m_dir.filePath(name.arg(i))).value(0));
            m_areaSheets.insert(key, pages);
        }
        return m_areaSheets.value(key).value(sheet);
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
        if (!m_cups->start(&why)) {
            // On CI this test is the only one printing through a queue: it must not pass unseen.
            if (qgetenv("CI") == "true")
                QFAIL(qPrintable(u"no CUPS scheduler of the test's own: "_s + why));
            QSKIP(qPrintable(u"no CUPS scheduler of the test's own: "_s + why));
        }
        QVERIFY2(QFileInfo::exists(CupsPdfPpd), "the cups-pdf driver (printer-driver-cups-pdf) is not installed");
        QDir(m_dir.path()).mkpath(u"out"_s);
        QVERIFY2(addQueues(&why), qPrintable(why));
        QVERIFY2(m_cups->addInstance(InstanceQueue, Instance.section(u'/', 1), &why), qPrintable(why));

        RegisterFontSubstitutions();
        m_model = printfixture::loadExample(m_state, m_dir.path());
        QVERIFY(m_model);
        // The direct PDFs: the application and the sheets on A4.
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
        for (int i = 1; i <= 3; ++i)
            m_sheets.append(raster::render(m_dir.filePath(u"direct-sheet-%1.pdf"_s.arg(i))).value(0));
        QCOMPARE(shownBy(prompter), QStringList(2, u"输出完毕!"_s));
    }

    void cleanupTestCase() { m_cups.reset(); }

    void applicationPagesFromThePrintableArea_data()
    {
        QTest::addColumn<QString>("queue");
        for (const Queue& q : queues())
            QTest::newRow(qPrintable(q.name)) << q.name;
    }
    void applicationPagesFromThePrintableArea()
    {
        QFETCH(QString, queue);
        const Queue& q = queueNamed(queue);
        const QString printed = printThrough(queue, 1, formFlags(), m_dir.filePath(queue + u"-forms.pdf"_s));
        QVERIFY(!printed.isEmpty());
        const QList<raster::Page> pages = raster::render(printed);
        QCOMPARE(pages.size(), 6);
        QCOMPARE(pages.size(), m_formPages.size());
        for (int page = 0; page < pages.size(); ++page) {
            QCOMPARE(pages[page].points, A4Points);
            const QString outside = raster::inkOutside(pages[page], printableArea(q.upright, A4Points));
            QVERIFY2(outside.isEmpty(), qPrintable(u"page %1: %2"_s.arg(page + 1).arg(outside)));
            const QString wrong =
                raster::mismatch(pages[page], m_formPages[page], QPointF(q.upright.left(), q.upright.top()));
            QVERIFY2(wrong.isEmpty(), qPrintable(u"page %1: %2"_s.arg(page + 1).arg(wrong)));
        }
    }

    void blockSheetsSpanThePrintableArea_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("sheet");
        for (const Queue& q : queues())
            for (int sheet = 0; sheet < 3; ++sheet)
                QTest::addRow("%s, sheet %d", qPrintable(q.name), sheet + 1) << q.name << sheet;
        QTest::newRow("an instance of a Plus90 queue, sheet 1") << Instance << 0;
    }
    void blockSheetsSpanThePrintableArea()
    {
        QFETCH(QString, queue);
        QFETCH(int, sheet);
        const Queue& q = queueNamed(queue);
        const QString printed = printThrough(
            queue, 2, sheetFlag(sheet),
            m_dir.filePath(u"%1-sheet-%2.pdf"_s.arg(QString(queue).replace(u'/', u'-')).arg(sheet + 1)));
        QVERIFY(!printed.isEmpty());
        // CUPS puts the landscape page on the upright paper, turned as the queue says.
        const QList<raster::Page> pages = raster::render(printed);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].points, A4Points);
        const QString outside = raster::inkOutside(pages[0], printableArea(q.upright, A4Points));
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        const raster::Page turned = raster::turnedBack(pages[0], q.turnBack);
        const QString wrong =
            raster::mismatch(turned, areaSheet(q.upright, sheet), QPointF(q.landscape.left(), q.landscape.top()));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Last: it takes the queues away.
    void aPrinterThatIsGoneIsNamed_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("othersLeft");
        QTest::addColumn<bool>("pressPrint");
        QTest::addColumn<QString>("reason");
        QTest::newRow("chosen printer removed, others left") << u"velmora-gone"_s << true << false << u"找不到打印机【velmora-gone】"_s;
        QTest::newRow("chosen printer removed, none left") << u"velmora-gone"_s << false << false << u"没有可用的打印机"_s;
        QTest::newRow("default printer, none left") << QString() << false << false << u"没有可用的打印机"_s;
        QTest::newRow("none chosen, none left, 打 印 pressed") << QString() << false << true << u"没有可用的打印机"_s;
    }
    void aPrinterThatIsGoneIsNamed()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, othersLeft);
        QFETCH(bool, pressPrint);
        QFETCH(QString, reason);
        QString why;
        QVERIFY2(m_cups->addQueue(u"velmora-gone"_s, QStringLiteral(VELMORA_TEST_DATA "/cups/inset5.ppd"),
                                  m_dir.filePath(u"out/gone.pdf"_s), &why),
                 qPrintable(why));
        QVERIFY(m_cups->removeQueue(u"velmora-gone"_s));
        for (const Queue& q : queues()) {
            if (!othersLeft)
                m_cups->removeQueue(q.name);
            QFile::remove(outputOf(q.name));
        }
        if (othersLeft)
            QVERIFY2(addQueues(&why), qPrintable(why));

        if (pressPrint) {
            // The page choice of the program, its printer never chosen, 打 印 pressed in both modes.
            testing::ScriptedPrompter prompter;
            PrintServiceImpl service(m_state, prompter, [this](int) { return m_model.get(); });
            for (const int mode : {1, 2}) {
                m_state.PrintMode = mode;
                bool shown = false;
                QTimer::singleShot(0, [&shown] {
                    auto* dialog = qobject_cast<FrmPrintSelect*>(QApplication::activeModalWidget());
                    if (!dialog)
                        return;
                    shown = true;
                    dialog->printButton()->click();
                    dialog->cancelButton()->click();
                });
                service.showPageSelection();
                QVERIFY(shown);
            }
            QCOMPARE(shownBy(prompter),
                     QStringList({u"打印失败(%1),没有打印任何页面..."_s.arg(reason),
                                  u"打印失败,以下图表没有打印:区块图表一(%1)、区块图表二(%1)、区块图表三(%1)..."_s.arg(reason)}));
        } else {
            const auto printer = [chosen] { return chosen; };
            QCOMPARE(printOn(printer, 1, formFlags()), QStringList{u"打印失败(%1),没有打印任何页面..."_s.arg(reason)});
            QCOMPARE(printOn(printer, 2, sheetFlag(0)),
                     QStringList{u"打印失败,以下图表没有打印:区块图表一(%1)..."_s.arg(reason)});
        }
        // Nothing went to another printer instead.
        for (const Queue& q : queues()) {
            if (othersLeft)
                QVERIFY(m_cups->waitUntilDone(q.name));
            QVERIFY2(!QFileInfo::exists(outputOf(q.name)), qPrintable(q.name));
        }
    }

    // After the queues are gone, as it stops the scheduler: the document the scheduler never took is
    // a failure with the reason, not a success.
    void aDocumentTheSchedulerNeverTookFails_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the application") << 1 << u"打印失败(打印机【%1】没有收到打印文档:"_s.arg(Inset);
        QTest::newRow("block sheet 1") << 2 << u"打印失败,以下图表没有打印:区块图表一(打印机【%1】没有收到打印文档:"_s.arg(Inset);
    }
    void aDocumentTheSchedulerNeverTookFails()
    {
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QString why;
        if (!m_cups->isRunning())
            QVERIFY2(m_cups->start(&why), qPrintable(why));
        QVERIFY2(m_cups->addQueue(Inset, QStringLiteral(VELMORA_TEST_DATA "/cups/inset5.ppd"), outputOf(Inset), &why),
                 qPrintable(why));
        QFile::remove(outputOf(Inset));
        testing::ScriptedPrompter prompter;
        m_state.PrintMode = mode;
        PrintJob job{m_state, prompter, [this]() -> std::shared_ptr<PrintCanvas> {
                         return std::make_shared<PainterCanvas>(
                             std::make_unique<SchedulerGoneAtEnd>(PrinterDevice::forPrinter(Inset), *m_cups));
                     }};
        job.form = m_model.get();
        job.rules = &NewTabRules();
        PrintSelectedPages(job, mode == 1 ? formFlags() : sheetFlag(0));
        const QStringList shown = shownBy(prompter);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(expected) && shown[0].size() > expected.size() + 5, qPrintable(shown[0]));
        QVERIFY(!QFileInfo::exists(outputOf(Inset)));
    }
};

QTEST_MAIN(TestCupsQueue)
#include "tst_cupsqueue.moc"
