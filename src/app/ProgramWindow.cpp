/*
 * Assembles the main window with its services. Parts builds the submission, print and attachment
 * services, the material list printer, the TabMain window and the form factory, and wires them
 * together through lambdas. The services are built before the window, so they get lambdas that
 * capture this and reach the window only when called; formModel gives nullptr while no window
 * exists. The helpers in the anonymous namespace turn TabMain methods and AppState into the hook
 * structures that form windows and the attachment logic call.
 */
#include "app/ProgramWindow.h"

#include "attachments/AttachmentServiceImpl.h"
#include "attachments/MaterialListPrinter.h"
#include "attachments/views/AttachmentWindows.h"
#include "area/AreaGrid.h"
#include "area/AreaOutline.h"
#include "area/CoordinateValues.h"
#include "forms/FormModel.h"
#include "forms/FormServices.h"
#include "forms/views/FormWindowFactory.h"
#include "printing/AreaSketch.h"
#include "printing/views/PrintServiceImpl.h"
#include "shell/views/TabMain.h"
#include "submission/SubmissionServiceImpl.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPaintDevice>
#include <QPainter>

namespace {

// The outline of a form's grid into the shared arrays, with the texts of the four extreme boxes.
bool gridOutline(AppState& state, FormModel& model, QStringList& extremes)
{
    AreaGrid* grid = model.grid();
    if (!grid || !GridToPolygonArrays(*grid, state))
        return false;
    // Filled only after GridToPolygonArrays has set the bounds, in the order MinLon, MaxLon,
    // MinLat, MaxLat.
    extremes = {FormatDms(double(state.MinLon)), FormatDms(double(state.MaxLon)), FormatDms(double(state.MinLat)),
                FormatDms(double(state.MaxLat))};
    return true;
}

// The sketch on a form page: the painter works in pixels, the page design in twips.
void renderSketch(AppState& state, QPainter& painter)
{
    // 1440 twips make an inch, so at 96 logical dpi one twip is 96/1440 ≈ 0.067 pixels, and a
    // 1440-twip inch spans 96 pixels.
    const double pixelsPerTwip = painter.device()->logicalDpiX() / 1440.0;
    PainterSketchCanvas canvas(painter, pixelsPerTwip, QRect());  // the page repaints itself whole
    RenderAreaSketch(canvas, SketchScreen, state);
}

// The hooks a form window gets from the main window.
FormServices formServices(AppState& state, TabMain* w, SubmissionServiceImpl& submission)
{
    FormServices s;
    // The hooks hold state by reference and the window by pointer, so AppState and TabMain must
    // outlive any form window that keeps these services.
    s.gridOutline = [&state](FormModel& model, QStringList& extremes) { return gridOutline(state, model, extremes); };
    s.renderSketch = [&state](QPainter& painter, const QRect&) { renderSketch(state, painter); };
    s.popupEditMenu = [w](const QPoint& globalPos) { w->popupEditMenu(globalPos); };
    s.loadSubmission = [&submission](FormModel& model, int kind, const QString& path) {
        return submission.LoadSubmission(model, kind, path);
    };
    s.runSaveCommand = [w](int kind) { return w->runSaveCommand(kind); };
    s.setToolButtonState = [w](const QString& key, bool on) { w->setToolButtonState(key, on); };
    s.setCommandEnabled = [w](const QString& key, bool enabled) { w->setCommandEnabled(key, enabled); };
    s.setKindButtonPressed = [w](const QString& key, bool pressed) { w->setKindButtonPressed(key, pressed); };
    s.setStatusText = [w](int panel, const QString& text) { w->setStatusText(panel, text); };
    s.pickRegion = [w] { return w->pickRegion(); };
    s.deleteKindManifest = [w](int kind) { w->deleteKindManifest(kind); };
    s.showHelp = [w](int contextId) { w->showHelp(contextId); };
    s.anotherFormOpen = [w] { return w->MoreThanTwoChildForms(); };
    return s;
}

// The toolbar and status bar hooks of the attachment logic; the window exists when they run.
attachments::AttachmentHooks attachmentHooks(const std::unique_ptr<TabMain>& w)
{
    attachments::AttachmentHooks h;
    h.setToolButtonState = [&w](const QString& key, bool on) { w->setToolButtonState(key, on); };
    h.setCommandEnabled = [&w](const QString& key, bool enabled) { w->setCommandEnabled(key, enabled); };
    h.setStatusText = [&w](int panel, const QString& text) { w->setStatusText(panel, text); };
    h.statusText = [&w](int panel) { return w->statusPanel(panel)->text(); };
    // Qt keeps override cursors on a stack, so every setBusy(true) needs a matching
    // setBusy(false), or the wait cursor stays.
    h.setBusy = [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    return h;
}

}  // namespace

struct ProgramWindow::Parts {
    Parts(AppState& state, core::Prompter& prompter)
        : submission(state, prompter, [this](int kind) { return formModel(kind); }),
          print(state, prompter, [this](int kind) { return formModel(kind); },
                [this]() -> QWidget* { return window.get(); }),
          attachments(state, prompter, submission, attachmentHooks(window)),
          listPrinter(state, prompter,
                      [this] {
                          // When the print service offers an empty factory, the list printer gets
                          // nullptr instead of a call on nothing.
                          const CanvasFactory canvases = print.canvases();
                          return canvases ? canvases() : nullptr;
                      }),
          window(std::make_unique<TabMain>(state, prompter, nullptr,
                                           ShellServices{&submission, &print, &attachments})),
          forms(state, prompter, [&state, this](int) { return formServices(state, window.get(), submission); })
    {
        window->setFormFactory(&forms);
        listPrinter.hooks = attachmentHooks(window);
        attachments::useAttachmentWindows(attachments, window.get(), &listPrinter,
                                          [w = window.get()](int id) { w->showHelp(id); });
    }
    FormModel* formModel(int kind) const
    {
        // While Parts is still being constructed, window is null, so a lambda called that early
        // gets nullptr rather than dereferencing nothing.
        ApplicationForm* form = window ? window->form(kind) : nullptr;
        return form ? form->model() : nullptr;
    }
    SubmissionServiceImpl submission;
    PrintServiceImpl print;
    attachments::AttachmentServiceImpl attachments;
    attachments::MaterialListPrinter listPrinter;  // on the canvases of the print commands
    std::unique_ptr<TabMain> window;
    FormWindowFactory forms;
};

ProgramWindow::ProgramWindow(AppState& state, core::Prompter& prompter)
    : m_parts(std::make_unique<Parts>(state, prompter))
{
}

// Defaulted here, where Parts is a complete type, because unique_ptr needs the full type to delete
// it.
ProgramWindow::~ProgramWindow() = default;

TabMain& ProgramWindow::window() { return *m_parts->window; }
SubmissionServiceImpl& ProgramWindow::submission() { return m_parts->submission; }
PrintServiceImpl& ProgramWindow::print() { return m_parts->print; }
attachments::AttachmentServiceImpl& ProgramWindow::attachments() { return m_parts->attachments; }
