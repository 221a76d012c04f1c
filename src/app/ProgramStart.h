#pragma once
// Everything the program does before its event loop, in one place for main() and the start-up
// benchmark: Qt's translations and the application's look, the start-up of the shared state, and the
// main window shown.
#include "app/ProgramWindow.h"
#include "app/StartupWarmUp.h"
#include "shell/AppState.h"
#include "shell/views/WidgetPrompter.h"

#include <memory>

class QApplication;

struct RunningProgram {
    StartupWarmUp warmUp;  // starts with the object, after the application's look is set
    AppState state;
    WidgetPrompter prompter;
    std::unique_ptr<ProgramWindow> program;
};

// Starts the program from `programFolder`; nullptr when the start-up failed (it has shown why). The
// installed printers are counted right after the main window's first paint.
std::unique_ptr<RunningProgram> StartProgram(QApplication& app, const QString& programFolder);
