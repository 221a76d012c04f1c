#pragma once
// The 区块计算 button: validates the grid, counts its blocks, keeps them in LastBlockCounts and
// reports "完成区块计算。计算结果见申请表第一页...". The form writes the returned counts into its first
// page (基本区块数, 四分之一区块数, 小区块数: Basic, Quarter, Small) through writeCounts, which runs
// before the closing message. When nothing is counted - a fault in the grid, the missing end marker
// declined, or an area beyond the calculation's limits (refused with a message) - writeCounts gets
// nullopt (the form empties the counts) and LastBlockCounts becomes (0, 0, 0), so no count of an
// earlier area stays beside the area now in the grid.
#include "shell/AppState.h"

#include <functional>
#include <optional>

class AreaGrid;
namespace core { class Prompter; }

using BlockCountWriter = std::function<void(const std::optional<BlockCounts>&)>;

// nullopt when the validation failed or the area lies beyond what the calculation handles (a
// message was shown either way); nothing was counted then.
std::optional<BlockCounts> CalcM(AreaGrid& grid, AppState& state, core::Prompter& prompter,
                                 const std::function<void()>& markKindChanged, const BlockCountWriter& writeCounts = {});
