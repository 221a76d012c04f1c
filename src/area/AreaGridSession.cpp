/*
 * Keeps the area grid's cursor (current cell and selection end), the text of its one cell editor
 * and the focus owner. It takes view events through its methods and tells the view what to show
 * through signals. Typed text reaches the grid only in EDIT_FLEX_GRID, which runs when the cursor
 * leaves the cell or focus returns to the grid; Tab and Enter set m_advance so that this commit
 * moves on and reopens the editor. Row commands refuse to run while the editor is open and ask
 * through the Prompter. The clipboard, the pending edit command and the changed mark come in
 * through callbacks and the gridEditCommand pointer, each checked for null before use.
 */
#include "area/AreaGridSession.h"

#include "area/AreaGrid.h"
#include "area/GridCellText.h"
#include "area/GridClipboardText.h"
#include "core/LeadingNumber.h"
#include "core/Prompter.h"
#include "core/Trim.h"

#include <algorithm>

namespace {
const QString ErrorCaption = QStringLiteral("错误");
// The grid's error for a current cell outside the grid.
constexpr int InvalidRowNumber = 30009;
const QString InvalidRowText = QStringLiteral("Invalid Row value");
}  // namespace

AreaGridSession::AreaGridSession(AreaGrid& grid, core::Prompter& prompter, QObject* parent)
    : QObject(parent), m_grid(grid), m_prompter(prompter)
{
    // Rows may vanish under the cursor when the form is cleared or loaded.
    connect(&m_grid, &AreaGrid::changed, this, [this] {
        // Acts only when the cursor or the selection end now lies past the last row. Example: a
        // cursor on row 7 when the grid is reset to two rows moves to row 1, the entry row.
        const int last = m_grid.rows() - 1;
        if (m_row <= last && m_rowSel <= last)
            return;
        if (m_editorOpen)
            hideEditor();  // the edited row is gone: the text is dropped
        m_row = std::clamp(m_row, 1, last);
        m_rowSel = std::clamp(m_rowSel, 1, last);
        emit currentCellChanged();
    });
}

int AreaGridSession::nValidRows() const { return m_grid.nValidRows(); }

// ---------------------------------------------------------------- focus

void AreaGridSession::giveGridFocus()
{
    if (m_focus == Focus::Grid)
        return;  // the grid has it already: no second GotFocus
    m_focus = Focus::Grid;
    emit focusGridRequested();
    gotFocus();
}

void AreaGridSession::giveEditorFocus()
{
    m_focus = Focus::Editor;
    emit focusEditorRequested();
}

void AreaGridSession::gridFocusIn()
{
    // Reached from the view's focus event. Once giveGridFocus() has set Focus::Grid, the same
    // event does nothing, so gotFocus() runs once per return.
    if (m_focus == Focus::Grid)
        return;
    m_focus = Focus::Grid;
    gotFocus();
}

void AreaGridSession::editorFocusIn() { m_focus = Focus::Editor; }

void AreaGridSession::focusLeft() { m_focus = Focus::Elsewhere; }

void AreaGridSession::gotFocus()
{
    // A null pointer or 0 means a plain return of focus, which commits the editor. Commands 1 to 6
    // run, and any nonzero value is then cleared so the next focus return does not repeat it.
    const int command = gridEditCommand ? *gridEditCommand : 0;
    if (command == 0) {
        EDIT_FLEX_GRID();
        return;
    }
    if (command >= 1 && command <= 6)
        runEditCommand(command);
    if (gridEditCommand)
        *gridEditCommand = 0;
}

void AreaGridSession::runEditCommand(int command)
{
    // 1 appends, 2 inserts, 3 deletes, 4 copies then deletes, 5 copies and 6 pastes, all through
    // the same key handling as the keyboard.
    switch (command) {
    case 1:
        keyDown(Qt::Key_A, CtrlKey);
        break;
    case 2:
        keyDown(Qt::Key_N, CtrlKey);
        break;
    case 3:
        keyDown(Qt::Key_Y, CtrlKey);
        break;
    case 4:
        keyDown(Qt::Key_Insert, CtrlKey);
        keyDown(Qt::Key_Y, CtrlKey);
        break;
    case 5:
        keyDown(Qt::Key_Insert, CtrlKey);
        break;
    case 6:
        keyDown(Qt::Key_V, CtrlKey);
        break;
    default:
        break;
    }
}

