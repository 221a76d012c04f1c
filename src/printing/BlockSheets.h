#pragma once
// The three blank block-range sheets (区块范围图 一, 二, 三), each drawn on A4 landscape in a user
// scale of 297 by 210 units over the printable area (top left corner at -20, -25), so one unit is
// close to a millimetre. The scale is applied to positions only; fonts keep their point sizes.
// Each routine sets the paper, draws, and leaves new page and end of document to its caller.
#include <QString>

class PrintCanvas;

// True when the sheet was drawn; false with `failure` set when the printer refused A4 or failed.
bool PrintBlockSheet1(PrintCanvas& canvas, QString* failure = nullptr);
bool PrintBlockSheet2(PrintCanvas& canvas, QString* failure = nullptr);
bool PrintBlockSheet3(PrintCanvas& canvas, QString* failure = nullptr);
