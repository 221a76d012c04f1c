/*
 * Builds the attachment manager dialog at fixed twip positions and mirrors an AttachmentManager in
 * it: header labels, a material grid, an entry grid and the tips. Each user action calls a manager
 * method and then refresh(), which rewrites the widgets from the manager's fields under m_filling
 * so that grid signals raised during the rebuild are ignored. A title edit starts with
 * startTitleEdit, ends through TitleDelegate, which defers commitTitle to the event loop, or with
 * cancelTitleEdit when the editor is reverted. Material selection is tracked by m_selectedRow and
 * an event filter on the grid's viewport.
 */
#include "attachments/views/FrmFjgl.h"

#include "attachments/AttachmentManager.h"
#include "attachments/views/ElidedLabel.h"
#include "core/TwipScale.h"
#include "shell/TextUtilities.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

namespace attachments {

namespace {

// Linked and JustLinked get fixed light blue tints; Window, and any value the switch does not
// name, take the palette's base colour.
QColor shadeColor(RowShade shade, const QPalette& palette)
{
    switch (shade) {
    case RowShade::Linked:
        return QColor(204, 204, 255);
    case RowShade::JustLinked:
        return QColor(234, 234, 255);
    case RowShade::Window:
        break;
    }
    return palette.color(QPalette::Base);
}

// A width of 0 hides the column; setUp reads all three cases.
struct Column {
    const char16_t* header;
    int width;  // twips; -1: the rest
    Qt::Alignment align;
};

}  // namespace

// The in-cell editor of an entry title: the text is made fit for a file name before it is kept.
class TitleDelegate : public QStyledItemDelegate {
public:
    // Parented to the dialog, so it is deleted with it; the reference is kept to reach
    // commitTitle.
    TitleDelegate(FrmFjgl& dialog) : QStyledItemDelegate(&dialog), m_dialog(dialog) {}
    // Nothing is written into the model here: the text reaches the grid only through the manager
    // and refresh.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        // An editor that is not a QLineEdit gives an empty string to SafeFileName.
        const auto* line = qobject_cast<QLineEdit*>(editor);
        const QString text = SafeFileName(line ? line->text() : QString());
        // The grid is rebuilt from the manifest once the editor has closed.
        QTimer::singleShot(0, &m_dialog, [d = &m_dialog, text] { d->commitTitle(text); });
    }

private:
    FrmFjgl& m_dialog;
};

