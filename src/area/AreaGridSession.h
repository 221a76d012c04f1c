#pragma once
// The editing of one area grid: current cell and selection, the overlay cell editor (TxtEdit), its
// commit (EDIT_FLEX_GRID) with the number form and the staircase autofill, the editor keys and the
// row commands (append, insert, delete, cut, copy, paste).
//
// The session is the whole behaviour; a view only shows it and reports what the user does: focus
// arriving at the grid or the editor, a cell clicked, keys, scrolling. The session tells the view
// where the focus goes and when the editor opens or closes. Focus is tracked here so that giving the
// grid the focus while it already has it runs nothing twice.
//
// Keys are Qt::Key values; `shift` is a mask of 1 Shift, 2 Ctrl, 4 Alt ("Ctrl" means exactly 2).
#include <QObject>
#include <QString>

#include <functional>

class AreaGrid;
namespace core { class Prompter; }

// The text of the error box of the two grid routines (EDIT_FLEX_GRID, SET_EDIT_CONTROL): the routine,
// "模块出错。代码: ", the number (a blank before it when not negative), LF, CR and the description.
QString GridRoutineErrorText(const QString& routine, int number, const QString& description);

class AreaGridSession : public QObject {
    Q_OBJECT
public:
    enum class Focus { Grid, Editor, Elsewhere };
    enum Shift { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

    AreaGridSession(AreaGrid& grid, core::Prompter& prompter, QObject* parent = nullptr);

    // Hooks. markKindChanged: the form's MarkKindChanged. clipboard: plain text of the clipboard.
    std::function<void()> markKindChanged;
    std::function<QString()> clipboardText;
    std::function<void(const QString&)> setClipboardText;
    // The main window's pending edit menu command (AppState::GridEditCommand); may stay null.
    int* gridEditCommand = nullptr;
    // Title for the error boxes of EDIT_FLEX_GRID and SET_EDIT_CONTROL.
    QString applicationTitle = QStringLiteral("Velmora");

    AreaGrid& grid() { return m_grid; }
    const AreaGrid& grid() const { return m_grid; }
    int row() const { return m_row; }
    int col() const { return m_col; }
    int rowSel() const { return m_rowSel; }
    int colSel() const { return m_colSel; }
    int nValidRows() const;
    bool editorOpen() const { return m_editorOpen; }
    QString editorText() const { return m_editorText; }
    bool advanceAfterCommit() const { return m_advance; }
    Focus focus() const { return m_focus; }

    // --- what the user does on the grid ---
    // Moves the current cell (a click or a key); raises LeaveCell first. Collapses the selection.
    void setCurrentCell(int row, int col);
    // Extends the selection from the current cell to (rowSel, colSel).
    void setSelectionEnd(int rowSel, int colSel);
    void dblClick();                       // Area_Flex_DblClick
    // KeyPress: a typed character (text) or Enter (code 13); other control codes are ignored.
    void keyPress(int code, const QString& text);
    // KeyDown: the row commands. True when the key was one of them (the view then swallows it).
    bool keyDown(int key, int shift);
    void gridFocusIn();                    // the grid received the focus (GotFocus unless it had it)
    void editorFocusIn();
    void focusLeft();                      // the focus went to another control of the form
    void scrolled();                       // Scroll
    void dropEdit();                       // hides an open editor without committing it
    void rightMouseDown();                 // the popup menu is about to show: GridEditCommand := 0

    // --- what the user does in the editor ---
    void setEditorText(const QString& text);   // typing
    void editorKey(int key, int shift);        // HandleEditorKey

    // --- routines ---
    void SET_EDIT_CONTROL();
    void StartCellEdit(int key, const QString& text = QString());
    void EDIT_FLEX_GRID();
    // Runs an edit menu command 1..6 as its keys would (also used by the grid's GotFocus).
    void runEditCommand(int command);

    void append();
    void insert();
    void copy();
    void remove();
    void paste();
    void cut();

    // Back to the empty grid's start: current cell (1, 1), editor closed.
    void resetCursor();

signals:
    void currentCellChanged();
    void editorShown();       // the view places the editor over the current cell and shows it
    void editorHidden();
    void editorTextReplaced();
    void focusGridRequested();
    void focusEditorRequested();
    void busy(bool on);       // hourglass pointer

private:
    void giveGridFocus();
    void giveEditorFocus();
    void gotFocus();
    void hideEditor();
    void reportError(const QString& routine, int number, const QString& description);
    bool moveCell(int row, int col);   // false when out of range
    void autofill();
    void setRowsChanged();
    bool refuseWhileEditing(const QString& message);

    AreaGrid& m_grid;
    core::Prompter& m_prompter;
    int m_row = 1;
    int m_col = 1;
    int m_rowSel = 1;
    int m_colSel = 1;
    bool m_editorOpen = false;
    QString m_editorText;
    bool m_advance = false;
    Focus m_focus = Focus::Elsewhere;
};
