#pragma once
// The corner-coordinate table: every row of an application's area grid on A4 portrait pages, three
// column groups of 40 rows each, with the title, the project name, the frame, the headings, the
// page footer and (on the first page) the coordinate-system note. Laid out in centimetres.
#include <QString>
#include <QStringList>

class AreaGrid;
class PrintCanvas;

struct CoordinateTableTexts {
    QString title;           // "勘 查 登 记 拐 点 坐 标 表", ...
    QString projectName;
    QString coordinateNote;  // "(1980西安坐标系)", "(1954北京坐标系)" or empty
};

// One text per data row of the grid: a corner "001,001,116°30′00″,40°10′00″" (row, point within its
// region, longitude and latitude), or a region end ",主区域1" / ",挖空区域1".
QStringList CoordinateTableRows(const AreaGrid& grid);

// Prints the table, every page ended by a new page. The caller sets the paper before and ends the
// document after.
void PrintCoordinateTable(PrintCanvas& canvas, const AreaGrid& grid, const CoordinateTableTexts& texts);
