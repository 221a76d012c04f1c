// Editing the grid without a window: the cell editor's commit, number form and autofill, the
// editor keys, the row commands and the clipboard text, as the view drives them.
#include "AreaTestSupport.h"
#include "ScriptedPrompter.h"

#include "area/AreaGrid.h"
#include "area/AreaGridSession.h"
#include "area/GridCellText.h"

#include <QTest>

using namespace areatest;

namespace {

// Wires a session to its own grid and prompter without a window: marks counts the mark callback,
// clipboard is the text the session reads and writes through its clipboard callbacks, and command
// is the int the session reads through gridEditCommand when the grid takes the focus.
struct Bench {
    AreaGrid grid;
    testing::ScriptedPrompter prompter;
    // Declared after grid and prompter, so both exist before the session is built from them,
    // members being initialised in declaration order.
    AreaGridSession session{grid, prompter};
    int marks = 0;
    QString clipboard;
    int command = 0;
    Bench()
    {
        session.markKindChanged = [this] { ++marks; };
        session.clipboardText = [this] { return clipboard; };
        session.setClipboardText = [this](const QString& t) { clipboard = t; };
        session.gridEditCommand = &command;
        // With command still 0, the session starts with the grid focused.
        session.gridFocusIn();
    }
    // Opens the editor on a cell by typing, replaces its text and presses a key.
    void type(int row, int col, const QString& text, int key = Qt::Key_Return, int shift = 0)
    {
        session.setCurrentCell(row, col);
        // An empty text sends key code 13 with no text, which opens an empty editor; otherwise the
        // first character opens it, and setEditorText then replaces the whole text before the key
        // is pressed.
        session.keyPress(text.isEmpty() ? 13 : text.at(0).unicode(), text.left(1));
        session.setEditorText(text);
        session.editorKey(key, shift);
    }
    void select(int row, int col, int rowSel, int colSel)
    {
        // The current cell is one corner of the selection and setSelectionEnd the other, which may
        // lie above or left of it.
        session.setCurrentCell(row, col);
        session.setSelectionEnd(rowSel, colSel);
    }
};

}  // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void numberForm_data();
    void numberForm();
    void firstEntry();
    void dataRowEdits();
    void entryRowAfterResetAndAppendedMarker();
    void entryRowEmptyEnter();
    void escapeAndScroll();
    void autofill_data();
    void autofill();
    void arrowKeys();
    void copyText_data();
    void copyText();
    void deleteRows_data();
    void deleteRows();
    void insertRow();
    void refusedWhileEditing_data();
    void refusedWhileEditing();
    void appendAndMenuCommands();
    void paste_data();
    void paste();
    void pasteReplacesSelection();
    void routineErrorText();
};

void TestSession::numberForm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("degrees") << "116.3" << "116.3000";
    QTest::newRow("above 10000") << "4000000.5" << "4000000.50";
    QTest::newRow("10000") << "10000" << "10000.0000";
    QTest::newRow("negative") << "-3" << "-3.0000";
    QTest::newRow("-1.0") << "-1.0" << "-1";
    QTest::newRow("0.000") << "0.000" << "0";
    QTest::newRow("-2") << "-2" << "-2";
    QTest::newRow("no number") << "abc" << "0";
    QTest::newRow("leading number") << "12abc" << "12.0000";
    QTest::newRow("rounded as written") << "116.30005" << "116.3001";
    QTest::newRow("rounded up with carry") << "116.99995" << "117.0000";
    QTest::newRow("small negative") << "-0.00004" << "0.0000";
    QTest::newRow("two decimals") << "4000000.005" << "4000000.01";
}

void TestSession::numberForm()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // The free function and a commit through the editor must store the same text.
    QCOMPARE(NormalisedCellText(typed), stored);
    Bench b;
    // One data row, so cell (1, 2) is a data cell and not the entry row.
    b.grid.setDataRows(rows("1/2"));
    b.type(1, 2, typed);
    QCOMPARE(b.grid.cell(1, 2), stored);
}

