/*
 * Prints every visible, non-empty top-level label of one page in two passes, plain labels first
 * and bold ones second, then ends the page. printLabel starts the pass's font at 1.143 times the
 * label's size. FitTextInBox then chooses the size and offsets that fit the label's box on paper,
 * and the lines are drawn there.
 */
#include "printing/ExplainPage.h"

#include "forms/FormModel.h"
#include "printing/PageTransform.h"
#include "printing/PrintCanvas.h"
#include "printing/TextFit.h"

namespace {

void printLabel(PrintCanvas& canvas, const AppState& state, const FormModel& model, int slot, bool boldPass,
                double lineSpacing)
{
    const ControlDesign& c = model.controlDesign(slot);
    const FormDesign& design = model.design();
    const QString ownName = c.fontName.isEmpty() ? design.defaultFontName : c.fontName;
    const double ownSize = c.fontSize > 0 ? c.fontSize : design.defaultFontSize;
    // The plain pass never uses the label's own font. Only labels whose bold flag matches the pass
    // get here, so the bold set below always equals boldPass.
    canvas.setFontName(boldPass ? ownName : QStringLiteral("仿宋_GB2312"));
    canvas.setFontSize(ownSize * 1.143);
    canvas.setBold(c.has(FlagBold));

    const int boxWidth = PageWidthOnPaper(state, c.width);
    const int boxHeight = PageHeightOnPaper(state, c.height);
    const HAlign align = horizontalAlignment(c.align);
    const FittedText fit = FitTextInBox(canvas, boxWidth, boxHeight, model.text(slot), align, VAlign::Centre);
    // The fitted size replaces the starting size before drawing.
    canvas.setFontSize(fit.size);
    const int x0 = PageToPrinterX(state, c.left) + fit.offsetX;
    const int y0 = PageToPrinterY(state, c.top) + fit.offsetY;
    DrawFittedText(canvas, fit, x0, y0, align, lineSpacing);
}

}  // namespace

void PrintExplainPage(PrintCanvas& canvas, const AppState& state, const FormModel& model, int page,
                      double lineSpacing)
{
    for (const bool boldPass : {false, true}) {
        for (int slot = 0; slot < model.controlCount(); ++slot) {
            const ControlDesign& c = model.controlDesign(slot);
            if (c.page != page || !c.container.isEmpty() || c.kind != ControlKind::Label)
                continue;
            if (c.has(FlagBold) != boldPass || !model.visible(slot) || model.text(slot).isEmpty())
                continue;
            printLabel(canvas, state, model, slot, boldPass, lineSpacing);
        }
    }
    PrinterNewPage(canvas);
}
