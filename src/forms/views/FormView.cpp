/*
 * Builds and drives the form window's contents. A tab bar is ordered by the design's tab
 * positions, and a host widget holds one FormPage per design page. Two scroll bars move the
 * current page inside the host, and each data control gets a child widget on its page. Model
 * signals reach refreshValue and refreshState, which copy text, items, checks and the enabled and
 * visible flags into the widgets with m_syncing set, so the widgets' own change handlers, which
 * write user edits into the model, skip those updates. Each page keeps its own scroll offset
 * between visits.
 */
#include "forms/views/FormView.h"

#include "forms/FormController.h"
#include "forms/FormModel.h"
#include "forms/views/DesignColor.h"
#include "forms/views/FieldWidgets.h"
#include "forms/views/FormPage.h"
#include "shell/AppState.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QWheelEvent>
#include <QTextCursor>

#include <algorithm>

namespace {
// Positions and sizes are in twips and become pixels through scale().
constexpr int kTabLeft = 90, kTabTop = 90, kTabWidth = 5205, kTabHeight = 390;
constexpr int kHostLeft = 90, kHostTop = 480;
// Each page's offset starts at this margin, so bar value 0 puts the page 100 twips in from the
// host's corner and value v puts it at 100 − v.
constexpr int kPageMargin = 100;
constexpr int kTextBack = 0xE0E0E0;
constexpr int kWheelLine = 300;  // twips the wheel scrolls a page per line: about one line of text

// Model text keeps CR LF line breaks where the text edit shows bare LF: "a\r\nb" shows as "a\nb"
// and is stored back as "a\r\nb".
QString toDisplay(const QString& modelText)
{
    QString t = modelText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}
QString toModel(const QString& displayText)
{
    QString t = displayText;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t;
}
}  // namespace

FormView::FormView(FormModel& model, FormController& controller, const AppState& state, QWidget* parent)
    : QWidget(parent), m_model(model), m_controller(controller), m_state(state)
{
    const FormDesign& d = m_model.design();
    const TwipScale s = scale();

    m_tab = new QTabBar(this);
    m_tab->setObjectName(QStringLiteral("Tab1"));
    m_tab->setExpanding(false);
    m_tab->setDrawBase(false);
    // Tabs are ordered by tabPosition, a negative one counting as the page's own index;
    // stable_sort keeps design order among equal keys. For example, positions -1, 0, -1 give keys
    // 0, 0, 2, so pages 0 and 1 keep their order and page 2 follows.
    QVector<int> order(d.pages.size());
    for (int i = 0; i < d.pages.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&d](int a, int b) {
        const int pa = d.pages[a].tabPosition < 0 ? a : d.pages[a].tabPosition;
        const int pb = d.pages[b].tabPosition < 0 ? b : d.pages[b].tabPosition;
        return pa < pb;
    });
    for (int page : order) {
        m_tab->addTab(d.pages[page].caption);
        m_tabPage.append(page);
    }
    m_tab->setGeometry(s.rect(kTabLeft, kTabTop, kTabWidth, kTabHeight));  // widened by layoutHost
    // A click selects its page directly; currentChanged covers other changes, such as the
    // keyboard, and skips the page already shown, while programmatic tab changes are blocked so
    // they do not re-enter.
    connect(m_tab, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab >= 0 && tab < m_tabPage.size())
            selectPage(m_tabPage[tab]);
    });
    connect(m_tab, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0 && tab < m_tabPage.size() && m_tabPage[tab] != m_curPage)
            selectPage(m_tabPage[tab]);
    });

    m_host = new QWidget(this);
    m_host->setObjectName(QStringLiteral("Pic1"));
    m_host->move(s.px(kHostLeft), s.px(kHostTop));

    for (int i = 0; i < d.pages.size(); ++i) {
        auto* page = new FormPage(m_model, m_state, i, m_host);
        page->setObjectName(QStringLiteral("KNPIC%1").arg(i));
        page->resize(s.px(d.pages[i].width), s.px(d.pages[i].height));
        m_pages.append(page);
        m_offset.append(QPoint(kPageMargin, kPageMargin));
    }

    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->setObjectName(QStringLiteral("HScroll1"));
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_vbar->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar* b : {m_hbar, m_vbar}) {
        b->setMinimum(0);
        b->setSingleStep(80);
        b->setPageStep(200);
        connect(b, &QScrollBar::valueChanged, this, &FormView::onScroll);
    }

    // Widgets are built before the model connections; stateChanged refreshes the slot's value and
    // then every widget's enabled and hidden state.
    buildControls();
    connect(&m_model, &FormModel::valueChanged, this, &FormView::refreshValue);
    connect(&m_model, &FormModel::stateChanged, this, [this](int slot) {
        refreshValue(slot);
        refreshState();
    });
    // raise() lifts the widget above any sibling overlapping it before focus moves to it.
    connect(&m_controller, &FormController::focusRequested, this, [this](int slot) {
        if (QWidget* w = m_widgets.value(slot)) {
            w->raise();
            w->setFocus(Qt::OtherFocusReason);
        }
    });
    refreshState();
    resetPages();
}

