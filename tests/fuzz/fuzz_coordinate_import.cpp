// The coordinate file import (读入数据): the bytes as the file, appended to a grid, then the outline
// and the block calculation the form runs on the imported area.
#include "FuzzSupport.h"
#include "ScriptedPrompter.h"

#include "area/AreaGrid.h"
#include "area/CoordinateImport.h"
#include "shell/AppState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    const QString path = fuzz::writeScratchFile(QStringLiteral("import.txt"), fuzz::bytesOf(data, size));
    AreaGrid grid;
    AppState state;
    testing::ScriptedPrompter prompter;
    const bool appended = ImportCoordinateFile(grid, path, prompter, [] {});
    fuzz::require(appended || grid.rows() == 2, "a refused import changed the grid");
    if (appended)
        fuzz::exerciseArea(grid, state, prompter);
    return 0;
}
