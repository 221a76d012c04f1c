// Lines on paper, pixel by pixel: pages printed to PDF with their texts left out, rasterised by
// pdftoppm without anti-aliasing, and compared with references drawn here from the layout's own
// numbers. Every printed line lies within a pixel of a reference line and every reference line is
// printed; nothing is drawn elsewhere.
#include "PdfTools.h"
#include "PrintFixture.h"
#include "SheetFrame.h"
#include "area/AreaGrid.h"
#include "forms/FormRules.h"
#include "printing/BlockSheets.h"
#include "printing/CoordinateTable.h"
#include "printing/FormPageRenderer.h"
#include "printing/PainterCanvas.h"
#include "printing/PaperSketch.h"
#include "printing/views/PrinterDevice.h"
#include "shell/FontSubstitutions.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A twip is 1/1440 inch, so at 100 dpi one twip is 100/1440 ≈ 0.069 pixel and a point 1440 twips
// in from the paper edge lands at pixel 100.
constexpr int Dpi = 100;
constexpr double PxPerTwip = Dpi / 1440.0;

// The painter canvas with every text left out (an empty text still opens the page).
class LinesOnly : public PainterCanvas {
public:
    using PainterCanvas::PainterCanvas;
    // The position is still passed on, so the base canvas does its usual work for a text call
    // while no glyph pixel can reach the comparison.
    void drawText(const QPointF& at, const QString&) override { PainterCanvas::drawText(at, QString()); }
};

// A reference line between two paper points; `dots` sets its pen width as dots x 2.4 twips.
struct RefLine {
    QPointF from, to;  // twips
    int dots = 2;
    QColor color = Qt::black;
};

QImage reference(const QSize& size, const QList<RefLine>& lines)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // pdftoppm rasterises without anti-aliasing, so the reference needs hard edges too; soft edges
    // would add grey pixels that count as dark.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const RefLine& l : lines) {
        // The pen is at least one pixel wide: 2 dots is 4.8 twips, about 0.33 pixel, so it becomes
        // 1; 15 dots is 36 twips, 2.5 pixels. Square caps cover the corners where box edges meet.
        p.setPen(QPen(l.color, qMax(1.0, l.dots * 2.4 * PxPerTwip), Qt::SolidLine, Qt::SquareCap));
        p.drawLine(l.from * PxPerTwip, l.to * PxPerTwip);
    }
    return img;
}

// Anything below 250 grey counts as ink, including the grey (100,100,100) of sheet three.
bool dark(QRgb c) { return qGray(c) < 250; }

// Pixels of `a` that are dark with no dark pixel of `b` within one pixel.
int strays(const QImage& a, const QImage& b, QPoint* first)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!dark(a.pixel(x, y)))
                continue;
            // Looks through the 3 x 3 neighbourhood and stops at the first dark pixel; `contains`
            // keeps the search inside `b` at the image border.
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const QPoint q(x + dx, y + dy);
                    near = b.rect().contains(q) && dark(b.pixel(q));
                }
            // The post-increment records the position only for the first stray pixel. Later strays
            // are counted but leave `first` alone.
            if (!near && count++ == 0 && first)
                *first = QPoint(x, y);
        }
    return count;
}

void compareLines(const QImage& printed, const QList<RefLine>& lines, const char* what)
{
    QVERIFY2(!printed.isNull(), what);
    // The reference is drawn at the printed image's size, so pixels correspond one to one.
    const QImage ref = reference(printed.size(), lines);
    QPoint at;
    const int extra = strays(printed, ref, &at);
    QVERIFY2(extra == 0, qPrintable(u"%1: %2 printed pixels off the reference, first at %3,%4"_s.arg(what).arg(extra).arg(at.x()).arg(at.y())));
    // Checking both directions catches extra ink and reference lines the printout left out.
    const int missing = strays(ref, printed, &at);
    QVERIFY2(missing == 0, qPrintable(u"%1: %2 reference pixels not printed, first at %3,%4"_s.arg(what).arg(missing).arg(at.x()).arg(at.y())));
}