void TestSession::firstEntry()
{
    Bench b;
    // On the empty grid row 1 is the entry row: committing there creates data row 1 numbered "1",
    // adds a new entry row (3 grid rows), marks once and moves the open, empty editor to the
    // latitude column.
    b.type(1, 1, QStringLiteral("116.3"));
    QCOMPARE(b.grid.cell(1, 1), QStringLiteral("116.3000"));
    QCOMPARE(b.grid.cell(1, 0), QStringLiteral("1"));
    QCOMPARE(b.grid.rows(), 3);
    QCOMPARE(b.grid.nValidRows(), 1);
    QCOMPARE(b.marks, 1);
    QVERIFY(b.session.editorOpen());
    QCOMPARE(b.session.focus(), AreaGridSession::Focus::Editor);
    QCOMPARE(b.session.row(), 1);
    QCOMPARE(b.session.col(), 2);
    QCOMPARE(b.session.editorText(), QString());
    QVERIFY(!b.session.advanceAfterCommit());
    // Tab works like Enter; the latitude then goes to the next row's longitude.
    b.session.setEditorText(QStringLiteral("40.1"));
    b.session.editorKey(Qt::Key_Tab, 0);
    QCOMPARE(b.grid.cell(1, 2), QStringLiteral("40.1000"));
    QCOMPARE(b.session.row(), 2);
    QCOMPARE(b.session.col(), 1);
    QCOMPARE(b.grid.rows(), 3);  // row 2 is still the entry row
}

void TestSession::dataRowEdits()
{
    Bench b;
    b.grid.setDataRows(rows("116.3000/40.1000"));
    // Reopened and left unchanged: nothing written, not marked.
    b.session.setCurrentCell(1, 1);
    b.session.dblClick();
    QCOMPARE(b.session.editorText(), QStringLiteral("116.3000"));
    b.session.editorKey(Qt::Key_Return, 0);
    QCOMPARE(b.marks, 0);
    // The same value typed differently is rewritten and marks the kind changed.
    b.type(1, 1, QStringLiteral("116.3"));
    QCOMPARE(b.grid.cell(1, 1), QStringLiteral("116.3000"));
    QCOMPARE(b.marks, 1);
    // An emptied cell of a data row becomes "0".
    b.session.editorKey(Qt::Key_Escape, 0);
    b.session.setCurrentCell(1, 1);
    b.session.dblClick();
    b.session.setEditorText(QString());
    b.session.editorKey(Qt::Key_Return, 0);
    QCOMPARE(b.grid.cell(1, 1), QStringLiteral("0"));
    // Emptying a data cell keeps the row: the grid still has 3 rows.
    QCOMPARE(b.grid.rows(), 3);
}

void TestSession::entryRowAfterResetAndAppendedMarker()
{
    Bench b;
    b.grid.setDataRows(rows("116.3/40.1 116.4/40.1 116.4/40.2"));
    b.session.setCurrentCell(3, 2);
    b.session.keyPress('4', QStringLiteral("4"));
    b.grid.reset();  // the form is cleared while an edit is open: the edit is dropped
    QVERIFY(!b.session.editorOpen());
    // The reset also sends the current cell back to row 1.
    QCOMPARE(b.session.row(), 1);
    b.type(1, 1, QStringLiteral("116.3"));
    QCOMPARE(b.grid.nValidRows(), 1);
    QCOMPARE(b.grid.rows(), 3);
    // A marker row appended by the validation: the row after it is still the entry row.
    b.session.editorKey(Qt::Key_Escape, 0);
    // Rows 1 and 2 are now data, the second a 0/0 marker, so row 3 is the entry row; typing there
    // makes the third valid row, with row 4 the new empty entry row.
    b.grid.appendDataRow(QStringLiteral("0"), QStringLiteral("0"));
    b.type(3, 1, QStringLiteral("117"));
    QCOMPARE(b.grid.nValidRows(), 3);
    QCOMPARE(b.grid.cell(3, 0), QStringLiteral("3"));
    QCOMPARE(b.grid.cell(3, 1), QStringLiteral("117.0000"));
    QCOMPARE(b.grid.cell(4, 1), QString());
}

void TestSession::entryRowEmptyEnter()
{
    Bench b;
    b.session.setCurrentCell(1, 1);
    // Key code 13 with no text opens an empty editor; Return on it in the entry row closes it
    // without adding a row or marking, and the cursor stays on (1, 1).
    b.session.keyPress(13, QString());
    QVERIFY(b.session.editorOpen());
    b.session.editorKey(Qt::Key_Return, 0);
    QVERIFY(!b.session.editorOpen());
    QCOMPARE(b.grid.rows(), 2);
    QCOMPARE(b.session.row(), 1);
    QCOMPARE(b.session.col(), 1);
    QCOMPARE(b.marks, 0);
    // Control characters typed on the grid open nothing.
    b.session.keyPress(9, QStringLiteral("\t"));
    // Code 32 is a space; like the tab it opens no editor.
    b.session.keyPress(32, QStringLiteral(" "));
    QVERIFY(!b.session.editorOpen());
    // A Chinese character opens the editor with it.
    b.session.keyPress(QChar(u'经').unicode(), QStringLiteral("经"));
    QCOMPARE(b.session.editorText(), QStringLiteral("经"));
}