// ---- pages and scrolling ------------------------------------------------------------------------

void FormView::resetPages()
{
    m_suppressScroll = false;
    for (int i = 0; i < m_pages.size(); ++i) {
        m_offset[i] = QPoint(kPageMargin, kPageMargin);
        placePage(i);
    }
    m_curPage = 0;
    for (FormPage* p : m_pages)
        p->setHidden(p->page() != m_curPage);
    const int tab = m_tabPage.indexOf(m_curPage);
    if (tab >= 0 && m_tab->currentIndex() != tab) {
        const QSignalBlocker block(m_tab);
        m_tab->setCurrentIndex(tab);
    }
    layoutHost();
}

void FormView::placePage(int page)
{
    const TwipScale s = scale();
    m_pages[page]->move(s.px(m_offset[page].x()), s.px(m_offset[page].y()));
}

void FormView::selectPage(int page)
{
    if (page < 0 || page >= m_pages.size())
        return;
    m_curPage = page;
    for (FormPage* p : m_pages)
        if (p->page() != page && !p->isHidden())
            p->hide();
    m_pages[page]->show();
    const int tab = m_tabPage.indexOf(page);
    if (tab >= 0 && m_tab->currentIndex() != tab) {
        const QSignalBlocker block(m_tab);
        m_tab->setCurrentIndex(tab);
    }

    const TwipScale s = scale();
    const PageDesign& pd = m_model.design().pages[page];
    // The flag keeps the range and value changes below from writing into the page's offset through
    // onScroll: the stored offset is the source here, and the bars follow it.
    m_suppressScroll = true;
    // Each range lets the page scroll 200 twips past its far edge: a 9000-twip page in a 6000-twip
    // host gives 3200, and a page at least 200 twips smaller than the host gives 0.
    m_hbar->setMaximum(std::max(0, pd.width - s.twips(m_host->width()) + 200));
    m_vbar->setMaximum(std::max(0, pd.height - s.twips(m_host->height()) + 200));
    // A value outside the bar's range is refused: the bar keeps its value.
    const int hv = kPageMargin - m_offset[page].x(), vv = kPageMargin - m_offset[page].y();
    if (hv >= m_hbar->minimum() && hv <= m_hbar->maximum())
        m_hbar->setValue(hv);
    if (vv >= m_vbar->minimum() && vv <= m_vbar->maximum())
        m_vbar->setValue(vv);
    m_suppressScroll = false;
}

void FormView::onScroll()
{
    if (m_suppressScroll)
        return;
    // Only the current page moves; its offset is stored so selectPage can restore the bars when
    // the page is shown again.
    m_offset[m_curPage] = QPoint(kPageMargin - m_hbar->value(), kPageMargin - m_vbar->value());
    placePage(m_curPage);
}

void FormView::wheelEvent(QWheelEvent* e)
{
    const QPoint delta = e->angleDelta();
    // Shift or a purely horizontal wheel scrolls sideways; otherwise the vertical delta is used
    // even if a horizontal one comes with it.
    const bool sideways = (e->modifiers() & Qt::ShiftModifier) || delta.y() == 0;
    QScrollBar* bar = sideways ? m_hbar : m_vbar;
    const int notches = delta.y() != 0 ? delta.y() : delta.x();  // eighths of a degree, 120 a notch
    // An ignored wheel event propagates to the parent widget.
    if (notches == 0 || bar->isHidden() || bar->maximum() <= bar->minimum()) {
        e->ignore();
        return;
    }
    const int lines = std::max(1, QApplication::wheelScrollLines());
    // Each notch moves the bar by the system's wheel lines times 300 twips: with 3 lines, one
    // notch up (120) lowers the value by 900, so onScroll moves the page down; setValue clamps to
    // the range.
    bar->setValue(bar->value() - notches * lines * kWheelLine / 120);
    e->accept();
}

