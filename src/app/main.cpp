// Velmora: start-up. Prepares the shared state and shows the main window.
#include "app/Startup.h"
#include "shell/AppState.h"
#include "shell/FontSubstitutions.h"
#include "shell/views/WidgetPrompter.h"

#include <QApplication>
#include <QMainWindow>
#include <QPrinterInfo>
#include <QStatusBar>

#include <memory>

namespace {

// Creates and shows the main window. The window lives as long as the returned object.
std::unique_ptr<QWidget> showMainWindow(AppState& state, WidgetPrompter& prompter)
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Velmora"));
    window->resize(1024, 720);
    window->statusBar()->showMessage(QStringLiteral("待命...  词典: %1 矿种, %2 矿类, %3 代码, %4 行政区")
                                         .arg(state.MineralCodes.size())
                                         .arg(state.MineralClasses.size())
                                         .arg(state.GeneralCodes.size())
                                         .arg(state.RegionCodes.size()));
    prompter.setParent(window.get());
    window->show();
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

    const auto mainWindow = showMainWindow(state, prompter);
    return app.exec();
}