void TestSession::escapeAndScroll()
{
    Bench b;
    b.grid.setDataRows(rows("116.3000/40.1000"));
    // Escape discards the typed 117: the cell keeps its text, the editor closes and the focus
    // returns to the grid.
    b.type(1, 1, QStringLiteral("117"), Qt::Key_Escape);
    QCOMPARE(b.grid.cell(1, 1), QStringLiteral("116.3000"));
    QVERIFY(!b.session.editorOpen());
    QCOMPARE(b.session.focus(), AreaGridSession::Focus::Grid);
    b.session.setCurrentCell(1, 2);
    b.session.keyPress('5', QStringLiteral("5"));
    // Scrolling with an open editor drops its text "5" without writing it.
    b.session.scrolled();
    QVERIFY(!b.session.editorOpen());
    QCOMPARE(b.grid.cell(1, 2), QStringLiteral("40.1000"));
    // Clicking another cell commits the open edit into the cell it was opened on.
    b.session.keyPress('4', QStringLiteral("4"));
    b.session.setEditorText(QStringLiteral("41"));
    b.session.setCurrentCell(1, 1);
    QCOMPARE(b.grid.cell(1, 2), QStringLiteral("41.0000"));
    QVERIFY(!b.session.editorOpen());
    // Only the committed 41 marks; the discarded edits did not.
    QCOMPARE(b.marks, 1);
}

void TestSession::autofill_data()
{
    QTest::addColumn<Rows>("above");
    QTest::addColumn<QString>("lon");     // row after the move; "-" = no autofill happened
    QTest::addColumn<QString>("lat");
    // After the last data row's latitude is committed, the cursor moves to the next row's
    // longitude. If the last two rows share the longitude text, a new row copies the last latitude
    // and leaves the longitude empty; if they share the latitude text, it copies the last
    // longitude. A marker as last row, the same point twice, a single row or texts equal only as
    // numbers ("116.3" and "116.3000") add nothing.
    QTest::newRow("shared longitude") << rows("116.3000/40.1000 116.3000/40.2000") << "" << "40.2000";
    QTest::newRow("shared latitude") << rows("116.3000/40.1000 116.4000/40.1000") << "116.4000" << "";
    QTest::newRow("after a marker row") << rows("116.3000/40.1000 116.3000/40.2000 116.4/40.2 0/0") << "-" << "-";
    QTest::newRow("same point twice") << rows("116.3000/40.1000 116.3000/40.1000") << "-" << "-";
    QTest::newRow("only one row above") << rows("116.3000/40.1000") << "-" << "-";
    QTest::newRow("same text needed") << rows("116.3/40.1000 116.3000/40.2000") << "-" << "-";
}

void TestSession::autofill()
{
    QFETCH(Rows, above);
    QFETCH(QString, lon);
    QFETCH(QString, lat);
    Bench b;
    b.grid.setDataRows(above);
    const int last = int(above.size());
    b.session.setCurrentCell(last, 2);
    // Reopening the last row's latitude and pressing Return with its text unchanged is enough to
    // move on and run the autofill check.
    b.session.dblClick();
    b.session.editorKey(Qt::Key_Return, 0);
    QCOMPARE(b.session.row(), last + 1);
    QCOMPARE(b.session.col(), 1);
    QVERIFY(b.session.editorOpen());
    // "-" rows: no row is added, nothing is marked and the editor opens empty.
    if (lon == QLatin1String("-")) {
        QCOMPARE(b.grid.nValidRows(), last);
        QCOMPARE(b.marks, 0);
        QCOMPARE(b.session.editorText(), QString());
        return;
    }
    QCOMPARE(b.grid.nValidRows(), last + 1);
    QCOMPARE(b.grid.cell(last + 1, 0), QString::number(last + 1));
    QCOMPARE(b.grid.cell(last + 1, 1), lon);
    QCOMPARE(b.grid.cell(last + 1, 2), lat);
    // The editor opens on the new row's longitude, so its text is the copied longitude or empty.
    QCOMPARE(b.session.editorText(), lon);
    QCOMPARE(b.marks, 1);
}

