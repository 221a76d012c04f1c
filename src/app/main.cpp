// Velmora: start-up. Prepares the shared state and shows the main window.
#include "app/ProgramWindow.h"
#include "app/Startup.h"
#include "shell/FontSubstitutions.h"
#include "shell/views/TabMain.h"
#include "shell/views/WidgetPrompter.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    RegisterFontSubstitutions();

    AppState state;
    WidgetPrompter prompter;
    const int printers = int(QPrinterInfo::availablePrinters().size());
    if (!RunStartup(state, prompter, QCoreApplication::applicationDirPath(), printers))
        return 1;

    ProgramWindow program(state, prompter);
    prompter.setParent(&program.window());
    // Without a window manager a maximized request is ignored: start at the screen's size anyway.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        program.window().setGeometry(screen->availableGeometry());
    program.window().showMaximized();
    return app.exec();
}
