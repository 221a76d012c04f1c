#pragma once
// The row rules of the area grid, shared by the validation before the block calculation and the
// full check: every data row filled, corner rows coordinates (plain decimal numbers, see
// CoordinateText.h) and in range (longitude 70 to 140, latitude above 0 up to 55, as DDD.MMSS
// numbers), at least 3 corners before each marker row ("0" or "-1" in the trimmed longitude cell),
// and the last data row a marker row.
#include <QString>

class AreaGrid;

enum class AreaFault {
    None,
    NoRows,       // heading and entry row only
    EmptyCell,    // 行<经纬度坐标>列中必须填写数值
    FewCorners,   // 行以上区域拐点个数小于3
    NotNumber,    // 行<坐标>列必须输入数据值
    LonRange,     // 行<经度坐标>列数据超范围
    LatRange,     // 行<纬度坐标>列数据超范围
    NoEndMarker,  // the last data row is a corner row
};

struct AreaGridScan {
    AreaFault fault = AreaFault::None;
    int row = 0;               // grid row of a row fault
    int cornerCount = 0;       // corners of the region still open after the last row
    bool zeroMarkerSeen = false;  // a region was closed by "0"
};

// Stops at the first fault.
AreaGridScan ScanAreaGrid(const AreaGrid& grid);

// The fault text after "第<row>" (for example "行<纬度坐标>列数据超范围"); "" for None, NoRows and
// NoEndMarker.
QString AreaRowFaultText(AreaFault fault);

bool IsAreaMarkerRow(const AreaGrid& grid, int row);

// The coordinate ranges: longitude 70 to 140, latitude above 0 up to 55 (degrees, or DDD.MMSS).
inline bool LongitudeOutOfRange(double v) { return v < 70 || v > 140; }
inline bool LatitudeOutOfRange(double v) { return v <= 0 || v > 55; }