// The page-to-paper transform with scales 1.2 and 1.5 and margins of 800 and 1200 twips. For
// example, px(600) = 720 + 800 = 1520 and py(3510) = 5265 + 1200 = 6465.
int px(int x) { return qRound(x * 1.2) + 800; }
int py(int y) { return qRound(y * 1.5) + 1200; }

// The Line and Rectangle rows of a page, mapped to paper.
QList<RefLine> designLines(const FormDesign& d, int page)
{
    QList<RefLine> out;
    for (const ControlDesign& c : d.controls) {
        // Only controls on this page that sit directly on it count; controls inside a container
        // are skipped.
        if (c.page != page || !c.container.isEmpty())
            continue;
        const int l = c.left, t = c.top, r = c.left + c.width, b = c.top + c.height;
        // A Line runs from the top-left to the bottom-right of its box. A Rectangle gives its four
        // edges, each mapped endpoint by endpoint.
        if (c.kind == ControlKind::Line)
            out.append({QPointF(px(l), py(t)), QPointF(px(r), py(b))});
        else if (c.kind == ControlKind::Rectangle)
            for (const QLineF& e : {QLineF(l, t, r, t), QLineF(l, t, l, b), QLineF(l, b, r, b), QLineF(r, t, r, b)})
                out.append({QPointF(px(int(e.x1())), py(int(e.y1()))), QPointF(px(int(e.x2())), py(int(e.y2())))});
    }
    return out;
}

// One block-range sheet's grid in units of the 297 x 210 scale, relative to its grid origin.
struct SheetRef {
    QPointF origin;  // units
    QList<RefLine> lines;
    void box(double x1, double y1, double x2, double y2, int w, QColor c = Qt::black)
    {
        line(x1, y1, x2, y1, w, c), line(x2, y1, x2, y2, w, c), line(x2, y2, x1, y2, w, c), line(x1, y2, x1, y1, w, c);
    }
    void line(double x1, double y1, double x2, double y2, int w, QColor c = Qt::black)
    {
        // Endpoints are offsets from `origin` in sheet units, turned into paper twips only after
        // the origin is added.
        const QPointF from = sheetframe::paperTwips(origin.x() + x1, origin.y() + y1);
        lines.append({from, sheetframe::paperTwips(origin.x() + x2, origin.y() + y2), w, c});
    }
};

}  // namespace

class TestPrintPixels : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    AppState m_state;
    std::unique_ptr<FormModel> m_model;
    // Numbers each printout, so every call to print() writes a new PDF in the temporary directory.
    int m_files = 0;

    // A document of lines only, printed by `draw` into a fresh PDF file; the file's path.
    QString print(const std::function<void(PrintCanvas&)>& draw)
    {
        const QString file = m_dir.filePath(u"lines-%1.pdf"_s.arg(++m_files));
        LinesOnly canvas(PrinterDevice::forPdfFile(file));
        draw(canvas);
        // Ends the document so the PDF is complete before pdf::render reads it.
        canvas.endDoc();
        return file;
    }