void TestSession::arrowKeys()
{
    Bench b;
    b.grid.setDataRows(rows("116.3000/40.1000 116.4000/40.1000"));
    // Up and Down commit and move without reopening.
    b.type(2, 1, QStringLiteral("116.5"), Qt::Key_Up);
    QCOMPARE(b.grid.cell(2, 1), QStringLiteral("116.5000"));
    QCOMPARE(b.session.row(), 1);
    QVERIFY(!b.session.editorOpen());
    b.type(1, 2, QStringLiteral("40.2"), Qt::Key_Down);
    QCOMPARE(b.grid.cell(1, 2), QStringLiteral("40.2000"));
    QCOMPARE(b.session.row(), 2);
    QVERIFY(!b.session.editorOpen());
    // Down on the entry row stays there.
    b.session.setCurrentCell(3, 1);
    b.session.dblClick();
    b.session.editorKey(Qt::Key_Down, 0);
    // With two data rows, row 3 is the entry row and Down keeps the cursor there.
    QCOMPARE(b.session.row(), 3);
    // Ctrl+Up in column 1 stays in column 1 and reopens; Ctrl+Down goes to column 2 and reopens.
    b.session.setCurrentCell(1, 1);
    b.session.dblClick();
    b.session.editorKey(Qt::Key_Up, AreaGridSession::CtrlKey);
    QCOMPARE(b.session.col(), 1);
    QVERIFY(b.session.editorOpen());
    b.session.editorKey(Qt::Key_Down, AreaGridSession::CtrlKey);
    QCOMPARE(b.session.col(), 2);
    QCOMPARE(b.session.row(), 1);
    QVERIFY(b.session.editorOpen());
    // The reopened editor holds the latitude written by the Down commit above.
    QCOMPARE(b.session.editorText(), QStringLiteral("40.2000"));
}

void TestSession::copyText_data()
{
    QTest::addColumn<Rows>("grid");
    QTest::addColumn<QList<int>>("selection");  // row, col, rowSel, colSel
    QTest::addColumn<QString>("text");          // "" = refused
    // Each copied row becomes one line ending in CR LF, cells joined by a comma, and an empty cell
    // copies as one blank; the entry row in a selection is left out, and a selection of the entry
    // row alone is refused with a critical message, leaving the clipboard as it was.
    const Rows two = rows("116.3000/40.1000 116.3000/40.2000");
    QTest::newRow("two rows") << two << QList<int>{1, 1, 2, 2} << "116.3000,40.1000\r\n116.3000,40.2000\r\n";
    QTest::newRow("selected upwards") << two << QList<int>{2, 2, 1, 1} << "116.3000,40.1000\r\n116.3000,40.2000\r\n";
    QTest::newRow("empty latitude") << rows("116.3000/") << QList<int>{1, 1, 1, 2} << "116.3000, \r\n";
    QTest::newRow("into the entry row") << two << QList<int>{2, 1, 3, 2} << "116.3000,40.2000\r\n";
    QTest::newRow("one column") << two << QList<int>{1, 2, 2, 2} << "40.1000\r\n40.2000\r\n";
    QTest::newRow("entry row only") << two << QList<int>{3, 1, 3, 2} << "";
}

void TestSession::copyText()
{
    QFETCH(Rows, grid);
    QFETCH(QList<int>, selection);
    QFETCH(QString, text);
    Bench b;
    b.grid.setDataRows(grid);
    b.clipboard = QStringLiteral("old");
    b.select(selection[0], selection[1], selection[2], selection[3]);
    // keyDown returns true for Ctrl+C whether the copy is done or refused.
    QVERIFY(b.session.keyDown(Qt::Key_C, AreaGridSession::CtrlKey));
    if (text.isEmpty()) {
        QCOMPARE(b.clipboard, QStringLiteral("old"));
        QCOMPARE(b.prompter.lastText(), QStringLiteral("块操作中不能是无效记录行..."));
        QCOMPARE(b.prompter.asked[0].icon, core::MsgIcon::Critical);
        return;
    }
    QCOMPARE(b.clipboard, text);
    QVERIFY(b.prompter.asked.isEmpty());
    // Ctrl+Insert copies too.
    b.clipboard.clear();
    b.select(selection[0], selection[1], selection[2], selection[3]);
    b.session.keyDown(Qt::Key_Insert, AreaGridSession::CtrlKey);
    QCOMPARE(b.clipboard, text);
}