void AreaGridSession::rightMouseDown()
{
    // Clearing the command means the next focus return commits the editor instead of running a
    // command.
    if (gridEditCommand)
        *gridEditCommand = 0;
}

void AreaGridSession::scrolled()
{
    if (!m_editorOpen)
        return;
    // The editor is closed before focus returns, so the typed text is dropped rather than
    // committed.
    hideEditor();
    giveGridFocus();
}

void AreaGridSession::dropEdit()
{
    if (m_editorOpen)
        hideEditor();
}

// ---------------------------------------------------------------- cell moves

bool AreaGridSession::moveCell(int row, int col)
{
    // The current cell may be any data row or the entry row, but never the headings or the number
    // column.
    if (row < 1 || row > m_grid.rows() - 1 || col < 1 || col > AreaGrid::Cols - 1)
        return false;
    // Committing before the fields change writes the text into the cell it was typed in; the
    // selection then collapses onto the new cell.
    if (row != m_row || col != m_col)
        EDIT_FLEX_GRID();  // LeaveCell
    m_row = row;
    m_col = col;
    m_rowSel = row;
    m_colSel = col;
    emit currentCellChanged();
    return true;
}

void AreaGridSession::setCurrentCell(int row, int col)
{
    moveCell(std::clamp(row, 1, m_grid.rows() - 1), std::clamp(col, 1, AreaGrid::Cols - 1));
}

void AreaGridSession::setSelectionEnd(int rowSel, int colSel)
{
    m_rowSel = std::clamp(rowSel, 1, m_grid.rows() - 1);
    m_colSel = std::clamp(colSel, 1, AreaGrid::Cols - 1);
    emit currentCellChanged();
}

void AreaGridSession::resetCursor()
{
    if (m_editorOpen)
        hideEditor();
    m_row = m_col = m_rowSel = m_colSel = 1;
    m_advance = false;
    emit currentCellChanged();
}

// ---------------------------------------------------------------- the editor

QString GridRoutineErrorText(const QString& routine, int number, const QString& description)
{
    // Example: ("EDIT_FLEX_GRID", 30009, "Invalid Row value") gives "EDIT_FLEX_GRID模块出错。代码:
    // 30009", then "\n\r" and the description. A negative number does not get the extra space.
    return routine + QStringLiteral("模块出错。代码: ") + (number >= 0 ? QStringLiteral(" ") : QString())
           + QString::number(number) + QStringLiteral("\n\r") + description;
}

void AreaGridSession::reportError(const QString& routine, int number, const QString& description)
{
    m_prompter.message(GridRoutineErrorText(routine, number, description), applicationTitle, core::MsgIcon::None,
                       core::MsgButtons::Ok);
}

void AreaGridSession::hideEditor()
{
    m_editorOpen = false;
    emit editorHidden();
}

void AreaGridSession::SET_EDIT_CONTROL()
{
    // Only reports the fault: callers still go on to open the editor after the message.
    if (m_row < 1 || m_row > m_grid.rows() - 1 || m_col < 1 || m_col > AreaGrid::Cols - 1)
        reportError(QStringLiteral("SET_EDIT_CONTROL"), InvalidRowNumber, InvalidRowText);
    // The view places the editor over the current cell when it is shown.
}

void AreaGridSession::StartCellEdit(int key, const QString& text)
{
    // Codes 0 to 32 (control keys, Enter, space) open the editor on the cell's current text. A
    // code above 32 or a negative one starts from the typed text, or from the code's character
    // when no text came.
    if (key < 0 || key > 32)
        m_editorText = text.isEmpty() ? QString(QChar(key)) : text;
    else
        m_editorText = m_grid.cell(m_row, m_col);
    m_editorOpen = true;
    // The text is replaced before the editor is shown, so the view already has the new text when
    // it shows the editor.
    emit editorTextReplaced();
    emit editorShown();
    giveEditorFocus();
}

void AreaGridSession::setEditorText(const QString& text) { m_editorText = text; }

void AreaGridSession::dblClick()
{
    m_advance = false;
    SET_EDIT_CONTROL();
    StartCellEdit(32);
}