void FormView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutHost();
}

void FormView::layoutHost()
{
    const TwipScale s = scale();
    // The tab strip is as wide as its tabs need, as far as the form has room: a strip narrower than
    // its tabs would hide some of them behind scroll arrows.
    const int tabRoom = std::max(0, width() - s.px(kTabLeft));
    // The strip never gets narrower than the design's 5205 twips, even when the room is smaller; a
    // wider size hint is used only as far as the room allows.
    m_tab->resize(std::max(s.px(kTabWidth), std::min(m_tab->sizeHint().width(), tabRoom)), m_tab->height());

    const FormDesign& d = m_model.design();
    const int pageW = d.pages.isEmpty() ? 8250 : d.pages[0].width;
    const int pageH = d.pages.isEmpty() ? 9000 : d.pages[0].height;
    const int innerW = s.twips(width()), innerH = s.twips(height());
    // The host's room leaves one and a half tab heights above it and 150 twips beside it.
    int hostH = innerH - kTabHeight * 3 / 2;
    int hostW = innerW - 150;
    // A bar shows unless the page leaves at least 200 twips to spare in the room, judged before
    // the bars' size is taken off. A shown bar then takes its thickness from the host, and the
    // vertical one also takes the host's left margin.
    const bool vVisible = hostH - 200 < pageH;
    const bool hVisible = hostW - 200 < pageW;
    const int barH = s.twips(m_hbar->sizeHint().height());
    const int barW = s.twips(m_vbar->sizeHint().width());
    if (hVisible)
        hostH -= barH;
    if (vVisible)
        hostW -= barW + kHostLeft;
    hostW = std::max(hostW, 0);
    hostH = std::max(hostH, 0);
    m_host->setGeometry(s.rect(kHostLeft, kHostTop, hostW, hostH));
    m_hbar->setVisible(hVisible);
    m_vbar->setVisible(vVisible);
    m_hbar->setGeometry(s.rect(kHostLeft, kHostTop + hostH, hostW, barH));
    m_vbar->setGeometry(s.rect(kHostLeft + hostW, kHostTop, barW, hostH));
    // A lower maximum pulls the bar's value down, and its change moves the current page.
    m_hbar->setMaximum(std::max(0, pageW - hostW + 200));
    m_vbar->setMaximum(std::max(0, pageH - hostH + 200));
}

void FormView::repaintPage(int page)
{
    if (FormPage* p = m_pages.value(page))
        p->update();
}

void FormView::setSketchRenderer(std::function<void(QPainter&, const QRect&)> renderer)
{
    // Only pages whose design has a sketch rectangle with a positive right edge get the renderer;
    // the others keep the one they had.
    for (FormPage* p : m_pages)
        if (m_model.design().pages[p->page()].sketchRight > 0)
            p->sketchRenderer = renderer;
}

// ---- controls -----------------------------------------------------------------------------------

void FormView::buildControls()
{
    // createWidget returns null for labels, lines and rectangles, which FormPage paints, so they
    // get no entry in m_widgets.
    for (int slot = 0; slot < m_model.controlCount(); ++slot)
        if (QWidget* w = createWidget(slot)) {
            placeWidget(slot, w);
            m_widgets.insert(slot, w);
            refreshValue(slot);
        }
    // The picker's list and tree lie over the fields below the mineral combo.
    for (int slot = 0; slot < m_model.controlCount(); ++slot) {
        const ControlKind k = m_model.controlDesign(slot).kind;
        // Raising only after every widget exists keeps siblings created later from stacking above
        // these.
        if ((k == ControlKind::TreeView || k == ControlKind::ListBox) && m_widgets.contains(slot))
            m_widgets[slot]->raise();
    }
}

void FormView::placeWidget(int slot, QWidget* w)
{
    const ControlDesign& c = m_model.controlDesign(slot);
    w->setParent(m_pages[c.page]);
    w->setGeometry(scale().rect(c.left, c.top, c.width, c.height));
    w->setObjectName(c.index >= 0 ? QStringLiteral("%1_%2").arg(c.array).arg(c.index) : c.array);
    const FormDesign& d = m_model.design();
    QFont f(c.fontName.isEmpty() ? d.defaultFontName : c.fontName);
    f.setPointSizeF(c.fontSize > 0 ? c.fontSize : d.defaultFontSize);
    f.setBold(c.has(FlagBold));
    w->setFont(f);
    // A box with a typing limit holds a code (the region code's six digits): the whole code shows.
    if (auto* box = qobject_cast<BoxLineEdit*>(w); box && c.maxLength > 0)
        box->fitDigits(c.maxLength);
    if (!c.label.isEmpty())
        w->setToolTip(c.label);
}