void TestSession::deleteRows_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");  // "" = nothing asked
    QTest::addColumn<QString>("left");       // longitudes left, blank-separated
    QTest::addColumn<int>("row");            // current row afterwards
    // Rows 2 to 4 selected downwards or upwards; either way three rows go, the current row becomes
    // 2 and the longitudes 1 and 5 are left.
    const QList<int> downwards{2, 1, 4, 2}, upwards{4, 2, 2, 1};
    // The question counts the data rows selected, its wording depending on direction and on one
    // row or more; answered yes the rows go and the grid marks once. A selection into the entry
    // row (4 to 6) counts only the two data rows and ends on row 3, the last data row left; a
    // single-column selection asks nothing and deletes nothing.
    QTest::newRow("three downwards") << downwards << int(Qt::Key_Y) << 2 << true
                                     << "确认删除从当前记录行以下3行数据！" << "1 5" << 2;
    QTest::newRow("three upwards") << upwards << int(Qt::Key_Delete) << 0 << true
                                   << "确认删除从当前记录行以上3行数据！" << "1 5" << 2;
    QTest::newRow("answered no") << downwards << int(Qt::Key_Y) << 2 << false
                                 << "确认删除从当前记录行以下3行数据！" << "1 2 3 4 5" << 2;
    QTest::newRow("one row") << QList<int>{3, 1, 3, 2} << int(Qt::Key_Delete) << 1 << true
                             << "确认删除当前记录行的数据！" << "1 2 4 5" << 3;
    QTest::newRow("last rows") << QList<int>{4, 1, 6, 2} << int(Qt::Key_Y) << 2 << true
                               << "确认删除从当前记录行以下2行数据！" << "1 2 3" << 3;
    QTest::newRow("all rows") << QList<int>{1, 1, 5, 2} << int(Qt::Key_Y) << 2 << true
                              << "确认删除从当前记录行以下5行数据！" << "" << 1;
    QTest::newRow("one column selected") << QList<int>{2, 1, 4, 1} << int(Qt::Key_Y) << 2 << true << ""
                                         << "1 2 3 4 5" << 2;
    QTest::newRow("Ctrl+Delete is no command") << downwards << int(Qt::Key_Delete) << 2 << true << ""
                                               << "1 2 3 4 5" << 2;
}

void TestSession::deleteRows()
{
    QFETCH(QList<int>, selection);
    QFETCH(int, key);
    QFETCH(int, shift);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QString, left);
    QFETCH(int, row);
    Bench b;
    b.grid.setDataRows(rows("1/1 2/2 3/3 4/4 5/5"));
    b.select(selection[0], selection[1], selection[2], selection[3]);
    // The answer is queued for the one question a row may ask.
    b.prompter.answers.enqueue(yes ? core::MsgAnswer::Yes : core::MsgAnswer::No);
    b.session.keyDown(key, shift);
    if (question.isEmpty()) {
        QVERIFY(b.prompter.asked.isEmpty());
    } else {
        QCOMPARE(b.prompter.asked.size(), 1);
        QCOMPARE(b.prompter.asked[0].text, question);
        QCOMPARE(b.prompter.asked[0].caption, QStringLiteral("警告"));
        QCOMPARE(b.prompter.asked[0].buttons, core::MsgButtons::YesNo);
    }
    QStringList lons;
    for (const auto& r : b.grid.dataRows())
        lons << r[0];
    QCOMPARE(lons.join(QLatin1Char(' ')), left);
    // After a deletion the remaining rows are renumbered 1 to n and the entry row's number cell
    // stays empty.
    for (int r = 1; r <= b.grid.nValidRows(); ++r)
        QCOMPARE(b.grid.cell(r, 0), QString::number(r));
    QCOMPARE(b.grid.cell(b.grid.rows() - 1, 0), QString());
    QCOMPARE(b.session.row(), row);
    // Marked only when a question was asked and answered yes.
    QCOMPARE(b.marks, (yes && !question.isEmpty()) ? 1 : 0);
}

