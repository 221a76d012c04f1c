#include "app/Startup.h"

#include "shell/Dictionary.h"
#include "shell/HelpPages.h"
#include "submission/FieldTables.h"

QString dictionaryMissingMessage()
{
    return QStringLiteral("缺少系统运行所必须的数据词典...");
}

bool RunStartup(AppState& state, core::Prompter& prompter, const QString& programFolder, int printerCount)
{
    state.programFolder = programFolder;

    // 1. The exchange field tables, before any form can open.
    InitFieldTables(state);
    // 2.
    state.PickerResult = 0;
    // 3. The help pages laid out in the program folder (their index); the main window opens them.
    state.HelpFilePath = help::indexPath(programFolder);
    // 4. The dictionaries; without them the program cannot run.
    if (!OpenDictionary(state)) {
        prompter.message(dictionaryMissingMessage(), QStringLiteral("错误"), core::MsgIcon::Critical,
                         core::MsgButtons::Ok);
        return false;
    }
    // 5.
    state.CurrentKind = KindNone;
    state.PendingPath.clear();
    state.PrintingSketch = false;
    state.PrintScaleX = 1.2f;
    state.PrintScaleY = 1.5f;
    state.ShowPointLabels = true;
    // 6.
    for (int kind = 1; kind <= KindCount; ++kind) {
        state.DocPath[kind].clear();
        state.FormLoaded[kind] = false;
    }
    // 7.
    state.PrinterCount = printerCount > 0 ? printerCount : 0;
    return true;
}
