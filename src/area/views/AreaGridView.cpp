/*
 * Shows an AreaGrid as a table with a floating line editor and routes all user input to an
 * AreaGridSession, which holds the current cell, the selection end, the editor text and the
 * pending edit command. AreaGridTable forwards keys, committed input-method text, clicks and focus
 * changes to the session. The session answers through signals that show, fill, hide or focus the
 * editor and move the current cell. syncFromSession and syncFromView copy the session's cell and
 * Qt's selection into each other, with m_syncing stopping the echo; m_ignoreScroll separates
 * code-driven scrolls from user scrolls.
 */
#include "area/views/AreaGridView.h"

#include "area/AreaGrid.h"
#include "area/CalcM.h"
#include "area/CoordinateImport.h"
#include "area/views/AreaGridTableModel.h"
#include "core/Prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

namespace {

// Qt's modifiers as the grid's shift mask: 1 Shift, 2 Ctrl, 4 Alt.
int shiftMask(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= AreaGridSession::ShiftKey;
    if (m & Qt::ControlModifier)
        s |= AreaGridSession::CtrlKey;
    if (m & Qt::AltModifier)
        s |= AreaGridSession::AltKey;
    return s;
}

// Focus changes that are not the user moving between controls of the form.
bool windowLevelReason(Qt::FocusReason r)
{
    // Window activation and popups are left out, so switching windows or opening a menu neither
    // starts nor ends anything in the session.
    return r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason;
}

QFont gridFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(11.25);
    return f;
}

}  // namespace

// The table: forwards keys, double clicks, the right button and focus to the session.
class AreaGridTable : public QTableView {
public:
    explicit AreaGridTable(AreaGridView* owner) : QTableView(owner), m_owner(owner) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        AreaGridSession& s = m_owner->session();
        // The session sees every key first, and its keyDown decides whether the table still
        // handles the key.
        if (s.keyDown(e->key(), shiftMask(e->modifiers()))) {
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Enter reaches the session as character 13 with no text.
            s.keyPress(13, QString());
            e->accept();
            return;
        }
        const QString text = e->text();
        if (!text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const ushort code = text.at(0).unicode();
            // Only printable characters are forwarded: control codes, the space, DEL and anything
            // typed with Ctrl or Alt go to the table's own handling.
            if (code > 32 && code != 127) {
                s.keyPress(code, text);
                e->accept();
                return;
            }
        }
        QTableView::keyPressEvent(e);
    }
    // Characters composed by an input method (Chinese input) open the editor like typed ones.
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        const QString text = e->commitString();
        // Only committed text is forwarded; a composition still in progress stays with the table.
        if (!text.isEmpty()) {
            m_owner->session().keyPress(text.at(0).unicode(), text);
            e->accept();
            return;
        }
        QTableView::inputMethodEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::RightButton) {
            // The session is told before the popup opens, and the right click does not move Qt's
            // current cell.
            m_owner->session().rightMouseDown();
            if (m_owner->popupEditMenu)
                m_owner->popupEditMenu(e->globalPosition().toPoint());
            e->accept();
            return;
        }
        QTableView::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // A double click outside any cell keeps the table's default handling.
        if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid()) {
            m_owner->session().dblClick();
            e->accept();
            return;
        }
        QTableView::mouseDoubleClickEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QTableView::focusInEvent(e);
        // The base handler runs first; m_quietFocus is set only inside runPendingEditCommand.
        if (!windowLevelReason(e->reason()) && !m_owner->m_quietFocus)
            m_owner->session().gridFocusIn();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QTableView::focusOutEvent(e);
        // focusWidget is already the widget receiving focus, so moving into the editor does not
        // count as leaving the grid.
        if (!windowLevelReason(e->reason()) && !m_owner->focusStaysInside(QApplication::focusWidget()))
            m_owner->session().focusLeft();
    }

private:
    AreaGridView* m_owner;
};

