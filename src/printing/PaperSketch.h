#pragma once
// The area sketch on paper: the outline read from the form's grid and the sketch rectangle from the
// page's print codes, mapped to paper twips, ready for the renderer to draw after the page.
class AreaGrid;
struct AppState;
struct PageDesign;

// Fills AppState::PolyX/PolyY from the grid and sets SketchX1..SketchY2 to the page's rectangle on
// paper. False (no sketch; the rectangle left as it was) when the grid gives no outline or the
// page's tag holds no rectangle.
bool PrepareAreaSketch(AppState& state, const AreaGrid& grid, const PageDesign& page);
