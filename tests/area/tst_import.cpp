// The coordinate file import: formats, refusals, range warnings, and appending to the grid.
#include "AreaTestSupport.h"
#include "HelpPage.h"
#include "ScriptedPrompter.h"

#include "area/AreaGrid.h"
#include "area/CoordinateImport.h"
#include "core/Codec.h"

#include <QTemporaryDir>
#include <QTest>

using namespace areatest;

namespace {
// Builds the path of a test data file by appending the name, after one slash, to the directory the
// VELMORA_TEST_DATA macro expands to.
QString fixture(const char* name) { return QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(name); }

// The message every refused file must produce; files() and helpPageExample() compare the single
// recorded prompt against it.
const QString FormatFault = QStringLiteral("文件格式不符合系统要求...");
// The only message a successful import may show: files() requires every recorded prompt to be this
// text and their number to equal the row's warnings column.
const QString RangeWarning = QStringLiteral("文件中数据超出范围...");
}  // namespace

class TestImport : public QObject {
    Q_OBJECT
private slots:
    void files_data();
    void files();
    void helpPageExample_data();
    void helpPageExample();
    void appendsAfterExistingRows();
    void cancelledDialog();
    void unreadableFile();
    void coordinateKind_data();
    void coordinateKind();
};

// Each row names a fixture file, the data rows the grid must hold afterwards and how many range
// warnings the import shows; an empty Rows means the file must be refused with FormatFault.
void TestImport::files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Rows>("expected");   // data rows after the import; empty = refused
    QTest::addColumn<int>("warnings");

    // Four corners and a closing 0/0 row: the plain example, the one with lone CR line ends and
    // the unnumbered one without a marker must all give exactly this grid.
    const Rows square = rows("116.3000/40.1500 116.4500/40.1500 116.4500/40.3000 116.3000/40.3000 0/0");
    QTest::newRow("example") << fixture("example.txt") << square << 0;
    QTest::newRow("lines ended by CR alone") << fixture("example_lone_cr.txt") << square << 0;
    QTest::newRow("unnumbered, blank line, marker added") << fixture("unnumbered_without_marker.txt") << square << 0;
    QTest::newRow("garbage in the middle") << fixture("garbage_in_the_middle.txt") << Rows{} << 0;
    // Unlike the other square files, the expected grid here ends with -1/0 rather than 0/0, and
    // the bad last line leaves no row of its own.
    QTest::newRow("garbage on the last line ignored")
        << fixture("garbage_at_the_end.txt") << rows("116.3000/40.1500 116.4500/40.1500 116.4500/40.3000 116.3000/40.3000 -1/0")
        << 0;
    // Rows outside the accepted ranges are still imported, each with a warning; 116.30/60.10 has a
    // latitude above 55 and 140.00/40.00 lies on the excluded longitude bound, both kind 0 in
    // CoordinateKind, hence 2, while 3500000/39500000 is a projected pair.
    QTest::newRow("projected, out of range, bound excluded")
        << fixture("mixed_kinds.txt") << rows("3500000.00/39500000.00 116.30/60.10 140.00/40.00 0/0") << 2;
    // The same decimal rounding as the cell editor: halves away from zero as the number is written.
    QTest::newRow("decimals rounded as written")
        << fixture("decimal_halves.txt")
        << rows("116.3001/40.1501 116.4500/40.1501 116.4500/40.3000 3500000.13/39500000.01 0/0") << 0;
    // 1163e-1 would read as 116.3 decimal degrees; a coordinate is a plain decimal number.
    QTest::newRow("exponent form") << fixture("exponent_coordinates.txt") << Rows{} << 0;
    QTest::newRow("single point") << fixture("single_point.txt") << Rows{} << 0;
    QTest::newRow("a lone LF does not end a line") << fixture("lone_lf_inside_a_line.txt") << Rows{} << 0;
}

