// The bare window of the start-up benchmark: a QMainWindow alone, in an executable of its own that
// links Qt Widgets only.
#include "FirstPaintReport.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    const qint64 enteredMain = nowNs();
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    FirstPaintReport report(enteredMain, clock);
    QMainWindow window;
    window.installEventFilter(&report);
    window.showMaximized();
    return app.exec();
}
