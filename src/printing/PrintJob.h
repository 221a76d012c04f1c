#pragma once
// The print job behind the page choice's 打 印: in forms mode the flagged pages of the current form,
// in the order of its print plan, as one A4 portrait document; in sheet mode each flagged block-range
// sheet as a landscape document of its own. A job that fails prints nothing of the failed document
// and says so; only a job that printed everything says "输出完毕!".
#include "printing/PageChoice.h"
#include "printing/PrintCanvas.h"

class FormModel;
struct AppState;
struct FormRules;
namespace core {
class Prompter;
}

struct PrintJob {
    AppState& state;
    core::Prompter& prompter;
    CanvasFactory newCanvas;
    // The form of CurrentKind and its rules, for forms mode (either may be null: nothing to print).
    const FormModel* form = nullptr;
    const FormRules* rules = nullptr;
};

// Runs the job for the flags of the page choice (AppState::PrintMode chooses forms or sheets).
void PrintSelectedPages(PrintJob& job, const PrintPageFlags& flags);

// The page choice's 打 印: the flags, "至少选择一个打印页..." when none is set, else the job.
void PressPrint(PrintJob& job, const PageChoice& choice);

// A4 paper in the given orientation on the canvas; nothing without a printer (PrinterCount 0).
// False when the printer would not take it.
bool SetPrinterPaper(const AppState& state, PrintCanvas& canvas, PaperOrientation orientation);

// The paper check before printing forms: the sheet must be at least 209 by 296 mm (whole twips) in
// portrait. The message to show when it is not:
bool PaperFitsA4Portrait(const PrintCanvas& canvas);
QString WrongPaperMessage();  // "打印机页面设置不正确(应设置为A4[纵向]大小)..."

// The message of a failed document, from abortDoc's answer: nothing printed, or pages that the
// printer had already received and could not withdraw may still come out.
QString FailedPrintMessage(const QString& why, bool withdrawn);
