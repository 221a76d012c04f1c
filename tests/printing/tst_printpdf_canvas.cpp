// The document logic both print canvases share, judged on each: the record of a recording canvas,
// and a PDF printed through the painter canvas and read back by poppler. A script draws texts
// ("" an empty one), asks for new pages ("|") and makes sure a page is open ("+"); what comes out
// is the texts of every page.
#include "PdfTools.h"
#include "printing/PainterCanvas.h"
#include "printing/RecordingCanvas.h"
#include "printing/views/PrinterDevice.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Pages = QList<QStringList>;

// Runs a script on a canvas. "|" asks for a new page, "+" makes sure a page is open, and anything
// else is drawn as text. Each text is drawn 400 units below the one before. The vertical position
// starts at 1000 and is not reset when a new page begins.
void play(PrintCanvas& canvas, const QStringList& script)
{
    double y = 1000;
    for (const QString& step : script) {
        if (step == u"|"_s) {
            canvas.newPage();
        } else if (step == u"+"_s) {
            canvas.ensurePageOpen();
        } else {
            canvas.drawText(QPointF(1000, y), step);
            y += 400;
        }
    }
}

// Plays the script on a RecordingCanvas. If ending fails, or anything other than exactly one
// document was recorded, it returns a single "(not ended)" page instead, so the comparison fails
// and shows why.
Pages recorded(const QStringList& script)
{
    RecordingCanvas canvas;
    play(canvas, script);
    Pages out;
    if (!canvas.endDoc() || canvas.documents != 1)
        return {{u"(not ended)"_s}};
    for (int p = 0; p < canvas.pages; ++p)
        out.append(canvas.textsOfPage(p));
    return out;
}

Pages printed(const QString& pdf, const QStringList& script)
{
    {
        PainterCanvas canvas(PrinterDevice::forPdfFile(pdf));
        canvas.setA4Paper(PaperOrientation::Portrait);
        play(canvas, script);
        if (!canvas.endDoc())
            return {{u"(not ended)"_s}};
    }
    Pages out;
    const QList<QList<pdf::Word>> words = pdf::words(pdf);
    // If the word lists and the page sizes disagree on the number of pages, it returns
    // "(unreadable)". A blank page must still count as a page, with an empty list.
    if (words.size() != pdf::pageSizes(pdf).size())
        return {{u"(unreadable)"_s}};
    for (const QList<pdf::Word>& page : words) {
        QStringList texts;
        for (const pdf::Word& w : page)
            texts.append(w.text);
        out.append(texts);
    }
    return out;
}

// A printer that cannot be opened and gives no reason.
class SilentlyFailing : public PaperDevice {
public:
    // The PDF device made for an empty path only answers the paper questions.
    bool setA4Paper(PaperOrientation o) override { return m_pdf->setA4Paper(o); }
    QSizeF paperSize() const override { return m_pdf->paperSize(); }
    QSizeF printableSize() const override { return m_pdf->printableSize(); }
    QPagedPaintDevice& paintDevice() override { return m_pdf->paintDevice(); }
    // Opening fails every time and errorText stays empty, while abort reports success.
    bool begin(QPainter&) override { return false; }
    bool newPage() override { return false; }
    bool end(QPainter&) override { return false; }
    bool abort(QPainter&) override { return true; }
    QString errorText() const override { return {}; }

private:
    std::unique_ptr<PrinterDevice> m_pdf = PrinterDevice::forPdfFile(QString());
};

}  // namespace

class TestPrintCanvas : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void pagesHoldWhatWasDrawn_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<Pages>("pages");
        QTest::newRow("texts on two pages") << QStringList{u"甲"_s, u"乙"_s, u"|"_s, u"丙"_s}
                                            << Pages{{u"甲"_s, u"乙"_s}, {u"丙"_s}};
        QTest::newRow("a last new page adds no sheet") << QStringList{u"甲"_s, u"|"_s} << Pages{{u"甲"_s}};
        // An empty text leaves no mark and no record, though like every drawing it opens the page.
        QTest::newRow("an empty text opens a blank page") << QStringList{QString()} << Pages{{}};
        QTest::newRow("an empty text among others") << QStringList{u"甲"_s, QString(), u"乙"_s}
                                                    << Pages{{u"甲"_s, u"乙"_s}};
        QTest::newRow("an empty text starts the next page") << QStringList{u"甲"_s, u"|"_s, QString()}
                                                            << Pages{{u"甲"_s}, {}};
        QTest::newRow("a page made sure of prints blank") << QStringList{u"+"_s} << Pages{{}};
        QTest::newRow("made sure of twice, one page") << QStringList{u"+"_s, u"+"_s, u"甲"_s} << Pages{{u"甲"_s}};
        QTest::newRow("the page asked for, made sure of") << QStringList{u"甲"_s, u"|"_s, u"+"_s}
                                                          << Pages{{u"甲"_s}, {}};
    }
    void pagesHoldWhatWasDrawn()
    {
        QFETCH(QStringList, script);
        QFETCH(Pages, pages);
        QCOMPARE(recorded(script), pages);
        QVERIFY(m_dir.isValid());
        // Both canvases must turn the same script into the same pages. Each row writes its own
        // PDF, named after its data tag.
        QCOMPARE(printed(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s), script), pages);
    }

    void makingSureOfAPageReportsTheFailure()
    {
        RecordingCanvas canvas;
        // Page 2 is set to fail, so the first page opens and starting the second does not.
        canvas.failsAtPage = 2;
        QVERIFY(canvas.ensurePageOpen());
        canvas.drawText(QPointF(0, 0), u"甲"_s);
        canvas.newPage();
        QVERIFY(!canvas.ensurePageOpen());
        QCOMPARE(canvas.failure(), u"打印机不能开始新的一页"_s);
        canvas.drawText(QPointF(0, 0), u"乙"_s);
        // Text drawn after the failure is not recorded. Only the first text remains.
        QCOMPARE(canvas.texts.size(), 1);
        QVERIFY(!canvas.endDoc());
        // Ending after the failure fails, and the document is aborted exactly once.
        QCOMPARE(canvas.aborted, 1);
    }

    void aFailureWithoutAReasonIsStillAFailure()
    {
        SilentlyFailing device;
        PainterCanvas canvas(device);
        // The device gives no reason, yet the canvas must still count the failure, give a
        // non-empty failure text and refuse to end.
        QVERIFY(!canvas.ensurePageOpen());
        QVERIFY(canvas.failed());
        QVERIFY(!canvas.failure().isEmpty());
        QVERIFY(!canvas.endDoc());
    }
};

QTEST_MAIN(TestPrintCanvas)
#include "tst_printpdf_canvas.moc"
