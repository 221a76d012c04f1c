#pragma once
// The rules of the exploration area in the full check.
#include <QString>

class AreaGrid;

// "" when the grid's area passes; otherwise its first fault as one entry "【区域坐标】..." without
// line end.
QString CheckAreaGrid(const AreaGrid& grid);