AreaGridView::AreaGridView(AreaGrid* grid, AppState& state, core::Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_grid(grid), m_state(state), m_prompter(prompter)
{
    m_session = new AreaGridSession(*grid, prompter, this);
    // The session writes the pending edit command straight into AppState through this pointer, so
    // the state and the session share that one field.
    m_session->gridEditCommand = &m_state.GridEditCommand;
    if (!QCoreApplication::applicationName().isEmpty())
        m_session->applicationTitle = QCoreApplication::applicationName();
    // The wrapper reads markKindChanged when it runs, so a callback assigned to the view after
    // construction is still used; an unset one does nothing.
    m_session->markKindChanged = [this] {
        if (markKindChanged)
            markKindChanged();
    };
    // Clipboard access is handed to the session as functions, so the session never touches
    // QClipboard itself.
    m_session->clipboardText = [] { return QGuiApplication::clipboard()->text(); };
    m_session->setClipboardText = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    };

    setFont(gridFont());
    m_model = new AreaGridTableModel(grid, this);
    m_table = new AreaGridTable(this);
    m_table->setObjectName(QStringLiteral("Area_Flex"));
    m_table->setAttribute(Qt::WA_InputMethodEnabled);
    m_table->setFont(gridFont());
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Qt's own editors are off; all editing goes through m_editor and the session.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->verticalHeader()->setHighlightSections(false);

    setFocusProxy(m_table);  // focus given to the widget goes to the grid (and runs its focus handling)

    // A label in the table's top-left corner shows the heading of the row numbers, and it ignores
    // the mouse so that clicks reach the table beneath; its geometry is set in applyRowHeights.
    auto* corner = new QLabel(QStringLiteral("序号"), m_table);
    corner->setObjectName(QStringLiteral("AreaGridCorner"));
    corner->setAlignment(Qt::AlignCenter);
    corner->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The editor is a child of the view, not of the table, so placeEditor maps the cell rectangle
    // into the view's coordinates.
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("TxtEdit"));
    m_editor->setFrame(false);
    m_editor->setAlignment(Qt::AlignCenter);
    m_editor->setFont(gridFont());
    m_editor->hide();
    m_editor->installEventFilter(this);

    // textEdited fires only for user edits and not for setText, so text pushed back by
    // editorTextReplaced does not return to the session.
    connect(m_editor, &QLineEdit::textEdited, m_session, &AreaGridSession::setEditorText);
    connect(m_session, &AreaGridSession::editorTextReplaced, this, [this] { m_editor->setText(m_session->editorText()); });
    connect(m_session, &AreaGridSession::editorShown, this, [this] {
        // The editor is placed before it is shown, so it never appears over the previous cell;
        // raise keeps it above the table.
        placeEditor();
        m_editor->setText(m_session->editorText());
        m_editor->show();
        m_editor->raise();
    });
    connect(m_session, &AreaGridSession::editorHidden, this, [this] {
        // Focus moves from the editor to the table before the editor is hidden, so hiding it does
        // not send focus elsewhere in the window; since the table is inside the grid, this does
        // not count as leaving it.
        if (m_editor->hasFocus())
            m_table->setFocus(Qt::OtherFocusReason);
        m_editor->hide();
    });
    connect(m_session, &AreaGridSession::focusGridRequested, this, [this] { m_table->setFocus(Qt::OtherFocusReason); });
    connect(m_session, &AreaGridSession::focusEditorRequested, this, [this] {
        // A hidden editor is never given focus.
        if (m_editor->isHidden())
            return;
        m_editor->setFocus(Qt::OtherFocusReason);
    });
    connect(m_session, &AreaGridSession::currentCellChanged, this, &AreaGridView::syncFromSession);
    connect(m_session, &AreaGridSession::busy, this, [this](bool on) {
        // Override cursors stack, so m_busyDepth counts them and busy(false) never restores a
        // cursor that was not set.
        if (on) {
            ++m_busyDepth;
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        } else if (m_busyDepth > 0) {
            --m_busyDepth;
            QGuiApplication::restoreOverrideCursor();
        }
    });
    connect(m_model, &AreaGridTableModel::reloaded, this, [this] {
        // A model reset clears Qt's selection, so the sizes are applied again and the selection is
        // redrawn from the session.
        applyRowHeights();
        syncFromSession();
    });
    // Any change of Qt's current index or selection, by mouse or keyboard, is copied into the
    // session.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { syncFromView(); });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { syncFromView(); });
    // Scrolling by the user drops an open edit; scrolling that follows the current cell does not.
    auto userScroll = [this] {
        if (!m_ignoreScroll)
            m_session->scrolled();
    };
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, userScroll);
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this, userScroll);

    applyRowHeights();
    syncFromSession();
}