void AreaGridSession::keyPress(int code, const QString& text)
{
    // Accepts Enter, codes above 32 and negative codes, but not 127. Example: Enter (13) opens the
    // editor on the cell's text, while 'A' (65) replaces the text with "A".
    if (!(code > 32 || code < 0 || code == 13) || code == 127)
        return;
    m_advance = false;
    SET_EDIT_CONTROL();
    StartCellEdit(code, text);
}

void AreaGridSession::setRowsChanged()
{
    if (markKindChanged)
        markKindChanged();
}

void AreaGridSession::EDIT_FLEX_GRID()
{
    if (!m_editorOpen)
        return;
    if (m_row < 1 || m_row > m_grid.rows() - 1 || m_col < 1 || m_col > AreaGrid::Cols - 1) {
        reportError(QStringLiteral("EDIT_FLEX_GRID"), InvalidRowNumber, InvalidRowText);
        hideEditor();
        return;
    }
    const QString v = core::trimBlanks(m_editorText);
    const QString current = m_grid.cell(m_row, m_col);
    // nValidRows()+1 is the entry row. A blank or unchanged entry is dropped without advancing.
    // Anything else turns the entry row into a data row with a fresh entry row below, with one
    // changed() emission.
    if (m_row == nValidRows() + 1) {
        if (v.isEmpty() || v == current) {
            hideEditor();
            return;
        }
        m_grid.beginUpdate();
        if (m_row == m_grid.rows() - 1)
            m_grid.addRowAtEnd();
        m_grid.setCell(m_row, m_col, NormalisedCellText(v));
        m_grid.setCell(m_row, 0, QString::number(m_row));
        m_grid.endUpdate();
        setRowsChanged();
    } else if (v != current) {
        m_grid.setCell(m_row, m_col, NormalisedCellText(v));
        setRowsChanged();
    }
    hideEditor();
    // Advancing goes from column 1 to column 2 of the same row, or from column 2 to column 1 of
    // the next row. The editor is already hidden, so moveCell() does not commit again, and
    // dblClick() reopens the editor on the new cell.
    if (!m_advance)
        return;
    const bool moved = m_col == 1 ? moveCell(m_row, 2) : moveCell(m_row + 1, 1);
    if (!moved)
        reportError(QStringLiteral("EDIT_FLEX_GRID"), InvalidRowNumber, InvalidRowText);
    autofill();
    dblClick();
    m_advance = false;
}

void AreaGridSession::autofill()
{
    const int r = m_row;
    // Only fills a fresh entry row with both cells empty and at least two data rows above it.
    if (r <= 2 || r != m_grid.rows() - 1 || !m_grid.cell(r, 1).isEmpty() || !m_grid.cell(r, 2).isEmpty())
        return;
    const QString lonA = m_grid.cell(r - 1, 1), lonB = m_grid.cell(r - 2, 1);
    const QString latA = m_grid.cell(r - 1, 2), latB = m_grid.cell(r - 2, 2);
    auto positive = [](const QString& s) { return core::leadingNumber(s) > 0; };
    int fillCol = 0;
    QString value;
    // Example: rows (116.3, 39.5) and (116.3, 39.8) share a positive longitude, so the new row
    // gets latitude 39.8 and only the longitude is left to type. Strings are compared as written,
    // so 116.3 and 116.30 count as different.
    if (positive(lonA) && lonB == lonA && positive(latA) && positive(latB) && latB != latA) {
        fillCol = 2;
        value = latA;
    } else if (positive(latA) && latB == latA && positive(lonA) && positive(lonB) && lonB != lonA) {
        fillCol = 1;
        value = lonA;
    }
    if (fillCol == 0)
        return;
    m_grid.beginUpdate();
    // The entry row becomes a data row holding the copied value, and a new entry row follows it.
    m_grid.addRowAtEnd();
    m_grid.setCell(r, fillCol, value);
    m_grid.setCell(r, 0, QString::number(r));
    m_grid.endUpdate();
    setRowsChanged();
}

