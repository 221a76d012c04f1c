// Velmora: start-up. Prepares the shared state and shows the main window.
#include "app/Startup.h"
#include "shell/AppState.h"
#include "shell/FontSubstitutions.h"
#include "shell/views/WidgetPrompter.h"

#include "shell/AttachmentService.h"
#include "shell/PrintService.h"
#include "submission/SubmissionServiceImpl.h"
#include "forms/FormServices.h"
#include "forms/views/FormWindowFactory.h"
#include "shell/views/TabMain.h"
#include "area/AreaGrid.h"
#include "forms/FormModel.h"
#include "area/AreaOutline.h"
#include "area/CoordinateValues.h"
#include "printing/AreaSketch.h"

#include <QApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinterInfo>

#include <memory>

namespace {

// The services the main window's commands call; printing and attachments are stand-ins for now.
struct Services {
    Services(AppState& state, core::Prompter& prompter)
        : submission(state, prompter, [this](int kind) -> FormModel* {
              ApplicationForm* form = window ? window->form(kind) : nullptr;
              return form ? form->model() : nullptr;
          })
    {
    }
    TabMain* window = nullptr;  // set once the main window exists
    SubmissionServiceImpl submission;
    PrintServiceStandIn print;
    AttachmentServiceStandIn attachments;
    std::unique_ptr<FormWindowFactory> forms;
};

// The outline of a form's grid into the shared arrays, with the texts of the four extreme boxes.
bool gridOutline(AppState& state, FormModel& model, QStringList& extremes)
{
    AreaGrid* grid = model.grid();
    if (!grid || !GridToPolygonArrays(*grid, state))
        return false;
    extremes = {FormatDms(double(state.MinLon)), FormatDms(double(state.MaxLon)), FormatDms(double(state.MinLat)),
                FormatDms(double(state.MaxLat))};
    return true;
}

// The sketch on a form page: the painter works in pixels, the page design in twips.
void renderSketch(AppState& state, QPainter& painter)
{
    const double pixelsPerTwip = painter.device()->logicalDpiX() / 1440.0;
    PainterSketchCanvas canvas(painter, pixelsPerTwip, QRect());  // the page repaints itself whole
    RenderAreaSketch(canvas, SketchScreen, state);
}

// The hooks a form window of `kind` gets from the main window.
FormServices formServices(AppState& state, TabMain* w, SubmissionServiceImpl& submission)
{
    FormServices s;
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

// Creates and shows the main window with its forms. The window lives as long as the returned object.
std::unique_ptr<TabMain> showMainWindow(AppState& state, WidgetPrompter& prompter, Services& services)
{
    auto window = std::make_unique<TabMain>(state, prompter, nullptr,
                                            ShellServices{&services.submission, &services.print, &services.attachments});
    TabMain* w = window.get();
    services.window = w;
    services.forms = std::make_unique<FormWindowFactory>(state, prompter, [&state, w, &services](int) { return formServices(state, w, services.submission); });
    w->setFormFactory(services.forms.get());
    prompter.setParent(w);
    w->showMaximized();
    return window;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    RegisterFontSubstitutions();

    AppState state;
    WidgetPrompter prompter;
    const int printers = int(QPrinterInfo::availablePrinters().size());
    if (!RunStartup(state, prompter, QCoreApplication::applicationDirPath(), printers))
        return 1;

    Services services(state, prompter);
    const auto mainWindow = showMainWindow(state, prompter, services);
    return app.exec();
}
