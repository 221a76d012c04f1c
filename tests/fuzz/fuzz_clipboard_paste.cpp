// Pasting clipboard text into the coordinate grid. The first three bytes choose the grid before the
// paste (how many rows it holds) and the current cell and selection; the rest is the clipboard's
// text (UTF-8). The pasted area then gets the outline and the block calculation.
#include "FuzzSupport.h"
#include "ScriptedPrompter.h"

#include "area/AreaGrid.h"
#include "area/AreaGridSession.h"
#include "shell/AppState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    if (size < 3)
        return 0;
    AreaGrid grid;
    QVector<std::array<QString, 2>> rows = {{QStringLiteral("116.3000"), QStringLiteral("40.1000")},
                                            {QStringLiteral("116.3500"), QStringLiteral("40.1000")},
                                            {QStringLiteral("116.3500"), QStringLiteral("40.0500")},
                                            {QStringLiteral("0"), QStringLiteral("0")}};
    rows.resize(data[0] % 5);
    grid.setDataRows(rows);

    testing::ScriptedPrompter prompter;
    AreaGridSession session(grid, prompter);
    const QString clipboard = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    session.clipboardText = [&clipboard] { return clipboard; };
    session.setCurrentCell(data[1] % 8, 1 + data[1] / 8 % 2);
    if (data[2] & 0x80)
        session.setSelectionEnd(data[2] % 8, 1 + data[2] / 8 % 2);
    session.paste();
    fuzz::require(grid.rows() >= 2, "the grid lost its heading or entry row");
    for (int c = 0; c < AreaGrid::Cols; ++c)
        fuzz::require(grid.cell(grid.rows() - 1, c).isEmpty(), "the entry row is not empty after a paste");

    AppState state;
    fuzz::exerciseArea(grid, state, prompter);
    return 0;
}
