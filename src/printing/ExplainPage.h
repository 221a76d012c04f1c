#pragma once
// The explanation page (填表说明): its labels printed in two passes, the plain explanations first in
// 仿宋_GB2312 and the bold terms over their gaps second in their own font, each fitted into its box,
// the lines of a wrapped label spaced by the form's line-spacing factor. Ends the page.
class FormModel;
class PrintCanvas;
struct AppState;

void PrintExplainPage(PrintCanvas& canvas, const AppState& state, const FormModel& model, int page,
                      double lineSpacing);
