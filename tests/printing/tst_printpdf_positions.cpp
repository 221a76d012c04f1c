// Where printed texts land, read back from PDF files by pdftotext -bbox and compared with places
// worked out here from the layouts' numbers: on the three block-range sheets the titles with their
// numerals, the header lines, the column and row numbers, the minute marks and the texts of the box
// on the right, the grid below the title and header lines by the printed font's own line height; on
// the corner-coordinate table the title, the project name, the column headings and the rows. A text
// moved by a fraction of a millimetre fails.
#include "PdfTools.h"
#include "PrintFixture.h"
#include "SheetFrame.h"
#include "area/AreaGrid.h"
#include "printing/BlockSheets.h"
#include "printing/CoordinateTable.h"
#include "printing/PainterCanvas.h"
#include "printing/views/PrinterDevice.h"
#include "shell/FontSubstitutions.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A word's top left corner (its origin and the font's ascent above the baseline) lies this close to
// where the layout puts the text, in points: 0.18 mm.
constexpr double Tolerance = 0.5;

// A text the layout places, by the top left corner of its first word in points; with `centred` the
// x is the middle of the whole text (from its first to its last word) instead.
struct Placed {
    QString first;
    QPointF at;
    QString last;  // the text's last word, when it is centred and has several
    bool centred = false;
};

Placed atUnits(const QString& text, double x, double y) { return {text, sheetframe::paperPoints(x, y)}; }

QString digits(int n, int width) { return u"%1"_s.arg(n, width, 10, QLatin1Char('0')); }

// The top left corners of the places where `text` is printed: a word, or words that follow each other
// without a gap on one line (pdftotext cuts a word where the face changes in bold text, as it does
// before a prime sign).
QList<QRectF> printed(const QList<pdf::Word>& page, const QString& text)
{
    QList<QRectF> out;
    for (qsizetype i = 0; i < page.size(); ++i) {
        QString joined = page[i].text;
        for (qsizetype j = i; joined != text && text.startsWith(joined) && j + 1 < page.size(); ++j) {
            const QRectF &a = page[j].box, &b = page[j + 1].box;
            if (qAbs(b.left() - a.right()) > 0.1 || qAbs(b.bottom() - a.bottom()) > a.height())
                break;
            joined += page[j + 1].text;
        }
        if (joined == text)
            out.append(page[i].box);
    }
    return out;
}

// Every placed text is printed where the layout puts it; each that is not is listed.
void comparePlaces(const QList<pdf::Word>& page, const QList<Placed>& expected)
{
    QVERIFY(!page.isEmpty());
    QStringList wrong;
    for (const Placed& e : expected) {
        double nearest = std::numeric_limits<double>::max();
        QPointF found;
        for (const QRectF& box : printed(page, e.first)) {
            QPointF at = box.topLeft();
            if (e.centred) {
                const QList<pdf::Word> ends = pdf::find(page, e.last.isEmpty() ? e.first : e.last);
                if (ends.size() != 1)
                    continue;
                at.setX((box.left() + ends[0].box.right()) / 2);
            }
            const double d = std::max(qAbs(at.x() - e.at.x()), qAbs(at.y() - e.at.y()));
            if (d < nearest)
                nearest = d, found = at;
        }
        if (nearest > Tolerance)
            wrong.append(nearest == std::numeric_limits<double>::max()
                             ? u"\"%1\" not printed"_s.arg(e.first)
                             : u"\"%1\" at %2,%3 instead of %4,%5"_s.arg(e.first)
                                   .arg(found.x(), 0, 'f', 2).arg(found.y(), 0, 'f', 2)
                                   .arg(e.at.x(), 0, 'f', 2).arg(e.at.y(), 0, 'f', 2));
    }
    for (const QString& w : wrong)
        qWarning("%s", qPrintable(w));
    QVERIFY2(wrong.isEmpty(),
             qPrintable(u"%1 of %2 texts misplaced (listed above)"_s.arg(wrong.size()).arg(expected.size())));
}

