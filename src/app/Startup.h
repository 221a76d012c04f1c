#pragma once
// The program's start-up sequence, up to the point where the main window is shown.
#include "core/Prompter.h"
#include "shell/AppState.h"

#include <QString>

// The message shown when the dictionary cannot be loaded.
QString dictionaryMissingMessage();

// Prepares the shared state: fills the exchange field tables, sets the help file and the program
// folder, opens the dictionary database and loads the four dictionaries, resets the per-kind state
// and the print settings, and records the number of installed printers.
// When the dictionary fails to load, reports it through `prompter` ("缺少系统运行所必须的数据词典..."
// under "错误", critical icon, OK) and returns false: the program must end without a window.
bool RunStartup(AppState& state, core::Prompter& prompter, const QString& programFolder, int printerCount);