void FormView::setControlWidget(int slot, QWidget* widget)
{
    // deleteLater defers the deletion to the event loop, so code still running in the old widget's
    // handlers is not cut off.
    if (QWidget* old = m_widgets.value(slot))
        old->deleteLater();
    placeWidget(slot, widget);
    m_widgets.insert(slot, widget);
    widget->show();
    refreshState();
}

QWidget* FormView::createWidget(int slot)
{
    const ControlDesign& c = m_model.controlDesign(slot);
    const Qt::Alignment align = c.align == Align::Center ? Qt::AlignHCenter
                                : c.align == Align::Right ? Qt::AlignRight
                                                          : Qt::AlignLeft;
    switch (c.kind) {
    case ControlKind::TextBox: {
        QPalette pal;
        // Without a colour of its own (negative backColor), a box gets kTextBack, and the disabled
        // Base is set to the same colour so a locked-out box keeps its background.
        pal.setColor(QPalette::Base, designColor(c.backColor >= 0 ? c.backColor : kTextBack));
        pal.setColor(QPalette::Window, designColor(c.backColor >= 0 ? c.backColor : kTextBack));
        pal.setColor(QPalette::Disabled, QPalette::Base, designColor(c.backColor >= 0 ? c.backColor : kTextBack));
        // Arrays in keyArrays get the field keys in single- and multi-line boxes alike; arrays
        // only in keyMoveArrays get the moves without the swallowing.
        const bool fieldKeys = m_controller.rules().keyArrays.contains(c.array);
        if (c.has(FlagMultiLine)) {
            auto* e = fieldKeys ? new FieldTextEdit : new BoxTextEdit;
            e->setPalette(pal);
            e->setVerticalScrollBarPolicy(c.has(FlagVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            e->setReadOnly(c.has(FlagLocked));
            e->setTabChangesFocus(true);
            const int maxLength = c.maxLength;
            // m_syncing is set while refreshValue writes the model's text into the box, so that
            // echo is not written back.
            connect(e, &QTextEdit::textChanged, this, [this, slot, e, maxLength] {
                if (m_syncing)
                    return;
                const QString t = toModel(e->toPlainText());
                const QString kept = m_model.text(slot);
                // The typing limit applies to typing only; a longer text set from a file stays whole.
                if (maxLength > 0 && t.size() > maxLength && t.size() > kept.size()) {
                    const bool wasSyncing = m_syncing;
                    m_syncing = true;
                    QTextCursor cursor = e->textCursor();
                    // Lengths are compared in display form, since the stored text has two
                    // characters per line break where the box has one.
                    const int pos = cursor.position() - int(e->toPlainText().size() - toDisplay(kept).size());
                    e->setBoxText(toDisplay(kept));
                    cursor = e->textCursor();
                    cursor.setPosition(std::clamp(pos, 0, int(e->toPlainText().size())));
                    e->setTextCursor(cursor);
                    m_syncing = wasSyncing;
                    return;
                }
                // Text equal to the stored one after conversion is not written, so only a real
                // change reaches setText.
                if (toDisplay(kept) != e->toPlainText())
                    m_model.setText(slot, t);
            });
            return e;
        }
        const bool moveKeys = m_controller.rules().keyMoveArrays.contains(c.array);
        BoxLineEdit* e = nullptr;
        if (fieldKeys || moveKeys) {
            auto* field = new FieldLineEdit;
            field->swallowsKeys = fieldKeys;
            e = field;
        } else {
            e = new BoxLineEdit;
        }
        e->setPalette(pal);
        e->setAlignment(align | Qt::AlignVCenter);
        e->setReadOnly(c.has(FlagLocked));
        e->setTextMargins(0, 0, 0, 0);
        const int maxLength = c.maxLength;
        connect(e, &QLineEdit::textEdited, this, [this, slot, e, maxLength](const QString& t) {
            // The typing limit applies to typing only; a longer text set from a file stays whole.
            if (maxLength > 0 && t.size() > maxLength && t.size() > m_model.text(slot).size()) {
                const QSignalBlocker block(e);
                // The cursor steps back by the number of characters added, but not below 0; the
                // blocker keeps the restoring setText from emitting signals.
                const int pos = e->cursorPosition() - (t.size() - m_model.text(slot).size());
                e->setText(m_model.text(slot));
                e->setCursorPosition(std::max(0, pos));
                return;
            }
            m_model.setText(slot, t);
        });
        return e;
    }
    case ControlKind::ComboBox: {
        auto* combo = new PickerCombo;
        combo->setEditable(c.has(FlagEditable));
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Only the combo whose array and index match the rules' mineral picker hands its drop-down
        // to the controller instead of opening its own list.
        const bool picker = m_controller.rules().mineralPicker
                            && m_controller.rules().mineralPicker->combo.array == c.array
                            && m_controller.rules().mineralPicker->combo.index == c.index;
        combo->replacesPopup = picker;
        if (m_controller.rules().typingDiscardedComboArrays.contains(c.array))
            combo->setDiscardsTyping(true);
        if (picker)
            connect(combo, &PickerCombo::dropDown, &m_controller, &FormController::mineralDropDown);
        // activated is emitted for user choices only, not for setCurrentIndex, so the index set by
        // refreshValue does not loop back.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, slot](int i) {
            if (!m_syncing)
                m_model.setListIndex(slot, i);
        });
        if (combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, slot](const QString& t) {
                if (!m_syncing)
                    m_model.setText(slot, t);
            });
        return combo;
    }
    case ControlKind::ListBox: {
        auto* list = new PickerList;
        const bool picker = m_controller.rules().mineralPicker
                            && m_controller.rules().mineralPicker->list.array == c.array;
        // Rows arrive from both currentRowChanged and itemClicked, so clicking the current row
        // again still reports it. The picker list reports to the controller instead of the model.
        // Negative rows, as when the list is cleared, are dropped.
        auto chosen = [this, slot, picker](int row) {
            if (m_syncing || row < 0)
                return;
            if (picker)
                m_controller.mineralListClicked(row);
            else
                m_model.setListIndex(slot, row);
        };
        connect(list, &QListWidget::currentRowChanged, this, chosen);
        connect(list, &QListWidget::itemClicked, this,
                [list, chosen](QListWidgetItem* item) { chosen(list->row(item)); });
        if (picker)
            connect(list, &PickerList::focusLost, &m_controller, &FormController::mineralListLostFocus);
        return list;
    }
    case ControlKind::TreeView: {
        auto* tree = new PickerTree;
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(true);
        // Tree lines with plus and minus boxes, also at the root: the classic style draws them. The
        // style lives with the view, so it outlasts the tree.
        if (QStyle* lined = QStyleFactory::create(QStringLiteral("Windows"))) {
            lined->setParent(this);
            tree->setStyle(lined);
        }
        fillTree(tree);
        connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            m_controller.mineralNodeClicked(item->data(0, Qt::UserRole).toInt());
        });
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree](QTreeWidgetItem*) {
            if (QTreeWidgetItem* cur = tree->currentItem())
                m_controller.mineralNodeDoubleClicked(cur->data(0, Qt::UserRole).toInt());
        });
        connect(tree, &PickerTree::focusLost, &m_controller, &FormController::mineralTreeLostFocus);
        return tree;
    }
    case ControlKind::Option:
    case ControlKind::CheckBox: {
        QAbstractButton* b = c.kind == ControlKind::Option ? static_cast<QAbstractButton*>(new QRadioButton(c.caption))
                                                           : new QCheckBox(c.caption);
        // With auto-exclusion off, Qt unchecks no sibling option; clicking an option sets only its
        // own slot checked in the model, and refreshValue then shows whatever the model holds.
        b->setAutoExclusive(false);
        connect(b, &QAbstractButton::clicked, this, [this, slot, b, c] {
            if (c.kind == ControlKind::Option)
                m_model.setChecked(slot, true);
            else
                m_model.setChecked(slot, b->isChecked());
            refreshValue(slot);
        });
        return b;
    }
    case ControlKind::Frame: {
        auto* f = new QFrame;
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
    case ControlKind::Grid: {
        // The area grid's editor is put here by setControlWidget; until then its place stays empty.
        auto* f = new QFrame;
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(QFrame::Sunken);
        f->setAutoFillBackground(true);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, Qt::white);
        f->setPalette(pal);
        return f;
    }
    case ControlKind::Button: {
        auto* b = new QPushButton(c.caption);
        // A button of the rules' region array opens the region picker at its screen position;
        // every other button is reported by slot through buttonClicked.
        const bool region = m_controller.rules().regionButton
                            && m_controller.rules().regionButton->button.array == c.array;
        if (region)
            connect(b, &QPushButton::clicked, this, [this, b] { regionButton(b); });
        else
            connect(b, &QPushButton::clicked, this, [this, slot] { emit buttonClicked(slot); });
        return b;
    }
    default:
        return nullptr;
    }
}

