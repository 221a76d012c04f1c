#pragma once
// The coordinate grid on a form's coordinate page: a table showing the AreaGrid (row 0 as the
// column headings, column 0 as the row numbers) with the borderless cell editor TxtEdit floated over
// the current cell. Every rule lives in AreaGridSession; this widget shows it and reports the
// user's clicks, keys, focus and scrolling. It also carries the two buttons' actions of the page
// (读入数据 and 区块计算) so the form only has to connect them.
#include "area/AreaGridSession.h"
#include "area/CalcM.h"
#include "shell/AppState.h"

#include <QWidget>

#include <functional>
#include <optional>

class AreaGrid;
class AreaGridTable;
class AreaGridTableModel;
class QLineEdit;
class QTableView;
namespace core { class Prompter; }

class AreaGridView : public QWidget {
    Q_OBJECT
public:
    AreaGridView(AreaGrid* grid, AppState& state, core::Prompter& prompter, QWidget* parent = nullptr);
    ~AreaGridView() override;

    // The form's MarkKindChanged (DocChanged of CurrentKind, SAVE on, SAVETXT/SAVEXML enabled).
    std::function<void()> markKindChanged;
    // Shows the main window's edit menu (EDIT_MENU) at a screen position, its entries 追加, 插入,
    // 删除, 剪切 and 粘贴 enabled. Choosing an entry sets AppState::GridEditCommand and calls
    // runPendingEditCommand().
    std::function<void(const QPoint& globalPos)> popupEditMenu;
    // After an import: the form repaints its sketch page.
    std::function<void()> areaImported;

    AreaGridSession& session() { return *m_session; }
    QTableView* table() const;
    QLineEdit* editor() const;

    // The edit menu's command (AppState::GridEditCommand): the focus goes to the grid, whose focus
    // handling runs the command and clears it.
    void runPendingEditCommand();

    // 读入数据: the coordinate file import (the open editor is closed without committing).
    bool readCoordinates();
    // 区块计算: validation, calculation, LastBlockCounts and the closing message; writeCounts puts
    // the counts on the first page before the message, or empties them when nothing is counted
    // (CalcM). nullopt when nothing was counted.
    std::optional<BlockCounts> calculateBlocks(const BlockCountWriter& writeCounts);

    // Twips to pixels of this screen.
    int twips(int t) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class AreaGridTable;
    void syncFromSession();
    void syncFromView();
    void placeEditor();
    void applyRowHeights();
    bool focusStaysInside(QWidget* next) const;

    AreaGrid* m_grid;
    AppState& m_state;
    core::Prompter& m_prompter;
    AreaGridSession* m_session;
    AreaGridTableModel* m_model;
    AreaGridTable* m_table;
    QLineEdit* m_editor;
    bool m_syncing = false;
    bool m_ignoreScroll = false;
    bool m_quietFocus = false;
    int m_busyDepth = 0;
};