AreaGridView::~AreaGridView()
{
    // Restores every wait cursor still set by a busy(true) that had no matching busy(false) before
    // destruction.
    while (m_busyDepth-- > 0)
        QGuiApplication::restoreOverrideCursor();
}

QTableView* AreaGridView::table() const { return m_table; }
QLineEdit* AreaGridView::editor() const { return m_editor; }

// There are 1440 twips per inch, so at 96 dpi a 340-twip row is qRound(22.67) = 23 pixels.
int AreaGridView::twips(int t) const { return qRound(t * logicalDpiY() / 1440.0); }

void AreaGridView::applyRowHeights()
{
    m_table->verticalHeader()->setDefaultSectionSize(twips(340));
    // A minimum of one pixel lets a section be as low as the twip size asks.
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->horizontalHeader()->setFixedHeight(twips(300));
    m_table->verticalHeader()->setFixedWidth(twips(800));
    m_table->setColumnWidth(0, twips(2200));
    m_table->setColumnWidth(1, twips(2200));
    // The corner label covers the header corner inside the table frame; it is as wide as the
    // row-number column and as high as the headings.
    if (auto* corner = m_table->findChild<QLabel*>(QStringLiteral("AreaGridCorner")))
        corner->setGeometry(m_table->frameWidth(), m_table->frameWidth(), twips(800), twips(300));
}

void AreaGridView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The table fills the view, and an open editor follows its cell to the cell's new position.
    m_table->setGeometry(rect());
    if (m_editor->isVisible())
        placeEditor();
}

void AreaGridView::placeEditor()
{
    // SET_EDIT_CONTROL: over the current cell, 50 twips below its top.
    const QModelIndex index = m_model->index(m_session->row() - 1, m_session->col() - 1);
    // A session cell outside the data area has no model index, and the editor then stays where it
    // is.
    if (!index.isValid())
        return;
    // This scroll only follows the current cell, so m_ignoreScroll keeps it from reaching the
    // session's scrolled.
    m_ignoreScroll = true;
    m_table->scrollTo(index);
    m_ignoreScroll = false;
    QRect cell = m_table->visualRect(index);
    const QPoint topLeft = m_table->viewport()->mapTo(this, cell.topLeft());
    const int inset = twips(50);
    // The editor covers the cell below the inset and is at least one pixel high.
    m_editor->setGeometry(topLeft.x(), topLeft.y() + inset, cell.width(), qMax(1, cell.height() - inset));
}

bool AreaGridView::focusStaysInside(QWidget* next) const { return next == m_table || next == m_editor; }

