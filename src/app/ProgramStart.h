#pragma once
// Everything the program does before its event loop, in one place for main() and the start-up
// benchmark: Qt's translations and the application's look, the claim on the program folder, the
// start-up of the shared state, and the main window shown.
#include "app/ProgramWindow.h"
#include "app/SingleCopy.h"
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

// Qt's Chinese translations, the font substitutions, the UI font and the palette, set once (a second
// call does nothing): before the first box or window, so that every one of them looks the same.
void PrepareProgramLook(QApplication& app);
// The start's claim on the program folder (ClaimProgramFolder), its questions and messages drawn in
// the program's look, which it prepares first.
std::unique_ptr<SingleCopy> ClaimInProgramLook(QApplication& app, const QString& programFolder,
                                               core::Prompter& prompter);

// Starts the program from `programFolder` (preparing the look, if not yet done); nullptr when the
// start-up failed (it has shown why). The installed printers are counted right after the main
// window's first paint.
std::unique_ptr<RunningProgram> StartProgram(QApplication& app, const QString& programFolder);
