#pragma once
// The coordinate page of a form with an area grid: the grid editor in the grid's place, its two
// buttons (读入数据, 区块计算) and the grid's right-click edit menu.
struct AppState;
class FormWindow;
namespace core {
class Prompter;
}

// Does nothing for a form without an area grid.
void AttachCoordinatePage(FormWindow& window, AppState& state, core::Prompter& prompter);
