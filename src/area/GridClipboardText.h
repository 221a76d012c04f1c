#pragma once
// The text the grid exchanges with the clipboard.
//
// Copy writes one line per selected data row: the selected cells left to right joined by ",", an
// empty cell as one blank, every line ended by CR LF.
//
// Paste reads lines separated by LF (one CR before it dropped). An optional first line holding
// "STACOL=" is a header and is checked, then skipped. The first data line's comma count fixes the
// layout of every line: 1 x,y; 2 ending in "," x,y,; 2 with "=" numbered and marked; 2 n,x,y;
// 3 n,x,y,; 4 numbered and marked with trailing commas. In the marked layouts a line beginning with
// "*" or holding "=标高" is an excluded-region end marker (-1, 0). The first line without a comma
// ends the data.
#include <QString>
#include <QVector>

#include <array>

class AreaGrid;

QString BuildGridClipboardText(const AreaGrid& grid, int firstRow, int lastRow, int firstCol, int lastCol);

enum class PasteStatus {
    Ok,
    Empty,       // "没有定义可粘贴的数据..."
    NoLineFeed,  // nothing happens
    BadHeader,   // "剪切板中数据不符合要求..."
    BadLayout,   // five or more commas in the first data line: also "剪切板中数据不符合要求..."
};

struct PastePlan {
    PasteStatus status = PasteStatus::Ok;
    QVector<std::array<QString, 2>> rows;  // (longitude, latitude) as they will be stored
};

PastePlan ParseGridClipboardText(const QString& clipboardText);
