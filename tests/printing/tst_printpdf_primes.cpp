// The prime signs ′ and ″ on paper (minutes and seconds of arc on the sheets and in the coordinate
// table): printed large between two digits into a PDF file and rasterised by pdftoppm, each stroke is
// an upright wedge at the top of the digits, not a slanted accent; the PDF embeds the face they come
// from and its text still reads them.
#include "PdfTools.h"
#include "printing/PainterCanvas.h"
#include "printing/views/PrinterDevice.h"
#include "shell/FontSubstitutions.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int Dpi = 150;
constexpr double Points = 72;             // one em is 150 pixels
constexpr double Em = Points / 72 * Dpi;  // pixels
const QPointF Origin(2880, 2880);         // twips: two inches in from the corner
constexpr double PxPerTwip = Dpi / 1440.0;

// The dark strokes in a rectangle of the image: each a bounding box of 4-connected dark pixels.
QList<QRect> strokes(const QImage& image, const QRect& area)
{
    QList<QRect> out;
    QVector<bool> seen(area.width() * area.height(), false);
    auto index = [&](const QPoint& p) { return (p.y() - area.top()) * area.width() + p.x() - area.left(); };
    auto dark = [&](const QPoint& p) { return area.contains(p) && qGray(image.pixel(p)) < 128; };
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint start(x, y);
            if (!dark(start) || seen[index(start)])
                continue;
            QRect box(start, start);
            QList<QPoint> todo{start};
            seen[index(start)] = true;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                box = box.united(QRect(p, p));
                for (const QPoint& q : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)})
                    if (dark(q) && !seen[index(q)]) {
                        seen[index(q)] = true;
                        todo.append(q);
                    }
            }
            if (box.width() * box.height() > 4)  // not a speck
                out.append(box);
        }
    return out;
}

}  // namespace

class TestPrintPdfPrimes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void primesAreUprightWedgesAtTheTop_data()
    {
        QTest::addColumn<QString>("sign");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("count");
        QTest::newRow("′ in 宋体") << u"′"_s << false << 1;
        QTest::newRow("″ in 宋体") << u"″"_s << false << 2;
        QTest::newRow("′ in bold 宋体 (the sheets)") << u"′"_s << true << 1;
        QTest::newRow("″ in bold 宋体") << u"″"_s << true << 2;
    }
    void primesAreUprightWedgesAtTheTop()
    {
        QFETCH(QString, sign);
        QFETCH(bool, bold);
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"primes.pdf"_s);
        {
            PainterCanvas canvas(PrinterDevice::forPdfFile(file));
            canvas.setA4Paper(PaperOrientation::Portrait);
            canvas.setFontName(u"宋体"_s);
            canvas.setFontSize(Points);
            canvas.setBold(bold);
            // Between two digits, as in 30′15″, so the line and its baseline are those of the text.
            canvas.drawText(Origin, u"0"_s + sign + u"0"_s);
            QVERIFY(canvas.endDoc());
        }
        const QImage page = pdf::render(file, 1, Dpi);
        QVERIFY(!page.isNull());
        // The line of text: from its top down one em; the digits end where the sign begins.
        const QRect line((Origin * PxPerTwip).toPoint(), QSize(int(3 * Em), int(Em)));
        const QList<QRect> all = strokes(page, line);
        QVERIFY2(all.size() == count + 2, qPrintable(u"%1 strokes"_s.arg(all.size())));
        // The sign's strokes lie between the two digits, the first and last strokes from the left.
        QList<QRect> marks = all;
        std::sort(marks.begin(), marks.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        const QRect digit = marks.first();
        marks = marks.mid(1, count);
        for (const QRect& m : marks) {
            const QString where = u"stroke %1x%2 at %3,%4, digit top %5 height %6"_s.arg(m.width()).arg(m.height())
                                      .arg(m.left()).arg(m.top()).arg(digit.top()).arg(digit.height());
            // Upright: at least twice as tall as wide; an acute accent lies at about 45 degrees.
            QVERIFY2(m.height() >= 2 * m.width(), qPrintable(where));
            // Hanging from about the top of the digits, a quarter of their height or more long, in
            // their upper half.
            QVERIFY2(qAbs(m.top() - digit.top()) <= digit.height() / 4, qPrintable(where));
            QVERIFY2(m.height() >= digit.height() / 4, qPrintable(where));
            QVERIFY2(m.bottom() <= digit.center().y(), qPrintable(where));
        }
        // The PDF still reads the sign (in bold, pdftotext cuts words where the face changes), and
        // embeds the face whose glyphs are primes.
        QCOMPARE(pdf::pageText(pdf::words(file).value(0)).remove(u' '), u"0"_s + sign + u"0"_s);
        QVERIFY2(pdf::fonts(file).join(u'\n').contains(u"NotoSerifCJK"_s), qPrintable(pdf::fonts(file).join(u'\n')));
    }
};

QTEST_MAIN(TestPrintPdfPrimes)
#include "tst_printpdf_primes.moc"