void AreaGridSession::editorKey(int key, int shift)
{
    // Cleared first, so only Tab, Backtab, Return and Enter commit with an advance. m_advance must
    // be set before giveGridFocus(), because the commit runs inside it.
    m_advance = false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_advance = true;
        giveGridFocus();
        break;
    case Qt::Key_Escape:
        // Hiding first leaves nothing for the focus return to commit, so Escape discards the typed
        // text.
        hideEditor();
        giveGridFocus();
        break;
    case Qt::Key_Up:
        giveGridFocus();
        // With Ctrl, the arrows move one column left or right and reopen the editor; without it,
        // they move one row after the focus return has committed.
        if (shift == CtrlKey) {
            if (m_col > 1)
                moveCell(m_row, m_col - 1);
            dblClick();
        } else if (m_row > 1) {
            moveCell(m_row - 1, m_col);
        }
        break;
    case Qt::Key_Down:
        giveGridFocus();
        if (shift == CtrlKey) {
            if (m_col < AreaGrid::Cols - 1)
                moveCell(m_row, m_col + 1);
            dblClick();
        } else if (m_row < m_grid.rows() - 1) {
            moveCell(m_row + 1, m_col);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- row commands

bool AreaGridSession::keyDown(int key, int shift)
{
    if (shift == CtrlKey && (key == Qt::Key_C || key == Qt::Key_Insert)) {
        copy();
        return true;
    }
    if (shift == CtrlKey && key == Qt::Key_A) {
        append();
        return true;
    }
    if (shift == CtrlKey && key == Qt::Key_N) {
        insert();
        return true;
    }
    if ((shift == CtrlKey && key == Qt::Key_V) || (shift == ShiftKey && key == Qt::Key_Insert)) {
        paste();
        return true;
    }
    // Delete without Ctrl also deletes, so Ctrl+Delete falls through unhandled.
    if ((shift == CtrlKey && key == Qt::Key_Y) || (key == Qt::Key_Delete && shift != CtrlKey)) {
        remove();
        return true;
    }
    return false;
}

bool AreaGridSession::refuseWhileEditing(const QString& message)
{
    if (!m_editorOpen)
        return false;
    m_prompter.message(message, ErrorCaption, core::MsgIcon::Critical);
    // Focus goes back to the editor so typing can continue.
    giveEditorFocus();
    return true;
}

void AreaGridSession::append()
{
    // Jumps to column 1 of the entry row, committing any open editor on the way, and opens the
    // editor there.
    moveCell(nValidRows() + 1, 1);
    SET_EDIT_CONTROL();
    StartCellEdit(32);
}

void AreaGridSession::insert()
{
    if (refuseWhileEditing(QStringLiteral("编辑状态不能执行插入操作...")))
        return;
    // Insertion needs a single-row selection on a data row. The blank row goes above the current
    // one, and the cursor keeps its index, which now holds the blank row.
    if (m_rowSel != m_row || m_row > nValidRows()) {
        m_prompter.message(m_row > nValidRows() ? QStringLiteral("该位置不能插入记录...")
                                                : QStringLiteral("不能选定多行执行插入操作..."),
                           ErrorCaption, core::MsgIcon::Critical);
        giveGridFocus();
        return;
    }
    emit busy(true);
    m_grid.insertRows(m_row, 1);
    emit busy(false);
    setRowsChanged();
    emit currentCellChanged();
}

void AreaGridSession::copy()
{
    if (refuseWhileEditing(QStringLiteral("编辑状态不能执行拷贝操作...")))
        return;
    const int entry = m_grid.rows() - 1;
    if (m_row == entry && m_rowSel == entry) {
        m_prompter.message(QStringLiteral("块操作中不能是无效记录行..."), ErrorCaption, core::MsgIcon::Critical);
        return;
    }
    const int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
    // A range ending on the entry row is shortened: with rows() 6 and a selection of rows 3 to 5,
    // rows 3 and 4 are copied.
    const int last = r2 == entry ? r2 - 1 : r2;
    const QString text = BuildGridClipboardText(m_grid, r1, last, std::min(m_col, m_colSel), std::max(m_col, m_colSel));
    if (setClipboardText)
        setClipboardText(text);
    giveGridFocus();
}

void AreaGridSession::remove()
{
    if (refuseWhileEditing(QStringLiteral("编辑状态不能执行删除操作...")))
        return;
    const int entry = m_grid.rows() - 1;
    if (m_row == entry && m_rowSel == entry) {
        m_prompter.message(QStringLiteral("删除记录中不能是无效记录行..."), ErrorCaption, core::MsgIcon::Critical);
        giveGridFocus();
        return;
    }
    // Acts only when the selection spans both coordinate columns; any other selection is left
    // alone without a message.
    if (std::abs(m_col - m_colSel) != AreaGrid::Cols - 2)
        return;
    const int first = std::min(m_row, m_rowSel);
    const int r2 = std::max(m_row, m_rowSel);
    const int last = r2 == entry ? r2 - 1 : r2;
    const int count = last - first + 1;
    const QString question = first == last
        ? QStringLiteral("确认删除当前记录行的数据！")
        : QStringLiteral("确认删除从当前记录行以") + (m_rowSel < m_row ? QStringLiteral("上") : QStringLiteral("下"))
              + QString::number(count) + QStringLiteral("行数据！");
    if (m_prompter.message(question, QStringLiteral("警告"), core::MsgIcon::Question, core::MsgButtons::YesNo)
        != core::MsgAnswer::Yes) {
        giveGridFocus();
        return;
    }
    emit busy(true);
    int newRow = first;
    // When the block reaches the last data row, the cursor goes to the row above it (row 1 at
    // least); otherwise first now holds the row after the block. Example: with five data rows,
    // deleting rows 4 to 5 leaves the cursor on 3, and deleting rows 2 to 3 leaves it on 2.
    if (last == m_grid.rows() - 2)
        newRow = first - 1 == 0 ? 1 : first - 1;
    m_grid.removeRows(first, count);
    m_row = m_rowSel = std::clamp(newRow, 1, m_grid.rows() - 1);
    m_col = m_colSel = 1;
    giveGridFocus();
    emit busy(false);
    setRowsChanged();
    emit currentCellChanged();
}

void AreaGridSession::cut()
{
    // Copy runs first, so the clipboard holds the rows before they are removed; the delete still
    // asks for confirmation.
    copy();
    remove();
}

void AreaGridSession::paste()
{
    if (refuseWhileEditing(QStringLiteral("编辑状态不能执行粘贴操作...")))
        return;
    const PastePlan plan = ParseGridClipboardText(clipboardText ? clipboardText() : QString());
    switch (plan.status) {
    case PasteStatus::Empty:
        m_prompter.message(QStringLiteral("没有定义可粘贴的数据..."), ErrorCaption, core::MsgIcon::Critical);
        return;
    case PasteStatus::NoLineFeed:
        // Clipboard text without a line feed is ignored without a message.
        return;
    case PasteStatus::BadHeader:
    case PasteStatus::BadLayout:
        m_prompter.message(QStringLiteral("剪切板中数据不符合要求..."), ErrorCaption, core::MsgIcon::Exclamation);
        return;
    case PasteStatus::Ok:
        break;
    }
    m_grid.beginUpdate();
    // A selection of more than one cell is replaced: its whole rows are removed first, and the
    // paste goes where the cursor ends up.
    if (m_colSel != m_col || m_rowSel != m_row) {
        const int entry = m_grid.rows() - 1;
        const int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
        const int last = r2 == entry ? r2 - 1 : r2;
        const int count = last - r1 + 1;
        if (count >= 1) {
            emit busy(true);
            int newRow = m_row == 0 ? 1 : m_row;
            // Example: four data rows, with the cursor on 4 and the selection from 3. Removing
            // rows 3 and 4 leaves rows() at 4, so the cursor clamps to 3, the entry row, and the
            // paste appends.
            if (last != m_grid.rows() - 2)
                newRow = r1;
            m_grid.removeRows(r1, count);
            m_row = std::clamp(newRow, 1, m_grid.rows() - 1);
            m_col = 1;
            giveGridFocus();
            emit busy(false);
        }
    }
    const int start = m_row;
    emit busy(true);
    if (!plan.rows.isEmpty()) {
        // insertRows() numbers the new rows and the cells are filled afterwards. The whole paste
        // sits inside one beginUpdate()/endUpdate(), so changed() fires once.
        m_grid.insertRows(start, int(plan.rows.size()));
        for (int i = 0; i < plan.rows.size(); ++i) {
            m_grid.setCell(start + i, 1, plan.rows[i][0]);
            m_grid.setCell(start + i, 2, plan.rows[i][1]);
        }
    }
    // The cursor lands on the first pasted row with the selection collapsed.
    m_row = m_rowSel = start;
    m_colSel = m_col;
    m_grid.endUpdate();
    emit busy(false);
    setRowsChanged();
    emit currentCellChanged();
}
