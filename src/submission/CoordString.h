#pragma once
// The exchange coordinate string: the area grid as one comma-separated string
// ("R,P,x,y,...,marker-x,marker-y,0,"), and its reading back into the grid text that the forms
// rebuild their grid from ("L" CR LF, then one "x,y," line per point or end marker).
#include <QString>

class AreaGrid;

// The coordinate string of the grid's data rows (the entry row excluded).
QString GridToCoordString(const AreaGrid& grid);

// The grid text of a coordinate string; "" when the string cannot be read.
QString CoordStringToGridText(const QString& coordString);
