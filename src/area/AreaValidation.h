#pragma once
// The check of the grid before the block calculation: the first fault is shown in a message box;
// when only the last region's end marker is missing, the user is offered to have it appended.
#include <functional>

class AreaGrid;
namespace core { class Prompter; }

// True when the grid may be calculated. markKindChanged runs when a marker row was appended.
bool ValidateAreaGrid(AreaGrid& grid, core::Prompter& prompter, const std::function<void()>& markKindChanged);