private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        m_model = printfixture::loadExample(m_state, m_dir.path());
        QVERIFY(m_model);
        // Fails early if the font behind the sheets' line heights is missing, rather than in every
        // pixel comparison later.
        QVERIFY2(sheetframe::lineUnits(10) > 0, "AR PL UMing CN and its line height");
    }

    void coordinateTableFrame()
    {
        const QString file = print([&](PrintCanvas& c) {
            c.setA4Paper(PaperOrientation::Portrait);
            PrintCoordinateTable(c, *m_model->grid(), {u"标题"_s, u"项目"_s, QString()});
        });
        // The frame spans 2 to 18.2 cm across and 4.1 to 26.5 cm down. In twips that is 1134 to
        // 10318 and 2324 to 15024, drawn one dot wide.
        const QList<RefLine> frame = {{QPointF(1134, 2324), QPointF(1134, 15024), 1},
                                      {QPointF(1134, 2324), QPointF(10318, 2324), 1},
                                      {QPointF(1134, 15024), QPointF(10318, 15024), 1},
                                      {QPointF(10318, 2324), QPointF(10318, 15024), 1}};
        compareLines(pdf::render(file, 1, Dpi), frame, "table frame");
    }

    void newGrantRulesAndFrames_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("first page") << 2;
        QTest::newRow("range check sheet") << 5;
    }
    void newGrantRulesAndFrames()
    {
        QFETCH(int, page);
        const QString file = print([&](PrintCanvas& c) {
            c.setA4Paper(PaperOrientation::Portrait);
            PrintFormPage(c, m_state, *m_model, page, false);
        });
        QList<RefLine> lines = designLines(m_model->design(), page);
        // The range check sheet's two underlined boxes (X): 重叠核查人 and its date.
        for (const ControlDesign& c : m_model->design().controls)
            if (c.page == page && c.kind == ControlKind::TextBox && c.tag.split(u',').contains(u"X"_s))
                lines.append({QPointF(px(c.left), py(c.top + c.height)), QPointF(px(c.left + c.width), py(c.top + c.height))});
        compareLines(pdf::render(file, 1, Dpi), lines, "rules and frames");
    }

    void secondPageWithTheSketch()
    {
        const QString file = print([&](PrintCanvas& c) {
            c.setA4Paper(PaperOrientation::Portrait);
            // The sketch must be prepared before the page is printed with its sketch flag set.
            QVERIFY(PrepareAreaSketch(m_state, *m_model->grid(), m_model->design().pages[3]));
            PrintFormPage(c, m_state, *m_model, 3, true);
        });
        QList<RefLine> lines = designLines(m_model->design(), 3);
        // The example's square, 116°30′-116°35′ by 40°05′-40°10′ (833 by 834 ten-thousandths of a
        // degree), in the page's rectangle (600,3510)-(8000,7380) on paper, one sixteenth in from
        // every side, scaled by its height and centred across.
        const double x1 = px(600), y1 = py(3510), x2 = px(8000), y2 = py(7380);
        // The rectangle is 1520 to 10400 across and 6465 to 12270 down. One sixteenth of 5805 is
        // 362.8, so top is about 6827.8 and bottom about 11907.2.
        const double top = y1 + (y2 - y1) / 16, bottom = y2 - (y2 - y1) / 16;
        // The height is about 5079.4; times 833/834 gives a width of about 5073.3. Centred on
        // 5960, the left edge is about 3423.4.
        const double height = bottom - top, width = height * 833 / 834;
        const double left = (x1 + x2) / 2 - width / 2;
        const QList<QPointF> square = {{left, top}, {left + width, top}, {left + width, bottom}, {left, bottom}};
        for (int i = 0; i < 4; ++i)
            lines.append({square[i], square[(i + 1) % 4]});
        compareLines(pdf::render(file, 1, Dpi), lines, "second page and sketch");
    }

    void blockSheetOne()
    {
        const QString file = print([](PrintCanvas& c) { QVERIFY(PrintBlockSheet1(c)); });
        SheetRef s{sheetframe::gridOrigin(-10, 1)};
        // Pen widths: 5 is 12 twips, clamped to one pixel; 15 is 2.5 pixels; 12 is 2 pixels.
        s.box(0, 0, 189.8, 143.0, 5);
        s.box(0, 5.5, 189.8, 137.5, 5);
        s.box(0, 38.5, 189.8, 104.5, 5);
        s.box(7.3, 5.5, 182.5, 137.5, 15);
        s.line(7.3, 5.5, 189.8, 5.5, 15);
        s.line(0, 71.5, 189.8, 71.5, 15);
        s.line(7.3, 137.5, 189.8, 137.5, 15);
        // Rows every 5.5 units from 11 to 132; the row at 5.5 comes from the second box. Columns
        // every 7.3 units up to 182.5, the inner box's right edge.
        for (int i = 2; i <= 24; ++i)
            s.line(0, 5.5 * i, 182.5, 5.5 * i, 5);
        for (int i = 1; i <= 25; ++i)
            s.line(7.3 * i, 0, 7.3 * i, 137.5, 5);
        // 94.9 is the thirteenth column (13 x 7.3), drawn heavier over the thin one.
        s.line(94.9, 0, 94.9, 137.5, 12);
        // A side table 73 by 66 units with five inner rules every 11 units.
        s.box(200.75, 22, 273.75, 88, 5);
        for (int i = 1; i <= 5; ++i)
            s.line(200.75, 22 + 11 * i, 273.75, 22 + 11 * i, 5);
        compareLines(pdf::render(file, 1, Dpi), s.lines, "sheet one");
    }

    void blockSheetTwo()
    {
        const QString file = print([](PrintCanvas& c) { QVERIFY(PrintBlockSheet2(c)); });
        SheetRef s{sheetframe::gridOrigin(-10, 1)};
        s.box(0, 0, 199.64, 143.0, 5);
        s.box(6.2, 6.5, 192.2, 136.5, 15);
        s.line(0, 71.5, 199.64, 71.5, 15);
        for (int i = 1; i <= 21; ++i)
            s.line(0, 6.5 * i, 199.64, 6.5 * i, 5);
        // Columns every 6.2 units up to 192.2, the inner box's right edge; the heavier line at
        // 99.2 is the sixteenth.
        for (int i = 1; i <= 31; ++i)
            s.line(6.2 * i, 0, 6.2 * i, 136.5, 5);
        s.line(99.2, 0, 99.2, 136.5, 12);
        compareLines(pdf::render(file, 1, Dpi), s.lines, "sheet two");
    }

    void blockSheetThreeWithGreySmallBlocks()
    {
        const QString file = print([](PrintCanvas& c) { QVERIFY(PrintBlockSheet3(c)); });
        SheetRef s{sheetframe::gridOrigin(-7, 2)};
        const QColor grey(100, 100, 100);
        s.box(0, 0, 195, 132, 15);
        // The grey grid runs every 6 units, from 9 to 123 down and 9 to 183 across, inside the
        // span 6 to 186 by 6 to 126.
        for (int i = 1; i <= 20; ++i)
            s.line(6, 9 + 6 * (i - 1), 186, 9 + 6 * (i - 1), 5, grey);
        for (int i = 1; i <= 30; ++i)
            s.line(9 + 6 * (i - 1), 6, 9 + 6 * (i - 1), 126, 5, grey);
        s.line(0, 6, 186, 6, 11);
        // Black rules every 12 units over the grey grid, each 11 dots wide, about 1.8 pixels.
        for (int i = 1; i <= 10; ++i)
            s.line(0, 6 + 12 * i, 195, 6 + 12 * i, 11);
        for (int i = 1; i <= 10; ++i)
            s.line(6, 12 * i, 186, 12 * i, 5);
        s.line(6, 0, 6, 132, 11);
        for (int i = 1; i <= 15; ++i)
            s.line(6 + 12 * i, 0, 6 + 12 * i, 126, 11);
        for (int i = 1; i <= 15; ++i)
            s.line(12 * i, 6, 12 * i, 126, 5);
        // Rendered once and used for both the line comparison and the colour count.
        const QImage printed = pdf::render(file, 1, Dpi);
        compareLines(printed, s.lines, "sheet three");
        // Only black and the small blocks' grey are printed; the grey shows.
        int greyPixels = 0;
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x) {
                const QColor c = printed.pixelColor(x, y);
                // Colours are compared exactly. Any blended shade, from anti-aliasing or a colour
                // shift, fails the test instead of being counted.
                if (c == grey)
                    ++greyPixels;
                else
                    QVERIFY2(c == Qt::white || c == Qt::black, qPrintable(c.name()));
            }
        // At least a thousand pixels must come out in the exact grey, so the small blocks are not
        // printed black.
        QVERIFY2(greyPixels > 1000, qPrintable(QString::number(greyPixels)));
    }
};

QTEST_MAIN(TestPrintPixels)
#include "tst_printpixels.moc"
