#pragma once
// From a form page to the paper: paper x = page x * PrintScaleX + 800, paper y = page y *
// PrintScaleY + 1200, in twips, computed in single precision and rounded halves to even. The scales
// are the shared AppState::PrintScaleX/Y (1.2 and 1.5 from start-up); a caller that prints with
// other scales sets them and puts them back afterwards.
struct AppState;

constexpr int PaperOffsetX = 800;
constexpr int PaperOffsetY = 1200;

int PageToPrinterX(const AppState& state, int x);
int PageToPrinterY(const AppState& state, int y);
// A page length on paper (scale times length), rounded to a whole twip.
int PageWidthOnPaper(const AppState& state, int width);
int PageHeightOnPaper(const AppState& state, int height);

// Centimetres to whole twips (1440 twips to 2.54 cm), halves to even.
int CmToTwips(float cm);
