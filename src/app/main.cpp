// Velmora: start-up. Prepares the shared state and shows the main window.
#include "app/Startup.h"
#include "shell/AppState.h"
#include "shell/FontSubstitutions.h"
#include "shell/views/WidgetPrompter.h"

#include "shell/AttachmentService.h"
#include "shell/PrintService.h"
#include "shell/SubmissionServiceStandIn.h"
#include "shell/views/ApplicationForm.h"
#include "shell/views/TabMain.h"

#include <QApplication>
#include <QPrinterInfo>

#include <memory>

namespace {

// The services the main window's commands call; stand-ins until their subsystems are wired in.
struct Services {
    explicit Services(AppState& state) : submission(state) {}
    SubmissionServiceStandIn submission;
    PrintServiceStandIn print;
    AttachmentServiceStandIn attachments;
};

// Creates and shows the main window. The window lives as long as the returned object.
std::unique_ptr<QWidget> showMainWindow(AppState& state, WidgetPrompter& prompter, Services& services,
                                        ApplicationFormFactory* forms)
{
    auto window = std::make_unique<TabMain>(state, prompter, forms,
                                            ShellServices{&services.submission, &services.print, &services.attachments});
    prompter.setParent(window.get());
    window->showMaximized();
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

    Services services(state);
    const auto mainWindow = showMainWindow(state, prompter, services, nullptr);
    return app.exec();
}