void TestSession::insertRow()
{
    Bench b;
    b.grid.setDataRows(rows("1/1 2/2 3/3"));
    b.select(2, 1, 2, 2);
    // Ctrl+N on row 2 inserts an empty row before it ("/" gives two empty cells), renumbers the
    // old row 3 as 4, keeps the current row and the editor closed, and marks once.
    b.session.keyDown(Qt::Key_N, AreaGridSession::CtrlKey);
    QCOMPARE(b.grid.dataRows(), rows("1/1 / 2/2 3/3"));
    QCOMPARE(b.grid.cell(4, 0), QStringLiteral("4"));
    QCOMPARE(b.session.row(), 2);
    QVERIFY(!b.session.editorOpen());
    QCOMPARE(b.marks, 1);

    // With four data rows, row 5 is the entry row, where inserting is refused; a selection of two
    // rows is refused as well, with a critical icon, and neither adds a row.
    b.select(5, 1, 5, 1);
    b.session.keyDown(Qt::Key_N, AreaGridSession::CtrlKey);
    QCOMPARE(b.prompter.lastText(), QStringLiteral("该位置不能插入记录..."));
    b.select(1, 1, 2, 1);
    b.session.keyDown(Qt::Key_N, AreaGridSession::CtrlKey);
    QCOMPARE(b.prompter.lastText(), QStringLiteral("不能选定多行执行插入操作..."));
    QCOMPARE(b.prompter.asked.last().icon, core::MsgIcon::Critical);
    QCOMPARE(b.grid.nValidRows(), 4);
}

void TestSession::refusedWhileEditing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("insert") << int(Qt::Key_N) << "编辑状态不能执行插入操作...";
    QTest::newRow("copy") << int(Qt::Key_C) << "编辑状态不能执行拷贝操作...";
    QTest::newRow("delete") << int(Qt::Key_Y) << "编辑状态不能执行删除操作...";
    QTest::newRow("paste") << int(Qt::Key_V) << "编辑状态不能执行粘贴操作...";
}

void TestSession::refusedWhileEditing()
{
    QFETCH(int, key);
    QFETCH(QString, message);
    Bench b;
    b.grid.setDataRows(rows("1/1 2/2"));
    // Ctrl+V would paste 3,3 if it ran; the unchanged grid at the end shows it did not.
    b.clipboard = QStringLiteral("3,3\r\n");
    b.session.setCurrentCell(1, 1);
    b.session.keyPress('7', QStringLiteral("7"));
    b.session.focusLeft();  // the user went to the edit menu
    // Each of Ctrl+N, C, Y and V is refused while the editor is open: one critical error, the
    // focus sent back to the editor and the editor left open.
    b.session.keyDown(key, AreaGridSession::CtrlKey);
    QCOMPARE(b.prompter.asked.size(), 1);
    QCOMPARE(b.prompter.asked[0].text, message);
    QCOMPARE(b.prompter.asked[0].caption, QStringLiteral("错误"));
    QCOMPARE(b.prompter.asked[0].icon, core::MsgIcon::Critical);
    QCOMPARE(b.session.focus(), AreaGridSession::Focus::Editor);
    QVERIFY(b.session.editorOpen());
    QCOMPARE(b.grid.dataRows(), rows("1/1 2/2"));
}

void TestSession::appendAndMenuCommands()
{
    Bench b;
    b.grid.setDataRows(rows("1/1 2/2"));
    b.session.setCurrentCell(1, 2);
    // Ctrl+A goes to the entry row, here row 3, in the longitude column with the editor open.
    b.session.keyDown(Qt::Key_A, AreaGridSession::CtrlKey);
    QCOMPARE(b.session.row(), 3);
    QCOMPARE(b.session.col(), 1);
    QVERIFY(b.session.editorOpen());

    // The edit menu: the command runs when the grid gets the focus, then is cleared.
    b.session.editorKey(Qt::Key_Escape, 0);
    b.select(1, 1, 2, 2);
    b.session.focusLeft();
    // Command 5 runs as a copy of the selection when the grid takes the focus back.
    b.command = 5;
    b.session.gridFocusIn();
    QCOMPARE(b.clipboard, QStringLiteral("1,1\r\n2,2\r\n"));
    QCOMPARE(b.command, 0);
    // Focus given again while the grid has it runs nothing.
    b.command = 5;
    b.clipboard.clear();
    // The grid already has the focus, so nothing is copied; the test clears the command itself
    // afterwards.
    b.session.gridFocusIn();
    QCOMPARE(b.clipboard, QString());
    b.command = 0;

    // Cut: copy, then delete after the question.
    b.session.focusLeft();
    b.select(1, 1, 1, 2);
    // Command 4 is a cut: row 1 is copied, then deleted, leaving 2/2.
    b.command = 4;
    b.session.gridFocusIn();
    QCOMPARE(b.clipboard, QStringLiteral("1,1\r\n"));
    QCOMPARE(b.grid.dataRows(), rows("2/2"));
    QCOMPARE(b.command, 0);

    // Cut with only the entry row selected: both refusals.
    b.prompter.asked.clear();
    b.session.focusLeft();
    b.select(2, 1, 2, 2);
    b.command = 4;
    b.session.gridFocusIn();
    // Two messages in order: the copy's refusal, then the delete's.
    QCOMPARE(b.prompter.asked.size(), 2);
    QCOMPARE(b.prompter.asked[0].text, QStringLiteral("块操作中不能是无效记录行..."));
    QCOMPARE(b.prompter.asked[1].text, QStringLiteral("删除记录中不能是无效记录行..."));

    // Any other command value is just cleared; the right mouse button clears a pending one.
    b.session.focusLeft();
    b.command = 9;
    b.session.gridFocusIn();
    QCOMPARE(b.command, 0);
    b.command = 3;
    b.session.rightMouseDown();
    QCOMPARE(b.command, 0);
}

