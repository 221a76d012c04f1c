#pragma once
// The coordinate file import (读入数据): a GBK text file of coordinate pairs, appended to the grid at
// its entry row. Lines end at CR LF or a lone CR. A line is "x,y", "n,x,y", "0" or "-1" (end
// markers); blank lines are skipped; with three or more commas y is the whole rest.
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class AreaGrid;
namespace core { class Prompter; }

// 2 projected metres, 1 geographic DDD.MMSS, 0 out of range (all bounds excluded).
quint8 CoordinateKind(double x, double y);

struct CoordinateFileContent {
    bool accepted = false;                  // every line read (or only the last one refused) and >= 2 pairs
    QVector<QPair<double, double>> pairs;   // with the closing (0, 0) added when the file lacks it
};

// Reads the lines of an import file.
CoordinateFileContent ReadCoordinateText(const QString& text);

// Appends the pairs at the entry row, formatted as the import writes them. Returns the first new row.
int AppendCoordinatePairs(AreaGrid& grid, const QVector<QPair<double, double>>& pairs);

// The import of one file: reads and decodes it, refuses a faulty file with "文件格式不符合系统要求...",
// warns "文件中数据超出范围..." once per point of kind 0, appends the rows and runs markKindChanged.
// A file that cannot be read ends quietly. True when rows were appended.
bool ImportCoordinateFile(AreaGrid& grid, const QString& path, core::Prompter& prompter,
                          const std::function<void()>& markKindChanged);

// The button: asks for the file through the prompter, then ImportCoordinateFile. False when cancelled.
bool ReadC(AreaGrid& grid, core::Prompter& prompter, const std::function<void()>& markKindChanged);
