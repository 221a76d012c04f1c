// The corner-coordinate table on the recording canvas: the row texts of points and region ends, the
// three column groups of forty rows, the pages of 120 rows with their footers, and the note that
// only the first page carries.
#include "area/AreaGrid.h"
#include "printing/CoordinateTable.h"
#include "printing/RecordingCanvas.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Rows = QVector<std::array<QString, 2>>;

constexpr int L = 1134, T = 2324, R = 10318, B = 15024, G = 3061;

// n corners of one region, without its end row.
Rows corners(int n)
{
    Rows rows;
    for (int i = 0; i < n; ++i)
        rows.append({u"116.%1"_s.arg(3000 + i % 60, 4, 10, QLatin1Char('0')), u"40.1000"_s});
    return rows;
}

QList<RecordedText> rowTextsOf(const RecordingCanvas& c)
{
    QList<RecordedText> out;
    for (const RecordedText& t : c.texts)
        if (t.fontSize == 8.25 && !t.text.startsWith(u"共"_s))
            out.append(t);
    return out;
}

QList<RecordedText> textsStarting(const RecordingCanvas& c, const QString& start)
{
    QList<RecordedText> out;
    for (const RecordedText& t : c.texts)
        if (t.text.startsWith(start))
            out.append(t);
    return out;
}

}  // namespace

class TestCoordinateTable : public QObject {
    Q_OBJECT
private slots:
    void rowTexts_data()
    {
        QTest::addColumn<Rows>("grid");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("a corner") << Rows{{u"116.3015"_s, u"40.0500"_s}}
                                  << QStringList{u"001,001,116°30′15″,40°05′00″"_s};
        const Rows twoRegions = {{u"116.30"_s, u"40.10"_s}, {u"116.31"_s, u"40.10"_s}, {u"116.31"_s, u"40.09"_s},
                                 {u"116.30"_s, u"40.09"_s}, {u"0"_s, u"0"_s},         {u"116.3010"_s, u"40.0950"_s},
                                 {u"116.3020"_s, u"40.0950"_s}, {u"116.3020"_s, u"40.0940"_s}, {u"-1"_s, u"0"_s}};
        QTest::newRow("a region and an excluded one")
            << twoRegions
            << QStringList{u"001,001,116°30′00″,40°10′00″"_s, u"002,002,116°31′00″,40°10′00″"_s,
                           u"003,003,116°31′00″,40°09′00″"_s, u"004,004,116°30′00″,40°09′00″"_s, u",主区域1"_s,
                           u"006,001,116°30′10″,40°09′50″"_s, u"007,002,116°30′20″,40°09′50″"_s,
                           u"008,003,116°30′20″,40°09′40″"_s, u",挖空区域1"_s};
        QTest::newRow("region ends counted by kind")
            << Rows{{u"0"_s, u"0"_s}, {u"-1"_s, u"0"_s}, {u"0"_s, u"0"_s}}
            << QStringList{u",主区域1"_s, u",挖空区域1"_s, u",主区域2"_s};
        // Only the exact texts end a region; a zero longitude formats as the empty places.
        QTest::newRow("0.0 and a blank before 0 are corners")
            << Rows{{u"0.0"_s, u"40.1000"_s}, {u" 0"_s, u"40.1000"_s}}
            << QStringList{u"001,001,   °  ′  ″,40°10′00″"_s, u"002,002,   °  ′  ″,40°10′00″"_s};
    }
    void rowTexts()
    {
        QFETCH(Rows, grid);
        QFETCH(QStringList, texts);
        AreaGrid g;
        g.setDataRows(grid);
        QCOMPARE(CoordinateTableRows(g), texts);
    }

    void fillsGroupsAndPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QPointF>("lastRowAt");  // where the last row text stands
        QTest::addColumn<int>("lastRowPage");
        QTest::newRow("no rows") << 0 << 1 << QPointF() << -1;
        QTest::newRow("one row") << 1 << 1 << QPointF(L + 142, T + 425) << 0;
        QTest::newRow("forty-one rows") << 41 << 1 << QPointF(L + 142 + G, T + 425) << 0;
        QTest::newRow("120 rows fill the third group") << 120 << 1 << QPointF(L + 142 + 2 * G, T + 425 + 39 * 306) << 0;
        QTest::newRow("121 rows: one on a second page") << 121 << 2 << QPointF(L + 142, T + 425) << 1;
    }
    void fillsGroupsAndPages()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        QFETCH(QPointF, lastRowAt);
        QFETCH(int, lastRowPage);
        AreaGrid grid;
        grid.setDataRows(corners(rows));
        RecordingCanvas canvas;
        PrintCoordinateTable(canvas, grid, {u"勘 查 登 记 拐 点 坐 标 表"_s, u"甲地铜矿普查"_s, u"(1980西安坐标系)"_s});
        QVERIFY(canvas.endDoc());
        QCOMPARE(canvas.pages, pages);

        const QList<RecordedText> printed = rowTextsOf(canvas);
        QCOMPARE(printed.size(), rows);
        if (rows > 0) {
            QCOMPARE(printed.last().topLeft, lastRowAt);
            QCOMPARE(printed.last().page, lastRowPage);
            QCOMPARE(printed.last().fontName, u"宋体"_s);
        }

        // Every page: title, project name, frame, headings and its footer; the note on page 1 only.
        const QList<RecordedText> footers = textsStarting(canvas, u"共 "_s);
        QCOMPARE(footers.size(), pages);
        // Centred by the width of "共   页  第   页" (four characters and eight blanks, 8 em at
        // 8.25 pt), whatever the numbers printed.
        const double footerLeft = (R - L - 8 * 8.25 * 20) / 2 + L;
        for (int p = 0; p < pages; ++p) {
            QCOMPARE(footers[p].text, u"共 %1 页  第 %2 页"_s.arg(pages).arg(p + 1));
            QCOMPARE(footers[p].page, p);
            QCOMPARE(footers[p].topLeft.y(), double(B + 680));
            QCOMPARE(footers[p].fontSize, 8.25);
            QCOMPARE(footers[p].topLeft.x(), footerLeft);
            QCOMPARE(textsStarting(canvas, u"勘 查"_s).value(p).page, p);
            QCOMPARE(textsStarting(canvas, u"序号"_s).size(), 3 * pages);
        }
        const QList<RecordedText> note = textsStarting(canvas, u"(1980"_s);
        QCOMPARE(note.size(), 1);
        QCOMPARE(note[0].page, 0);
        QVERIFY(note[0].bold);
        QCOMPARE(note[0].topLeft, QPointF(R - 8 * 10.5 * 20, B + 113));  // 8 em wide, ending at R
        QCOMPARE(canvas.lines.size(), 4 * pages);
    }
};

QTEST_GUILESS_MAIN(TestCoordinateTable)
#include "tst_coordinatetable.moc"