void TestSession::paste_data()
{
    QTest::addColumn<Rows>("before");
    QTest::addColumn<int>("row");            // current row before the paste
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<Rows>("after");
    QTest::addColumn<QString>("message");    // "" = none
    QTest::addColumn<bool>("marked");

    const Rows none;
    // On the entry row the pasted rows are appended; on a data row they go in above it, the
    // current row staying where it was.
    QTest::newRow("x,y onto the entry row") << none << 1 << "116.3,40.1\n116.4,40.1"
                                            << rows("116.3/40.1 116.4/40.1") << "" << true;
    QTest::newRow("inserted above a data row") << rows("1/1 2/2") << 2 << "116.3,40.1\r\n"
                                               << rows("1/1 116.3/40.1 2/2") << "" << true;
    QTest::newRow("blanks around values") << none << 1 << "  116.3 , 40.1  \n" << rows("116.3/40.1") << "" << true;
    // A first line starting STACOL= is skipped as a header: "STACOL=1;2=3;" and "STACOL=5;abc;"
    // pass, while "STACOL=1,2" without ';' and "STACOL=5;a;b=c" refuse the whole paste.
    QTest::newRow("header skipped") << none << 1 << "STACOL=1;2=3;\n116.3,40.1\n" << rows("116.3/40.1") << "" << true;
    QTest::newRow("header without ;") << none << 1 << "STACOL=1,2\n116.3,40.1\n" << none
                                      << "剪切板中数据不符合要求..." << false;
    QTest::newRow("header = after the first ;") << none << 1 << "STACOL=5;abc;\n116.3,40.1\n" << rows("116.3/40.1")
                                                << "" << true;
    QTest::newRow("header second part = after ;") << none << 1 << "STACOL=5;a;b=c\n116.3,40.1\n" << none
                                                  << "剪切板中数据不符合要求..." << false;
    // A first line of number,x,y drops its number and the later x,y lines still read; text in a
    // value such as "x=" stays in the cell, and a trailing comma adds no field.
    QTest::newRow("n,x,y") << none << 1 << "3,116.3,40.1\n116.4,40.2\n" << rows("116.3/40.1 116.4/40.2") << "" << true;
    QTest::newRow("x,y, even with =") << none << 1 << "x=116.3,40.1,\n116.4,40.2,\n" << rows("x=116.3/40.1 116.4/40.2")
                                      << "" << true;
    // A line starting "*" becomes a -1/0 row, and so does the last line, whose second field starts
    // with "H=".
    QTest::newRow("numbered and marked")
        << none << 1 << "1,x=116.3,y=40.1\n*,0,0\n2,x=116.4,y=40.2\n3,H=标高,9\n"
        << rows("x=116.3/y=40.1 -1/0 x=116.4/y=40.2 -1/0") << "" << true;
    QTest::newRow("n,x,y,") << none << 1 << "1,116.3,40.1,\n2,116.4,40.2,\n" << rows("116.3/40.1 116.4/40.2") << "" << true;
    QTest::newRow("marked with trailing commas")
        << none << 1 << "1,116.3,40.1,,\n*,,,,\n2,116.4,40.2, , ,\n" << rows("116.3/40.1 -1/0 116.4/40.2") << "" << true;
    // The first empty line ends the data, and a last line ending in a lone CR is dropped; with
    // lone CR line ends alone nothing is pasted and nothing marked.
    QTest::newRow("first empty line ends the data") << none << 1 << "116.3,40.1\n\n116.4,40.1\n" << rows("116.3/40.1")
                                                    << "" << true;
    QTest::newRow("last line ended by a lone CR is lost") << none << 1 << "116.3,40.1\n116.4,40.1\r"
                                                          << rows("116.3/40.1") << "" << true;
    QTest::newRow("CR line ends only: nothing") << none << 1 << "116.3,40.1\r116.4,40.1\r" << none << "" << false;
    // Single-column lines paste no row but still mark; blanks alone give the no-data message and
    // six fields the format message.
    QTest::newRow("one column: nothing, still marked") << none << 1 << "40.1000\r\n40.2000\r\n" << none << "" << true;
    QTest::newRow("empty clipboard") << none << 1 << "   " << none << "没有定义可粘贴的数据..." << false;
    QTest::newRow("five commas refused") << none << 1 << "1,2,3,4,5,6\n" << none << "剪切板中数据不符合要求..." << false;
    // A first line of two fields is followed here by one of three, which is not split: its whole
    // text goes into the longitude and the latitude stays empty.
    QTest::newRow("line not fitting the layout goes whole into longitude")
        << none << 1 << "116.3,40.1\n1,116.4,40.2\n" << Rows{{"116.3", "40.1"}, {"1,116.4,40.2", ""}} << "" << true;
}