// Runs the whole import through ReadC, with the prompter answering the file dialog with the row's
// file and a lambda counting each call of the mark callback.
void TestImport::files()
{
    QFETCH(QString, file);
    QFETCH(Rows, expected);
    QFETCH(int, warnings);
    AreaGrid grid;
    testing::ScriptedPrompter prompter;
    prompter.fileAnswers.enqueue(file);
    int marks = 0;
    const bool imported = ReadC(grid, prompter, [&marks] { ++marks; });
    QCOMPARE(prompter.fileRequests.size(), 1);
    QCOMPARE(prompter.fileRequests[0].filter, QStringLiteral("文本文件 (*.txt)"));
    // A refusal leaves a fresh grid at its 2 rows, does not mark and shows exactly one
    // exclamation-icon error with FormatFault.
    if (expected.isEmpty()) {
        QVERIFY(!imported);
        QCOMPARE(grid.rows(), 2);
        QCOMPARE(marks, 0);
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text, FormatFault);
        QCOMPARE(prompter.asked[0].caption, QStringLiteral("错误"));
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Exclamation);
        return;
    }
    QVERIFY(imported);
    QCOMPARE(grid.dataRows(), expected);
    QCOMPARE(grid.nValidRows(), int(expected.size()));
    // Each data row r must carry its own number r in column 0.
    for (int r = 1; r <= grid.nValidRows(); ++r)
        QCOMPARE(grid.cell(r, 0), QString::number(r));
    // The last grid row stays an empty entry row after the imported rows.
    QCOMPARE(grid.cell(grid.rows() - 1, 1), QString());
    // A successful import marks exactly once, however many rows it adds.
    QCOMPARE(marks, 1);
    QCOMPARE(prompter.asked.size(), warnings);
    for (const auto& m : prompter.asked)
        QCOMPARE(m.text, RangeWarning);
}

// The example file of the coordinate help page, saved as the page says and as it warns against: with
// the line ends it asks for it gives the grid the page shows, with Linux line ends it is refused, and
// a UTF-8 mark at its start spoils a first line without a number.
void TestImport::helpPageExample_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("imported");  // as the page's result table shows; false: refused
    // The example comes from the help page's import-example element, so the test follows whatever
    // the page shows; it is split on '\n' into lines before any line end is chosen.
    const QStringList lines = testing::helpElementText(testing::helpPage(QStringLiteral("coordinates.htm")),
                                                       QStringLiteral("import-example"))
                                  .split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 2, "the page has the example file");
    // Joins the lines with the given end and appends one more so the last line ends too, then
    // encodes the text with core::toGbk.
    const auto file = [](const QStringList& l, const char* end) {
        return core::toGbk(l.join(QLatin1String(end)) + QLatin1String(end));
    };
    QStringList unnumbered;
    // A line with exactly two commas is taken as number,longitude,latitude and loses its first
    // field, e.g. "1,116.3000,40.1500" becomes "116.3000,40.1500"; any other line is kept as it
    // is.
    for (const QString& line : lines)
        unnumbered << (line.count(QLatin1Char(',')) == 2 ? line.section(QLatin1Char(','), 1) : line);
    QTest::newRow("CR LF") << file(lines, "\r\n") << true;
    QTest::newRow("lone CR") << file(lines, "\r") << true;
    QTest::newRow("without numbers") << file(unnumbered, "\r\n") << true;
    QTest::newRow("lone LF") << file(lines, "\n") << false;
    QTest::newRow("lone LF without numbers") << file(unnumbered, "\n") << false;
    // The byte order mark is put before the unnumbered CR LF file, which imports when given
    // without it.
    QTest::newRow("UTF-8 mark, without numbers") << QByteArray("\xEF\xBB\xBF") + file(unnumbered, "\r\n") << false;
}

