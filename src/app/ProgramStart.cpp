#include "app/ProgramStart.h"

#include "app/ApplicationLook.h"
#include "app/Startup.h"
#include "shell/FontSubstitutions.h"
#include "shell/views/TabMain.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QScreen>

void PrepareProgramLook(QApplication& app)
{
    static const char* const prepared = "velmoraLookPrepared";
    if (app.property(prepared).toBool())
        return;
    app.setProperty(prepared, true);
    InstallQtTranslations(app);  // without them Qt's own dialogs stay English
    RegisterFontSubstitutions();
    ApplyApplicationLook();
}

std::unique_ptr<SingleCopy> ClaimInProgramLook(QApplication& app, const QString& programFolder,
                                               core::Prompter& prompter)
{
    PrepareProgramLook(app);
    return ClaimProgramFolder(programFolder, prompter);
}

std::unique_ptr<RunningProgram> StartProgram(QApplication& app, const QString& programFolder)
{
    PrepareProgramLook(app);

    auto running = std::make_unique<RunningProgram>();  // starts the warm-up beside the rest of the start
    if (!RunStartup(running->state, running->prompter, programFolder, 0))
        return nullptr;

    running->program = std::make_unique<ProgramWindow>(running->state, running->prompter);
    TabMain& window = running->program->window();
    running->prompter.setParent(&window);
    // Asking the print system takes a while; only the print commands need the answer, and they can
    // be chosen only once the window is on screen.
    AppState& state = running->state;
    QObject::connect(&window, &TabMain::firstPainted, &window, [&state] {
        state.PrinterCount = std::max(0, int(QPrinterInfo::availablePrinters().size()));
    });
    // Without a window manager a maximized request is ignored: start at the screen's size anyway.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return running;
}
