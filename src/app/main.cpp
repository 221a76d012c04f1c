// Velmora: start-up. Prepares the shared state and shows the main window.
#include "shell/AppState.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppState state;
    state.programFolder = QCoreApplication::applicationDirPath();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.show();
    return app.exec();
}
