#pragma once
// The form-page renderer: redraws one page of a form on paper from the form's design and live
// model. The controls lying on the page itself (not inside a frame) are printed by their kind and
// print codes: first the texts of labels, text boxes, combo boxes and option buttons, then the line
// and rectangle controls, then, when asked, the area sketch. Positions go through the page-to-paper
// transform with the scales in force (AppState::PrintScaleX/Y). The page ends with a new page; the
// document stays open for the caller.
class FormModel;
class PrintCanvas;
struct AppState;

// `page` indexes FormDesign::pages of the model's design. With `withSketch` the area sketch is
// drawn after the controls into the rectangle PrepareAreaSketch set. The callers have made sure a
// printer is installed (AppState::PrinterCount) before they print. The model is not changed.
void PrintFormPage(PrintCanvas& canvas, AppState& state, const FormModel& model, int page, bool withSketch);
