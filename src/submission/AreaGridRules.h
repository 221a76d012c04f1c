#pragma once
// The rules of the exploration area in the full check, and the end-marker row of the coordinate
// string and the quick input check.
#include <QString>

class AreaGrid;

// "" when the grid's area passes; otherwise its first fault as one entry "【区域坐标】..." without
// line end.
QString CheckAreaGrid(const AreaGrid& grid);

// An end-marker row as the coordinate string and the quick input check read it: column 1 exactly "0"
// or "-1" and column 2 exactly "0", no blanks trimmed.
bool IsExactMarkerRow(const AreaGrid& grid, int row);