void TestImport::helpPageExample()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, imported);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("坐标.txt"));
    QVERIFY(testing::writeFile(path, bytes));
    AreaGrid grid;
    testing::ScriptedPrompter prompter;
    // The empty braces pass no mark callback; only the result, the prompts and the grid are
    // checked here.
    QCOMPARE(ImportCoordinateFile(grid, path, prompter, {}), imported);
    if (!imported) {
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text, FormatFault);
        QCOMPARE(grid.rows(), 2);
        return;
    }
    QVERIFY(prompter.asked.isEmpty());
    const QVector<QStringList> shown = testing::helpTableRows(testing::helpPage(QStringLiteral("coordinates.htm")),
                                                              QStringLiteral("import-result"));
    QVERIFY2(!shown.isEmpty(), "the page shows the grid the example gives");
    // The grid must have as many data rows as the page's import-result table, and each row's
    // number, longitude and latitude cells must equal table row r - 1, since data rows start at
    // grid row 1.
    QCOMPARE(grid.nValidRows(), int(shown.size()));
    for (int r = 1; r <= grid.nValidRows(); ++r)
        QCOMPARE((QStringList{grid.cell(r, 0), grid.cell(r, 1), grid.cell(r, 2)}), shown[r - 1]);
}

void TestImport::appendsAfterExistingRows()
{
    AreaGrid grid;
    // Seven existing rows; the five rows of example.txt follow them, giving 12, with the first
    // imported row numbered 8 and the existing rows left as written, e.g. "116.1" unpadded.
    grid.setDataRows(rows("116.1/40.1 116.2/40.1 116.2/40.2 116.1/40.2 116.1/40.1 116.1/40.1 0/0"));
    testing::ScriptedPrompter prompter;
    QVERIFY(ImportCoordinateFile(grid, fixture("example.txt"), prompter, {}));
    QCOMPARE(grid.nValidRows(), 12);
    QCOMPARE(grid.cell(8, 0), QStringLiteral("8"));
    QCOMPARE(grid.cell(8, 1), QStringLiteral("116.3000"));
    QCOMPARE(grid.cell(1, 1), QStringLiteral("116.1"));
}

// No file answer is queued for the dialog; ReadC then returns false, leaves the fresh grid at 2
// rows, does not mark and shows nothing.
void TestImport::cancelledDialog()
{
    AreaGrid grid;
    testing::ScriptedPrompter prompter;
    int marks = 0;
    QVERIFY(!ReadC(grid, prompter, [&marks] { ++marks; }));
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(marks, 0);
    QVERIFY(prompter.asked.isEmpty());
}

// A file that cannot be opened is refused without any message, unlike a malformed file, which
// shows FormatFault.
void TestImport::unreadableFile()
{
    AreaGrid grid;
    testing::ScriptedPrompter prompter;
    QVERIFY(!ImportCoordinateFile(grid, fixture("no such file.txt"), prompter, {}));
    QVERIFY(prompter.asked.isEmpty());
    QCOMPARE(grid.rows(), 2);
}

// Kind 1 is geographic, 2 projected, 0 neither; every bound here is excluded: longitude 70 and
// 140, latitude 0 and 55, projected x 1000000 and y 100000000.
void TestImport::coordinateKind_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("kind");
    QTest::newRow("geographic") << 116.3 << 40.15 << 1;
    QTest::newRow("projected") << 3500000.0 << 39500000.0 << 2;
    QTest::newRow("longitude 70 excluded") << 70.0 << 40.0 << 0;
    QTest::newRow("longitude 140 excluded") << 140.0 << 40.0 << 0;
    QTest::newRow("latitude 0 excluded") << 116.0 << 0.0 << 0;
    QTest::newRow("latitude 55 excluded") << 116.0 << 55.0 << 0;
    QTest::newRow("projected x bound excluded") << 1000000.0 << 39500000.0 << 0;
    QTest::newRow("projected y bound excluded") << 3500000.0 << 100000000.0 << 0;
}

void TestImport::coordinateKind()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, kind);
    QCOMPARE(int(CoordinateKind(x, y)), kind);
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
