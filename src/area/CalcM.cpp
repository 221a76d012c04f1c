#include "area/CalcM.h"

#include "area/AreaValidation.h"
#include "area/CalaBlock.h"
#include "core/Prompter.h"

namespace {

// Nothing was counted for the grid as it stands: whatever counts the page shows belong to an earlier
// area (or to no checked area), so they go, and LastBlockCounts with them.
void dropCounts(AppState& state, const BlockCountWriter& writeCounts)
{
    state.LastBlockCounts = BlockCounts{};
    if (writeCounts)
        writeCounts(std::nullopt);
}

}  // namespace

std::optional<BlockCounts> CalcM(AreaGrid& grid, AppState& state, core::Prompter& prompter,
                                 const std::function<void()>& markKindChanged, const BlockCountWriter& writeCounts)
{
    if (!ValidateAreaGrid(grid, prompter, markKindChanged)) {
        dropCounts(state, writeCounts);
        return std::nullopt;
    }
    const BlockResult result = CalculateBlocksChecked(BuildRegionText(grid));
    if (result.refused()) {
        dropCounts(state, writeCounts);
        prompter.message(BlockRefusalMessage(result.status), QStringLiteral("错误"), core::MsgIcon::Exclamation);
        return std::nullopt;
    }
    state.LastBlockCounts = result.counts;
    if (writeCounts)
        writeCounts(result.counts);
    prompter.message(QStringLiteral("完成区块计算。计算结果见申请表第一页..."), QStringLiteral("提示"),
                     core::MsgIcon::Information);
    return result.counts;
}
