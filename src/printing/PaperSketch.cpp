/*
 * Fills the sketch outline from the grid, then maps the page tag's rectangle to paper with the
 * scales in force.
 */
#include "printing/PaperSketch.h"

#include "area/AreaOutline.h"
#include "forms/FormDesign.h"
#include "printing/AreaSketch.h"
#include "printing/PageTransform.h"
#include "shell/AppState.h"

bool PrepareAreaSketch(AppState& state, const AreaGrid& grid, const PageDesign& page)
{
    if (!GridToPolygonArrays(grid, state))
        return false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // When this fails, the polygon arrays have already been refilled from the grid even though
    // false is returned.
    if (!ReadSketchRectangle(page.tag, x1, y1, x2, y2))
        return false;
    state.SketchX1 = PageToPrinterX(state, x1);
    state.SketchY1 = PageToPrinterY(state, y1);
    state.SketchX2 = PageToPrinterX(state, x2);
    state.SketchY2 = PageToPrinterY(state, y2);
    return true;
}