// The title of a sheet: centred at 103.5 units, half the 277 units from the scale's left edge to 20
// units before its right edge, 35 units left; its top 20 units below the scale's top.
Placed sheetTitle(const QString& title)
{
    Placed p = atUnits(title, (297 - 20) / 2.0 - 35, sheetframe::TitleTop);
    p.centred = true;
    return p;
}

// Texts relative to a sheet's grid origin.
struct Grid {
    QPointF origin;
    QList<Placed>* out;
    void text(const QString& s, double x, double y) { out->append(atUnits(s, origin.x() + x, origin.y() + y)); }
};

QList<Placed> sheetOne()
{
    QList<Placed> p{sheetTitle(u"探矿权申请登记区块范围图(一)"_s),
                    atUnits(u"1:100万图幅号:"_s, -10, sheetframe::headerTop(0))};
    Grid g{sheetframe::gridOrigin(-10, 1), &p};
    for (int i = 1; i <= 24; ++i) {
        g.text(digits(i, 3), 1 + 7.3 * i, 1);
        g.text(digits(i, 3), 1, 1 + 5.5 * i);
    }
    g.text(u"申请登记区所在图幅编号"_s, 208.05, 11);
    g.text(u"共"_s, 208.05, 93.5);
    g.text(u"申"_s, 219, 110);
    g.text(u"（盖章）"_s, 222.65, 118.25);
    g.text(u"年"_s, 226.3, 132);
    return p;
}

QList<Placed> sheetTwo()
{
    QList<Placed> p{sheetTitle(u"探矿权申请登记区块范围图(二)"_s),
                    atUnits(u"1:5万图幅号:"_s, -10, sheetframe::headerTop(0))};
    Grid g{sheetframe::gridOrigin(-10, 1), &p};
    for (int i = 1; i <= 30; ++i)
        g.text(digits(i <= 15 ? i : i - 15, 2), 1 + 6.2 * i, 1);
    for (int i = 1; i <= 20; ++i)
        g.text(digits(i <= 10 ? i : i - 10, 2), 1, 1 + 6.5 * i);
    for (int i = 0; i <= 20; ++i)
        g.text(QString::number(i == 0 ? 0 : (i <= 10 ? 10 - i : 20 - i)) + u"′"_s, 193.44, 1 + 6.5 * i);
    g.text(u"申请登记的区块数及面积"_s, 207.7, 13);
    g.text(u"基本单位区块数："_s, 204.6, 29.25);
    g.text(u"1/4区块数："_s, 204.6, 39);
    g.text(u"小区块数："_s, 204.6, 48.75);
    g.text(u"申请面积："_s, 204.6, 58.5);
    g.text(u"申"_s, 223.2, 110.5);
    g.text(u"（盖章）"_s, 226.3, 118.3);
    g.text(u"年"_s, 229.4, 130);
    g.text(u"1:5万图幅号:"_s, 0, 149.5);  // the header again, for the lower two map sheets
    return p;
}

QList<Placed> sheetThree()
{
    QList<Placed> p{sheetTitle(u"探矿权申请登记区块范围图(三)"_s),
                    atUnits(u"1:5万图幅号:"_s, -7, sheetframe::headerTop(0)),
                    atUnits(u"1:5万旧图号:"_s, -7, sheetframe::headerTop(1))};
    Grid g{sheetframe::gridOrigin(-7, 2), &p};
    for (int i = 1; i <= 15; ++i)
        g.text(digits(i, 2), 10 + 12 * (i - 1), 1);
    for (int i = 1; i <= 10; ++i)
        g.text(digits(i, 2), 1, 10 + 12 * (i - 1));
    g.text(u"0′"_s, 187, 2);
    for (int i = 1; i <= 10; ++i)
        g.text(QString::number(10 - i) + u"′"_s, 187, 2 + 12 * i);
    g.text(u"申请登记的区块数及面积"_s, 207, 12);
    g.text(u"基本单位区块数："_s, 204, 25.5);
    g.text(u"1/4区块数："_s, 204, 34.5);
    g.text(u"小区块数："_s, 204, 43.5);
    g.text(u"申请面积："_s, 204, 52.5);
    g.text(u"申"_s, 219, 90);
    g.text(u"（盖章）"_s, 220.5, 97.5);
    g.text(u"年"_s, 222, 108);
    return p;
}

}  // namespace