void TestSession::paste()
{
    QFETCH(Rows, before);
    QFETCH(int, row);
    QFETCH(QString, clipboard);
    QFETCH(Rows, after);
    QFETCH(QString, message);
    QFETCH(bool, marked);
    Bench b;
    b.grid.setDataRows(before);
    b.session.setCurrentCell(row, 1);
    b.clipboard = clipboard;
    QVERIFY(b.session.keyDown(Qt::Key_V, AreaGridSession::CtrlKey));
    // An empty expected list means the grid must be left as it was.
    QCOMPARE(b.grid.dataRows(), after.isEmpty() ? before : after);
    for (int r = 1; r <= b.grid.nValidRows(); ++r)
        QCOMPARE(b.grid.cell(r, 0), QString::number(r));
    QCOMPARE(b.marks, marked ? 1 : 0);
    QCOMPARE(b.session.row(), row);
    if (message.isEmpty()) {
        QVERIFY(b.prompter.asked.isEmpty());
    } else {
        QCOMPARE(b.prompter.asked.size(), 1);
        QCOMPARE(b.prompter.asked[0].text, message);
        QCOMPARE(b.prompter.asked[0].caption, QStringLiteral("错误"));
    }
}

void TestSession::pasteReplacesSelection()
{
    Bench b;
    b.grid.setDataRows(rows("1/1 2/2 3/3 4/4"));
    b.clipboard = QStringLiteral("8,8\r\n9,9\r\n");
    b.select(3, 2, 2, 1);  // rows 2 and 3, selected upwards
    // Shift+Insert pastes too; a two-column selection of data rows is replaced by the pasted rows
    // with no question, and the current row becomes the top one, 2.
    b.session.keyDown(Qt::Key_Insert, AreaGridSession::ShiftKey);
    QVERIFY(b.prompter.asked.isEmpty());  // no question
    QCOMPARE(b.grid.dataRows(), rows("1/1 8/8 9/9 4/4"));
    QCOMPARE(b.session.row(), 2);
    // Rows reaching the last data row: the new rows go where they stood.
    b.select(4, 1, 3, 2);
    b.session.keyDown(Qt::Key_V, AreaGridSession::CtrlKey);
    // Rows 3 and 4 (9/9 and 4/4) give way to 8/8 and 9/9, so row 2's 8/8 is followed by another;
    // the current row becomes 3.
    QCOMPARE(b.grid.dataRows(), rows("1/1 8/8 8/8 9/9"));
    QCOMPARE(b.session.row(), 3);
}

void TestSession::routineErrorText()
{
    // The text is the routine name, a fixed error phrase and the code, then "\n\r" in that order
    // and the message; 30009 is preceded by one more blank than -5.
    QCOMPARE(GridRoutineErrorText(QStringLiteral("EDIT_FLEX_GRID"), 30009, QStringLiteral("Invalid Row value")),
             QStringLiteral("EDIT_FLEX_GRID模块出错。代码:  30009\n\rInvalid Row value"));
    QCOMPARE(GridRoutineErrorText(QStringLiteral("SET_EDIT_CONTROL"), -5, QStringLiteral("x")),
             QStringLiteral("SET_EDIT_CONTROL模块出错。代码: -5\n\rx"));
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
