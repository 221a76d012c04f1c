/*
 * Builds an application form window by creating its FormModel, then a FormController over it,
 * running the controller's Load, and only then building the FormView, so the pages find their
 * lists filled. The window connects the model's grid to sketch repaints and routes design buttons
 * the view does not handle to handlers keyed by the control's array name. Closing goes through
 * confirmClose, which asks the controller to unload once; after a successful unload the area's
 * activation no longer reaches the controller.
 */
#include "forms/views/FormWindow.h"

#include "area/AreaGrid.h"
#include "forms/views/FormView.h"
#include "shell/AppState.h"
#include "shell/ChildWindows.h"

#include <QCloseEvent>
#include <QPainter>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// Sizes in twips, turned into pixels through the view's TwipScale; each earlier open form shifts
// the new one by kCascadeStep on both axes, so with two before it the window starts 500 twips
// right and down.
constexpr int kFormWidth = 8800, kFormHeight = 10400, kCascadeStep = 250, kMinimumSize = 6000;
}

FormWindow::FormWindow(const FormDesign& design, const FormRules& rules, AppState& state, core::Prompter& prompter,
                       FormServices services, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(design.caption);
    m_model = new FormModel(design, this);
    // The default check looks for another ApplicationForm among the area's sub-windows; before
    // attach sets m_area it answers false.
    if (!services.anotherFormOpen)
        services.anotherFormOpen = [this] {
            if (!m_area)
                return false;
            for (QMdiSubWindow* sub : m_area->subWindowList())
                if (sub->widget() != this && dynamic_cast<ApplicationForm*>(sub->widget()))
                    return true;
            return false;
        };
    // The services are moved into the controller, so later reads go through
    // m_controller->services().
    m_controller = new FormController(*m_model, state, prompter, std::move(services), rules, this);
    // Load runs before the pages are built, so the dictionary lists and the mineral tree are there.
    m_controller->Load();
    m_view = new FormView(*m_model, *m_controller, state, this);
    if (m_controller->services().renderSketch)
        m_view->setSketchRenderer([this](QPainter& painter, const QRect& rect) {
            const FormServices& sv = m_controller->services();
            QStringList extremes;
            if (sv.gridOutline && !sv.gridOutline(*m_model, extremes))
                return;  // no outline: nothing drawn, the extreme boxes keep their text
            // The rectangle's corners are stored in the shared state before renderSketch draws
            // into it.
            m_state.SketchX1 = rect.left();
            m_state.SketchY1 = rect.top();
            // The far corner itself (QRect::right() and bottom() stop one pixel short of it).
            m_state.SketchX2 = rect.left() + rect.width();
            m_state.SketchY2 = rect.top() + rect.height();
            sv.renderSketch(painter, rect);
        });
    // The sketch follows the grid, also when a load or an import fills it while the sketch page shows.
    if (AreaGrid* grid = m_model->grid())
        connect(grid, &AreaGrid::changed, this, &FormWindow::repaintSketch);
    connect(m_view, &FormView::buttonClicked, this, [this](int slot) {
        // An array name with no registered handler yields an empty function, and the click is then
        // ignored.
        const auto handler = m_buttonHandlers.value(m_model->controlDesign(slot).array);
        if (handler)
            handler();
    });
}

void FormWindow::setAreaGridWidget(QWidget* editor, std::function<void()> focus)
{
    m_gridFocus = std::move(focus);
    // Only the first Grid control in slot order receives the editor.
    for (int slot = 0; slot < m_model->controlCount(); ++slot)
        if (m_model->controlDesign(slot).kind == ControlKind::Grid) {
            m_view->setControlWidget(slot, editor);
            return;
        }
}

void FormWindow::setButtonHandler(const QString& array, std::function<void()> handler)
{
    m_buttonHandlers.insert(array, std::move(handler));
}

FormWindow::~FormWindow() = default;

QMdiSubWindow* FormWindow::attach(QMdiArea* area)
{
    m_area = area;
    // A minimise box and no maximise box: the form keeps the paper page's size.
    QMdiSubWindow* sub = area->addSubWindow(this, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    const TwipScale s = m_view->scale();
    // A negative count is treated as zero, so the first form starts at the area's corner.
    const int before = std::max(OpenFormsBeforeThis(m_state), 0);  // the other open application forms
    sub->setMinimumSize(s.px(kMinimumSize), s.px(kMinimumSize));
    sub->resize(s.px(kFormWidth), s.px(kFormHeight));
    sub->move(s.px(kCascadeStep * before), s.px(kCascadeStep * before));
    connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
        // After a successful unload the window may still be activated while closing; m_unloaded
        // keeps that from reaching the controller.
        if (w == sub && !m_unloaded)
            Activate();
    });
    return sub;
}

void FormWindow::Activate() { m_controller->Activate(); }

bool FormWindow::Clear_Tab(bool askSave)
{
    const bool done = m_controller->Clear_Tab(askSave);
    if (done)
        repaintSketch();  // the sketch is erased with the grid
    return done;
}

bool FormWindow::confirmClose()
{
    if (m_unloaded)
        return true;
    // Set only when Unload succeeds; later calls then return true without asking the controller
    // again.
    m_unloaded = m_controller->Unload();
    return m_unloaded;
}

void FormWindow::closeEvent(QCloseEvent* e)
{
    if (!confirmClose()) {
        e->ignore();
        return;
    }
    e->accept();
}

void FormWindow::repaintSketch()
{
    // Only pages with a sketch area (sketchRight above zero) are repainted.
    for (int p = 0; p < m_model->design().pages.size(); ++p)
        if (m_model->design().pages[p].sketchRight > 0)
            m_view->repaintPage(p);
}

void FormWindow::focusAreaGrid()
{
    for (int slot = 0; slot < m_model->controlCount(); ++slot) {
        const ControlDesign& c = m_model->controlDesign(slot);
        if (c.kind != ControlKind::Grid)
            continue;
        // The grid's page is selected first, so the widget receiving focus is on the page shown.
        m_view->selectPage(c.page);
        if (m_gridFocus)
            m_gridFocus();
        else if (QWidget* w = m_view->controlWidget(slot))
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
}

QString FormWindow::coverText(int index) const { return m_model->text(QStringLiteral("KnData"), index); }

void FormWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        // F1 opens help for the design's context id and is not passed on; other keys go to
        // QWidget.
        m_controller->services().doShowHelp(m_model->design().helpContextId);
        return;
    }
    QWidget::keyPressEvent(e);
}

void FormWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The view always covers the whole window.
    m_view->setGeometry(rect());
}