void AreaGridView::syncFromSession()
{
    // The select() call below emits selectionChanged, which calls syncFromView; this flag makes
    // that call return at once.
    if (m_syncing)
        return;
    m_syncing = true;
    m_ignoreScroll = true;
    const QModelIndex anchor = m_model->index(m_session->row() - 1, m_session->col() - 1);
    const QModelIndex end = m_model->index(m_session->rowSel() - 1, m_session->colSel() - 1);
    if (anchor.isValid() && end.isValid()) {
        // Qt's current index is set to the session's selection end without changing the selection,
        // and then the rectangle from the anchor to that end is selected.
        m_table->selectionModel()->setCurrentIndex(end, QItemSelectionModel::NoUpdate);
        m_table->selectionModel()->select(QItemSelection(anchor, end), QItemSelectionModel::ClearAndSelect);
        m_table->scrollTo(end);
    }
    m_ignoreScroll = false;
    m_syncing = false;
}

void AreaGridView::syncFromView()
{
    if (m_syncing)
        return;
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    // Starts from the current cell and widens to the bounding rectangle of all selected ranges.
    int top = current.row(), bottom = current.row(), left = current.column(), right = current.column();
    const QItemSelection selection = m_table->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        top = qMin(top, range.top());
        bottom = qMax(bottom, range.bottom());
        left = qMin(left, range.left());
        right = qMax(right, range.right());
    }
    // The selection grows from the anchor; Qt's current index is its moving end.
    const int anchorRow = current.row() == top ? bottom : top;
    const int anchorCol = current.column() == left ? right : left;
    m_syncing = true;
    // Session coordinates are model ones plus one. The anchor is set only when it moved, while the
    // selection end is always set, and m_syncing stops the session's currentCellChanged from
    // redrawing the selection mid-copy.
    if (anchorRow + 1 != m_session->row() || anchorCol + 1 != m_session->col())
        m_session->setCurrentCell(anchorRow + 1, anchorCol + 1);
    m_session->setSelectionEnd(current.row() + 1, current.column() + 1);
    m_syncing = false;
}

bool AreaGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Keys that end or move the edit first give the session the editor's current text.
            // They are then consumed, so neither the line edit nor Qt's Tab focus chain acts on
            // them.
            m_session->setEditorText(m_editor->text());
            m_session->editorKey(e->key(), shiftMask(e->modifiers()));
            return true;
        default:
            // Every other key edits the text normally.
            return false;
        }
    }
    case QEvent::ShortcutOverride: {
        // Keep Esc and Enter inside the editor even when the window has shortcuts for them.
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            return true;
        }
        return false;
    }
    case QEvent::FocusIn:
        // Focus arriving from another window or a popup does not count as entering the editor.
        if (!windowLevelReason(static_cast<QFocusEvent*>(event)->reason()))
            m_session->editorFocusIn();
        return false;
    case QEvent::FocusOut:
        if (!windowLevelReason(static_cast<QFocusEvent*>(event)->reason())
            && !focusStaysInside(QApplication::focusWidget()))
            m_session->focusLeft();
        return false;
    default:
        return false;
    }
}

void AreaGridView::runPendingEditCommand()
{
    // The focus moves to the table without its focus event running the command, so the command
    // runs exactly once here, whether or not the table had the focus or its window is active.
    m_session->focusLeft();
    // focusLeft runs first; m_quietFocus then keeps setFocus from calling gridFocusIn, which is
    // called directly afterwards instead.
    m_quietFocus = true;
    m_table->setFocus(Qt::OtherFocusReason);
    m_quietFocus = false;
    m_session->gridFocusIn();
}

bool AreaGridView::readCoordinates()
{
    // Any open edit is dropped before the import changes the grid.
    m_session->dropEdit();
    const bool imported = ReadC(*m_grid, m_prompter, [this] {
        if (markKindChanged)
            markKindChanged();
    });
    // areaImported runs only when rows were appended.
    if (imported && areaImported)
        areaImported();
    return imported;
}

std::optional<BlockCounts> AreaGridView::calculateBlocks(const BlockCountWriter& writeCounts)
{
    // The same late-reading wrapper as in the constructor passes markKindChanged on to the grid
    // validation.
    return CalcM(*m_grid, m_state, m_prompter, [this] {
        if (markKindChanged)
            markKindChanged();
    }, writeCounts);
}
