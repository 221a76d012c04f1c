#include "printing/PageTransform.h"

#include "core/Rounding.h"
#include "shell/AppState.h"

namespace {
int whole(double v) { return int(core::roundHalfEvenToInt(v)); }
}  // namespace

int PageToPrinterX(const AppState& state, int x)
{
    const float paper = float(x) * state.PrintScaleX + float(PaperOffsetX);
    return whole(paper);
}

int PageToPrinterY(const AppState& state, int y)
{
    const float paper = float(y) * state.PrintScaleY + float(PaperOffsetY);
    return whole(paper);
}

int PageWidthOnPaper(const AppState& state, int width) { return whole(float(width) * state.PrintScaleX); }
int PageHeightOnPaper(const AppState& state, int height) { return whole(float(height) * state.PrintScaleY); }

int CmToTwips(float cm) { return whole(double(cm) * 1440 / 2.54); }
