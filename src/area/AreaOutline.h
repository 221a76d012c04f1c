#pragma once
// The area outline: the grid's regions as closed rings of vertices in degrees x 10000 (PolyX,
// PolyY), each ring followed by one separator entry (0 after a "0" region or a last region without
// marker, -1 after a "-1" region), and the extreme coordinates as DDD.MMSS numbers.
#include <QMetaObject>
#include <QVector>

class AreaGrid;
struct AppState;

struct AreaExtremes {
    float MaxLon = 0.0f;
    float MinLon = 999.0f;
    float MaxLat = 0.0f;
    float MinLat = 999.0f;
};

// True when the whole grid was read and at least one ring written. False for an empty grid, an
// empty or non-numeric cell, a coordinate out of range or a region of fewer than 3 points; the arrays
// are then not meaningful (untouched for an empty grid) and the extremes reflect the rows read.
bool GridToPolygonArrays(const AreaGrid& grid, QVector<qint32>& xs, QVector<qint32>& ys, AreaExtremes& extremes);

// The same into the shared outline of the program (PolyX, PolyY, MaxLon, MinLon, MaxLat, MinLat).
bool GridToPolygonArrays(const AreaGrid& grid, AppState& state);

// Recomputes the shared outline and extremes from the grid on every change of the grid (also when
// the grid is not valid yet: the extremes then hold what was read up to the fault). The form calls it
// once for its grid; before a save it calls GridToPolygonArrays itself.
QMetaObject::Connection TrackAreaOutline(AreaGrid& grid, AppState& state);