FrmFjgl::FrmFjgl(AttachmentManager& manager, QWidget* parent) : QDialog(parent), m_manager(manager)
{
    const TwipScale s = TwipScale::of(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog of 12210 x 10200 twips with its frame; inside, room for the two boxes at the bottom
    // (their frames end at 10020).
    setFixedSize(s.px(12210 - 120), s.px(10020 + 90));
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(9);
    setFont(f);
    setWindowTitle(manager.caption);

    // place turns a twip rectangle into pixels; label makes a one-line label 255 twips high inside
    // the given parent.
    auto place = [&s](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(s.rect(left, top, width, height));
    };
    auto label = [&](QWidget* parent, const QString& text, int left, int top, int width) {
        auto* l = new QLabel(text, parent);
        place(l, left, top, width, 255);
        return l;
    };

    auto* head = new QGroupBox(QStringLiteral(" 申报材料基本信息 "), this);
    place(head, 90, 120, 10845, 1125);
    label(head, QStringLiteral("项目名称："), 150, 270, 1170);
    // The project name ends where "总文件大小：" begins and the applicant where " 填报日期 ：" does; a
    // longer name or applicant, and a longer storage path, show cut short, whole in their tooltips.
    m_project = new ElidedLabel(Qt::ElideRight, head);
    place(m_project, 1320, 270, 7620 - 1320, 255);
    label(head, QStringLiteral("申 请 人："), 150, 540, 1170);
    m_applicant = new ElidedLabel(Qt::ElideRight, head);
    place(m_applicant, 1320, 540, 7620 - 1320, 255);
    label(head, QStringLiteral(" 填报日期 ："), 7620, 540, 1170);
    // Date, total and limit get a first text here; refresh rewrites all three.
    m_date = label(head, manager.date, 8790, 540, 1575);
    m_date->setAlignment(Qt::AlignCenter);
    label(head, QStringLiteral("存储路径："), 150, 810, 1170);
    m_folder = new ElidedLabel(Qt::ElideMiddle, head);
    // Eliding in the middle keeps both the start and the end of the path visible.
    place(m_folder, 1320, 840, 9435, 255);
    // The bold font of this style sheet arrives as a font change, on which ElidedLabel elides
    // again.
    m_folder->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-weight: bold;"));
    label(head, QStringLiteral("总文件大小："), 7620, 240, 1050);
    m_total = label(head, manager.total, 8670, 270, 480);
    label(head, QStringLiteral("M /"), 9150, 270, 420);
    m_limit = label(head, manager.limit, 9570, 240, 1200);
    m_limit->setStyleSheet(QStringLiteral("color: rgb(192,0,0); font-weight: bold;"));

    auto* save = new QPushButton(QStringLiteral("保 存"), this);
    place(save, 11070, 210, 950, 495);
    save->setStyleSheet(QStringLiteral("font-weight: bold; background-color: rgb(192,192,255);"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    place(close, 11070, 840, 950, 375);

    auto* materialFrame = new QGroupBox(QStringLiteral("申报材料列表："), this);
    place(materialFrame, 90, 1320, 5115, 6540);
    // The grids are children of the dialog, not of the group boxes, and sit inside the box frames
    // only by position.
    m_materials = new QTableWidget(this);
    place(m_materials, 210, 1560, 4995, 6225);
    auto* entryFrame = new QGroupBox(QStringLiteral("电子报件列表："), this);
    place(entryFrame, 5310, 1320, 6735, 6600);
    m_entries = new QTableWidget(this);
    place(m_entries, 5430, 1560, 6495, 5835);

    m_add = new QPushButton(QStringLiteral("增加文件"), this);
    place(m_add, 5490, 7440, 975, 375);
    m_delete = new QPushButton(QStringLiteral("删除文件"), this);
    place(m_delete, 6480, 7440, 975, 375);
    auto* clear = new QPushButton(QStringLiteral("清除附件"), this);
    place(clear, 9930, 7440, 975, 375);
    auto* browse = new QPushButton(QStringLiteral("打印清单"), this);
    place(browse, 10920, 7440, 950, 375);

    auto* tipsFrame = new QGroupBox(QStringLiteral(" 附件说明 "), this);
    place(tipsFrame, 90, 7980, 6765, 2040);
    m_tips = new QPlainTextEdit(this);
    m_tips->setReadOnly(true);
    place(m_tips, 210, 8220, 6525, 1740);
    auto* nodeFrame = new QGroupBox(QStringLiteral(" 操作说明 "), this);
    place(nodeFrame, 6930, 7980, 5145, 2040);
    auto* node = new QPlainTextEdit(this);
    node->setReadOnly(true);
    node->setFrameShape(QFrame::NoFrame);
    node->setStyleSheet(QStringLiteral("color: rgb(128,0,0); background-color: palette(button);"));
    // Normalised to LF, like the tips in refresh.
    QString instructions = AttachmentInstructions();
    instructions.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    node->setPlainText(instructions);
    place(node, 7050, 8220, 4905, 1740);
    // Each of these overlaps a group box that is also a child of the dialog; raising them keeps
    // them drawn above it.
    for (QWidget* w : {static_cast<QWidget*>(m_materials), static_cast<QWidget*>(m_entries), static_cast<QWidget*>(m_tips),
                       static_cast<QWidget*>(node)})
        w->raise();

    // Column 4 of the materials and columns 1 and 6 of the entries are hidden by width 0 but still
    // filled from the manager's cells.
    const Column materialColumns[] = {{u"编码", 600, Qt::AlignCenter},
                                      {u"材料名称", -1, Qt::AlignLeft | Qt::AlignVCenter},
                                      {u"报件数", 700, Qt::AlignCenter},
                                      {u"文件(KB)", 900, Qt::AlignCenter},
                                      {u"", 0, Qt::AlignLeft | Qt::AlignVCenter}};
    const Column entryColumns[] = {{u"编码", 500, Qt::AlignCenter},
                                   {u"", 0, Qt::AlignLeft | Qt::AlignVCenter},
                                   {u"报件名称", 2100, Qt::AlignLeft | Qt::AlignVCenter},
                                   {u"报件路径", -1, Qt::AlignLeft | Qt::AlignVCenter},
                                   {u"选文件", 700, Qt::AlignCenter},
                                   {u"文件(KB)", 900, Qt::AlignCenter},
                                   {u"", 0, Qt::AlignLeft | Qt::AlignVCenter}};
    // Turns a Column table into headers, widths and hidden flags; each grid selects one whole row
    // at a time and opens no editor on its own.
    auto setUp = [&s](QTableWidget* grid, const Column* columns, int count) {
        grid->setColumnCount(count);
        QStringList headers;
        for (int c = 0; c < count; ++c)
            headers << QString::fromUtf16(columns[c].header);
        grid->setHorizontalHeaderLabels(headers);
        QFont bold = grid->horizontalHeader()->font();
        bold.setBold(true);
        grid->horizontalHeader()->setFont(bold);
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        grid->horizontalHeader()->setFixedHeight(s.px(300));
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(s.px(340));
        // The column of the rest takes what the others leave of the grid's inside, so that a vertical
        // scroll bar narrows it and never hides the last column.
        for (int c = 0; c < count; ++c) {
            if (columns[c].width < 0)
                grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
            else
                grid->setColumnWidth(c, s.px(columns[c].width));
            grid->setColumnHidden(c, columns[c].width == 0);
        }
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // The title cell is opened only by editTitle, once the manager agrees.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    };
    setUp(m_materials, materialColumns, 5);
    setUp(m_entries, entryColumns, 7);
    // Only column 2, the title, gets the TitleDelegate.
    m_entries->setItemDelegateForColumn(2, new TitleDelegate(*this));
    connect(m_entries->itemDelegateForColumn(2), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // RevertModelCache means the edit was abandoned, so setModelData never ran and the
                // manager is told to cancel; a kept edit reaches commitTitle instead.
                if (hint == QAbstractItemDelegate::RevertModelCache)
                    m_manager.cancelTitleEdit();
            });

    // A press on another material makes it current, which selects it; the click that ends the press
    // does not select it again. A click on the current material selects it anew.
    m_materials->viewport()->installEventFilter(this);
    connect(m_materials, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // Ignored while refresh fills the grid, before the manager is loaded, when no row is
        // current, or when the row did not change.
        if (m_filling || !m_manager.isLoaded || row < 0 || row == previous)
            return;
        m_manager.selectMaterial(row);
        // Remembers the row this press selected, so that the click ending the press does not
        // select it a second time.
        m_selectedRow = row;
        refresh();
    });
    connect(m_materials, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (m_filling)
            return;
        // A press on row 3 while row 1 is current sets m_selectedRow to 3 and selects it; the
        // click then finds 3 == 3, clears it and returns. A later click on row 3, now current,
        // finds -1 and selects it anew.
        const bool selected = row == m_selectedRow;
        m_selectedRow = -1;
        if (selected)
            return;
        m_manager.selectMaterial(row);
        refresh();
    });
    // The manager decides from row and column what the click does; the grid is then rebuilt.
    connect(m_entries, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (m_filling)
            return;
        m_manager.clickEntry(row, column);
        refresh();
    });
    connect(m_entries, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 2)
            editTitle(row);
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        m_manager.addEntry();
        refresh();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_manager.deleteEntry();
        refresh();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_manager.clearLink();
        refresh();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        m_manager.save();
        refresh();
    });
    // Unlike the other buttons, printing is not followed by refresh.
    connect(browse, &QPushButton::clicked, this, [this] { m_manager.printList(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    refresh();
}

void FrmFjgl::fillMaterials()
{
    // Rows are rebuilt from scratch: setRowCount, then a new item for each cell, which the grid
    // owns.
    m_materials->setRowCount(int(m_manager.materials.size()));
    for (int r = 0; r < m_manager.materials.size(); ++r) {
        const MaterialRow& row = m_manager.materials[r];
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(row.cells[size_t(c)]);
            item->setTextAlignment(c == 0 || c == 2 || c == 3 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            // The shade colours every cell but the code, column 0.
            if (c >= 1)
                item->setBackground(shadeColor(row.shade, palette()));
            m_materials->setItem(r, c, item);
        }
    }
    // Restores the manager's current material; the currentCellChanged this raises meets m_filling
    // and is ignored.
    if (m_manager.materialRow >= 0)
        m_materials->setCurrentCell(m_manager.materialRow, 0);
}

void FrmFjgl::fillEntries()
{
    m_entries->setRowCount(int(m_manager.entries.size()));
    for (int r = 0; r < m_manager.entries.size(); ++r) {
        const EntryRow& row = m_manager.entries[r];
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(row.cells[size_t(c)]);
            item->setTextAlignment(c == 0 || c == 4 || c == 5 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (c == 4)
                item->setBackground(QColor(0xC0, 0xC0, 0xC0));
            m_entries->setItem(r, c, item);
        }
    }
    if (m_manager.entryRow >= 0)
        m_entries->setCurrentCell(m_manager.entryRow, 0);
    // The tooltip belongs to the whole grid, not to a cell.
    m_entries->setToolTip(m_manager.entryTooltip);
}

void FrmFjgl::refresh()
{
    // Set for the whole rebuild, so cell signals raised while rows and the current cell change do
    // not call back into the manager.
    m_filling = true;
    setWindowTitle(m_manager.caption);
    m_project->setWholeText(m_manager.project);
    m_applicant->setWholeText(m_manager.applicant);
    m_date->setText(m_manager.date);
    m_folder->setWholeText(m_manager.folder);
    m_total->setText(m_manager.total);
    m_limit->setText(m_manager.limit);
    fillMaterials();
    fillEntries();
    QString tips = m_manager.tips;
    // QPlainTextEdit gives its text back with LF, so CRLF is turned into LF first, or the
    // comparison below would never match.
    tips.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Replaced only when different, so the reader's scroll position survives refreshes that leave
    // the tips alone.
    if (m_tips->toPlainText() != tips)
        m_tips->setPlainText(tips);
    m_add->setEnabled(m_manager.addEnabled);
    m_delete->setEnabled(m_manager.deleteEnabled);
    m_filling = false;
}

void FrmFjgl::editTitle(int row)
{
    // When the manager refuses, no editor opens.
    if (!m_manager.startTitleEdit(row, 2))
        return;
    // editItem opens the editor even though the grid's edit triggers are off.
    m_entries->setCurrentCell(row, 2);
    m_entries->editItem(m_entries->item(row, 2));
}

void FrmFjgl::commitTitle(const QString& text)
{
    // Reached from the event loop after the editor has closed, so refresh does not delete items
    // while the editor is still closing.
    m_manager.commitTitleEdit(text);
    refresh();
}

// The filter runs before the grid handles the press, so m_selectedRow is cleared first and the row
// this press makes current can set it again.
bool FrmFjgl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_materials->viewport() && event->type() == QEvent::MouseButtonPress)
        m_selectedRow = -1;  // what this press makes current is selected by this press
    return QDialog::eventFilter(watched, event);
}

void FrmFjgl::keyPressEvent(QKeyEvent* event)
{
    // F1 asks for help with context id 3401 when a showHelp callback was given; without one, F1
    // goes on to the default handling.
    if (event->key() == Qt::Key_F1 && showHelp) {
        showHelp(3401);
        return;
    }
    // Return or Enter in the entry grid opens the title editor of the current row instead of
    // reaching the dialog's default handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_entries->hasFocus()) {
        editTitle(m_entries->currentRow());
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace attachments
