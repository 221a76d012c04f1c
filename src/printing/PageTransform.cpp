/*
 * Maps form-page coordinates and lengths to paper twips with the shared print scales. For example,
 * page x 100 at scale 1.2 becomes 120 + 800 = 920 twips.
 */
#include "printing/PageTransform.h"

#include "core/Rounding.h"
#include "shell/AppState.h"

int PageToPrinterX(const AppState& state, int x)
{
    const float paper = float(x) * state.PrintScaleX + float(PaperOffsetX);
    return core::wholeNumber(paper);
}

int PageToPrinterY(const AppState& state, int y)
{
    const float paper = float(y) * state.PrintScaleY + float(PaperOffsetY);
    return core::wholeNumber(paper);
}

int PageWidthOnPaper(const AppState& state, int width) { return core::wholeNumber(float(width) * state.PrintScaleX); }
int PageHeightOnPaper(const AppState& state, int height) { return core::wholeNumber(float(height) * state.PrintScaleY); }

// For example, 1 cm gives 566.93 and rounds to 567 twips.
int CmToTwips(float cm) { return core::wholeNumber(double(cm) * 1440 / 2.54); }