Q_DECLARE_METATYPE(QList<Placed>)

class TestPrintPdfPositions : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // The words of the one page `draw` prints into a fresh PDF file.
    QList<pdf::Word> print(const std::function<void(PrintCanvas&)>& draw)
    {
        const QString file = m_dir.filePath(u"page-%1.pdf"_s.arg(++m_files));
        PainterCanvas canvas(PrinterDevice::forPdfFile(file));
        draw(canvas);
        if (!canvas.endDoc())
            return {};
        return pdf::words(file).value(0);
    }

private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        QVERIFY(m_dir.isValid());
        // The sheets' texts print in bold 宋体, that is AR PL UMing CN; a line of it is 1.046875 em high.
        QCOMPARE(fontfile::lineHeight(u"AR PL UMing CN"_s), 1.046875);
    }

    void sheetTextsSitWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QList<Placed>>("expected");
        QTest::newRow("sheet one") << 1 << sheetOne();
        QTest::newRow("sheet two") << 2 << sheetTwo();
        QTest::newRow("sheet three") << 3 << sheetThree();
    }
    void sheetTextsSitWhereTheLayoutPutsThem()
    {
        QFETCH(int, sheet);
        QFETCH(QList<Placed>, expected);
        const QList<pdf::Word> page = print([&](PrintCanvas& c) {
            QVERIFY(sheet == 1 ? PrintBlockSheet1(c) : sheet == 2 ? PrintBlockSheet2(c) : PrintBlockSheet3(c));
        });
        comparePlaces(page, expected);
    }

    void coordinateTableTextsSitWhereTheLayoutPutsThem()
    {
        AppState state;
        const std::unique_ptr<FormModel> model = printfixture::loadExample(state, m_dir.path());
        QVERIFY(model);
        const QList<pdf::Word> page = print([&](PrintCanvas& c) {
            c.setA4Paper(PaperOrientation::Portrait);
            PrintCoordinateTable(c, *model->grid(),
                                 {u"勘 查 登 记 拐 点 坐 标 表"_s, u"甲地铜矿普查"_s, u"(1980西安坐标系)"_s});
        });
        // In twips: the frame from L = 1134 to R = 10318, top T = 2324; groups G = 3061 wide. Texts
        // centred over the frame have their middle at (L + R) / 2.
        constexpr double L = 1134, R = 10318, T = 2324, G = 3061;
        auto at = [](double x, double y) { return QPointF(x / 20, y / 20); };
        QList<Placed> expected{{u"勘"_s, at((L + R) / 2, 1247), u"表"_s, true},
                               {u"甲地铜矿普查"_s, at((L + R) / 2, 1871), QString(), true}};
        for (int k = 0; k < 3; ++k)
            expected.append({u"序号"_s, at(L + 283 + k * G, T + 113)});
        const QStringList rows = {u"001,001,116°30′00″,40°10′00″"_s, u"002,002,116°35′00″,40°10′00″"_s,
                                  u"003,003,116°35′00″,40°05′00″"_s, u"004,004,116°30′00″,40°05′00″"_s,
                                  u",主区域1"_s};
        for (int r = 0; r < rows.size(); ++r)
            expected.append({rows[r], at(L + 142, T + 425 + r * 306)});
        comparePlaces(page, expected);
    }
};

QTEST_MAIN(TestPrintPdfPositions)
#include "tst_printpdf_positions.moc"
