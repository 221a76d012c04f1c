// Velmora: start-up. Prepares the shared state and shows the main window.
#include "app/ProgramStart.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const std::unique_ptr<RunningProgram> program = StartProgram(app, QCoreApplication::applicationDirPath());
    if (!program)
        return 1;
    return app.exec();
}
