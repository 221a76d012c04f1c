/*
 * Checks the area grid with ScanAreaGrid before calculation and reports the first fault in a
 * message box. A missing end marker on the last region is the one fault the user may have repaired
 * by appending a marker row.
 */
#include "area/AreaValidation.h"

#include "area/AreaGrid.h"
#include "area/AreaGridRules.h"
#include "core/Prompter.h"

namespace {

void showRowFault(core::Prompter& prompter, AreaFault fault, int row)
{
    prompter.message(QStringLiteral("第") + QString::number(row) + AreaRowFaultText(fault) + QStringLiteral("..."),
                     QStringLiteral("错误"), core::MsgIcon::Exclamation);
}

}  // namespace

bool ValidateAreaGrid(AreaGrid& grid, core::Prompter& prompter, const std::function<void()>& markKindChanged)
{
    const AreaGridScan scan = ScanAreaGrid(grid);
    switch (scan.fault) {
    case AreaFault::None:
        return true;
    case AreaFault::NoRows:
        prompter.message(QStringLiteral("数据中无有效区域..."), QStringLiteral("错误"), core::MsgIcon::Exclamation);
        return false;
    case AreaFault::NoEndMarker:
        break;
    default:
        showRowFault(prompter, scan.fault, scan.row);
        return false;
    }
    if (!prompter.askYesNo(QStringLiteral("最后一个区域没有结束标记，自动添加?"), QStringLiteral("警告")))
        return false;
    // A "-1" marker is appended when the scan saw a "0" marker, otherwise "0"; the second cell is
    // "0".
    grid.appendDataRow(scan.zeroMarkerSeen ? QStringLiteral("-1") : QStringLiteral("0"), QStringLiteral("0"));
    if (markKindChanged)
        markKindChanged();
    // The corner count is checked only after the append, so a region that is too small is still
    // refused after the user accepted the marker.
    if (scan.cornerCount < 3) {
        showRowFault(prompter, AreaFault::FewCorners, grid.rows() - 2);
        return false;
    }
    return true;
}