// Nodes must list each parent before its children, because a child's item is created under
// items[parent], filled in when that parent was visited.
void FormView::fillTree(QWidget* w)
{
    auto* tree = static_cast<QTreeWidget*>(w);
    tree->clear();
    const auto& nodes = m_controller.mineralTree();
    QVector<QTreeWidgetItem*> items(nodes.size(), nullptr);
    for (int i = 0; i < nodes.size(); ++i) {
        QTreeWidgetItem* item = nodes[i].parent < 0 ? new QTreeWidgetItem(tree)
                                                    : new QTreeWidgetItem(items[nodes[i].parent]);
        item->setText(0, nodes[i].text);
        item->setData(0, Qt::UserRole, i);
        items[i] = item;
    }
}

void FormView::regionButton(QWidget* button)
{
    // The picker opens below the button and past its right edge (screen twips).
    const TwipScale s = scale();
    // The button's bottom-right corner in global pixels becomes twips, passed as top then left.
    const QPoint bottomRight = button->mapToGlobal(QPoint(button->width(), button->height()));
    m_controller.regionButtonClicked(s.twips(bottomRight.y()), s.twips(bottomRight.x()));
}

void FormView::refreshState()
{
    // A control inside a container is enabled only if the container's slot, looked up with index
    // -1, is enabled too; a container that is not found leaves the control's own flag.
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        const int slot = it.key();
        const ControlDesign& c = m_model.controlDesign(slot);
        bool enabled = m_model.enabled(slot);
        if (!c.container.isEmpty()) {
            const int frame = m_model.slot(c.container, -1);
            if (frame >= 0)
                enabled = enabled && m_model.enabled(frame);
        }
        it.value()->setEnabled(enabled);
        it.value()->setHidden(!m_model.visible(slot));
    }
    // Labels are painted rather than being widgets, so pages are repainted to pick up their
    // visibility and enabled colour.
    for (FormPage* p : m_pages)
        p->update();
}

void FormView::refreshValue(int slot)
{
    QWidget* w = m_widgets.value(slot);
    const ControlDesign& c = m_model.controlDesign(slot);
    // A slot without a widget is a painted control; only a label's change needs its page
    // repainted.
    if (!w) {
        if (c.kind == ControlKind::Label)
            m_pages[c.page]->update();
        return;
    }
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    const ControlState& st = m_model.state(slot);
    // BoxLineEdit must be tested before QLineEdit, which it derives from, so its text goes through
    // setBoxText.
    if (auto* e = qobject_cast<BoxLineEdit*>(w)) {
        if (e->text() != st.text)
            e->setBoxText(st.text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != st.text)
            e->setText(st.text);
    } else if (auto* e = qobject_cast<BoxTextEdit*>(w)) {
        if (e->toPlainText() != toDisplay(st.text))
            e->setBoxText(toDisplay(st.text));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList current;
        for (int i = 0; i < combo->count(); ++i)
            current << combo->itemText(i);
        // Items are replaced only when the lists differ, which avoids clearing and refilling the
        // combo on every refresh.
        if (current != st.items) {
            combo->clear();
            combo->addItems(st.items);
        }
        if (combo->currentIndex() != st.listIndex)
            combo->setCurrentIndex(st.listIndex);
        // The edit text is set after the index, since choosing an item replaces the edit text with
        // that item's text.
        if (combo->isEditable() && combo->currentText() != st.text) {
            combo->setEditText(st.text);
            if (!combo->hasFocus())
                combo->lineEdit()->setCursorPosition(0);  // shown from its first character
        }
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        QStringList current;
        for (int i = 0; i < list->count(); ++i)
            current << list->item(i)->text();
        if (current != st.items) {
            list->clear();
            list->addItems(st.items);
        }
        if (list->currentRow() != st.listIndex)
            list->setCurrentRow(st.listIndex);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (c.kind == ControlKind::Option || c.kind == ControlKind::CheckBox)
            b->setChecked(st.checked);
    }
    m_syncing = wasSyncing;
}
