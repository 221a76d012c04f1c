/*
 * Runs a print request from the page choice. PrintSelectedPages picks the mode. Forms mode makes
 * one canvas, sets portrait A4, checks the paper, then prints each plan step whose box is flagged,
 * and stops at the first canvas failure. Sheet mode gives each flagged sheet a canvas of its own
 * and gathers the failures into one closing message. Every path that gives up on a document goes
 * through failForms or abortDoc, so the user learns whether any pages may still come out.
 * AppState::PrintingSketch is raised only for the steps that ask for it.
 */
#include "printing/PrintJob.h"

#include "core/Prompter.h"
#include "core/Rounding.h"
#include "forms/FormModel.h"
#include "forms/FormRules.h"
#include "printing/BlockSheets.h"
#include "printing/CoordinateTable.h"
#include "printing/ExplainPage.h"
#include "printing/FormPageRenderer.h"
#include "printing/PaperSketch.h"
#include "shell/AppState.h"

#include <QStringList>

namespace {

const QString Done = QStringLiteral("输出完毕!");

// What a document that ended well still asks the user to know.
void tellNotice(PrintJob& job, const PrintCanvas& canvas)
{
    // Only shown after the document has ended well. A failed document shows its failure instead.
    if (!canvas.notice().isEmpty())
        job.prompter.message(canvas.notice(), QStringLiteral("警告"), core::MsgIcon::Exclamation);
}

bool noPrinter(PrintJob& job)
{
    if (job.state.PrinterCount > 0)
        return false;
    // Checked before a canvas is made, so without a printer nothing is opened and there is nothing
    // to abort.
    job.prompter.info(QStringLiteral("未安装打印机！"));
    return true;
}

// A document that could not be printed: nothing of it goes to the printer, the sketch flag is
// down again, and the user is told why.
void failForms(PrintJob& job, PrintCanvas* canvas, const QString& why)
{
    // With no canvas nothing was sent, so the message says that no page printed.
    const bool withdrawn = canvas ? canvas->abortDoc() : true;
    // Cleared here as well, because a step can fail while the flag is raised.
    job.state.PrintingSketch = false;
    job.prompter.error(FailedPrintMessage(why, withdrawn));
}

CoordinateTableTexts tableTexts(const FormModel& form, const PrintPlan& plan)
{
    CoordinateTableTexts texts;
    texts.title = plan.tableTitle;
    // The project name is left empty when the form has no control labelled 项目名称.
    const int project = form.slotByLabel(QStringLiteral("项目名称"));
    texts.projectName = project >= 0 ? form.text(project) : QString();
    const ControlRef& xian = plan.xianCoordinateOption;
    const int option = xian.isSet() ? form.slot(xian.array, xian.index) : -1;
    // With no option control, or a slot that is not found, the note stays empty rather than naming
    // either system.
    if (option >= 0)
        texts.coordinateNote = form.checked(option) ? QStringLiteral("(1980西安坐标系)") : QStringLiteral("(1954北京坐标系)");
    return texts;
}

void printStep(PrintJob& job, PrintCanvas& canvas, const PrintStep& step)
{
    const FormModel& form = *job.form;
    const PrintPlan& plan = job.rules->printPlan;
    const int pages = int(form.design().pages.size());
    // A step whose page lies outside the design is skipped without a message.
    const bool onPage = step.page >= 0 && step.page < pages;
    // The flag stays raised for this step only and is lowered again after the switch.
    if (step.hidesScreenSketch)
        job.state.PrintingSketch = true;
    switch (step.what) {
    case PrintStep::What::Page:
        if (onPage)
            PrintFormPage(canvas, job.state, form, step.page, false);
        break;
    case PrintStep::What::PageWithSketch:
        if (onPage) {
            // Without a grid, or when PrepareAreaSketch declines, the page prints without its
            // sketch rather than being skipped.
            const bool sketch =
                form.grid() && PrepareAreaSketch(job.state, *form.grid(), form.design().pages[step.page]);
            PrintFormPage(canvas, job.state, form, step.page, sketch);
        }
        break;
    case PrintStep::What::Explanation:
        if (onPage)
            PrintExplainPage(canvas, job.state, form, step.page, plan.explanationSpacing);
        break;
    case PrintStep::What::CoordinateTable:
        if (form.grid())
            PrintCoordinateTable(canvas, *form.grid(), tableTexts(form, plan));
        break;
    }
    if (step.hidesScreenSketch)
        job.state.PrintingSketch = false;
}

void printForms(PrintJob& job, const PrintPageFlags& flags)
{
    if (noPrinter(job))
        return;
    const std::shared_ptr<PrintCanvas> canvas = job.newCanvas ? job.newCanvas() : nullptr;
    if (!canvas) {
        failForms(job, nullptr, QStringLiteral("无法使用打印机"));
        return;
    }
    // The result is not checked here. PaperFitsA4Portrait decides from the paper size the canvas
    // reports.
    SetPrinterPaper(job.state, *canvas, PaperOrientation::Portrait);
    if (!PaperFitsA4Portrait(*canvas)) {
        job.prompter.message(WrongPaperMessage(), QStringLiteral("错误"), core::MsgIcon::Exclamation);
        return;
    }
    if (job.form && job.rules) {
        for (const PrintStep& step : job.rules->printPlan.steps) {
            // A box index outside the flag range is skipped, the same as an unticked box.
            if (step.box < 0 || step.box >= PageChoiceBoxes || !flags[step.box])
                continue;
            printStep(job, *canvas, step);
            // Checked after every step, so a later step never draws on a document that has already
            // failed.
            if (canvas->failed()) {
                failForms(job, canvas.get(), canvas->failure());
                return;
            }
        }
    }
    // Ending the document can itself fail. In that case it is withdrawn and reported like a step
    // failure.
    if (!PrinterEndDoc(*canvas)) {
        failForms(job, canvas.get(), canvas->failure());
        return;
    }
    tellNotice(job, *canvas);
    job.prompter.info(Done);
}

void printSheets(PrintJob& job, const PrintPageFlags& flags)
{
    if (noPrinter(job))
        return;
    using Sheet = bool (*)(PrintCanvas&, QString*);
    // Parallel to SheetBoxes: sheet i prints only when the flag of SheetBoxes[i] is set.
    const Sheet sheets[] = {PrintBlockSheet1, PrintBlockSheet2, PrintBlockSheet3};
    QStringList notPrinted;
    int printed = 0;
    for (int i = 0; i < 3; ++i) {
        const int box = SheetBoxes[i];
        if (!flags[box])
            continue;
        const std::shared_ptr<PrintCanvas> canvas = job.newCanvas ? job.newCanvas() : nullptr;
        // Kept when no canvas could be made; a sheet function or the end of the document may
        // replace it.
        QString why = QStringLiteral("无法使用打印机");
        bool ok = false;
        if (canvas) {
            ok = sheets[i](*canvas, &why);
            if (ok) {
                ok = PrinterEndDoc(*canvas);
                if (ok)
                    tellNotice(job, *canvas);
                else
                    why = canvas->failure();
            }
            // abortDoc runs for every failed sheet that had a canvas. When it cannot withdraw the
            // pages, the reason warns that some may still print.
            if (!ok && !canvas->abortDoc())
                why += QStringLiteral(",已送出的部分可能仍会打印");
        }
        if (ok)
            ++printed;
        else
            notPrinted.append(QStringLiteral("%1(%2)").arg(PageChoice::caption(box), why));
    }
    if (notPrinted.isEmpty()) {
        job.prompter.info(Done);
        return;
    }
    const QString list = notPrinted.join(QStringLiteral("、"));
    // When at least one sheet printed, the wording tells the user that the rest came out.
    job.prompter.error(printed > 0 ? QStringLiteral("其余图表输出完毕,以下图表没有打印:%1...").arg(list)
                                   : QStringLiteral("打印失败,以下图表没有打印:%1...").arg(list));
}

}  // namespace

bool SetPrinterPaper(const AppState& state, PrintCanvas& canvas, PaperOrientation orientation)
{
    if (state.PrinterCount == 0)
        return false;
    return canvas.setA4Paper(orientation);
}

bool PaperFitsA4Portrait(const PrintCanvas& canvas)
{
    const QSizeF paper = canvas.paperSize();
    const long long width = core::roundHalfEvenToInt(paper.width());
    const long long height = core::roundHalfEvenToInt(paper.height());
    // 1440·209/25.4 ≈ 11848.8 and 1440·296/25.4 ≈ 16781.1 twips. Portrait A4 at 11906 by 16838
    // passes, but landscape fails because its height of 11906 is too short.
    return width >= 1440.0 * 209 / 25.4 && height >= 1440.0 * 296 / 25.4;
}

QString FailedPrintMessage(const QString& why, bool withdrawn)
{
    // The first line of `why` says what failed; a reason the system gave follows the message.
    const qsizetype lineEnd = why.indexOf(QLatin1Char('\n'));
    const QString what = lineEnd < 0 ? why : why.left(lineEnd);
    // The reason keeps its leading newline, so the system's reason appears on a line of its own
    // under the message.
    const QString reason = lineEnd < 0 ? QString() : why.mid(lineEnd);
    if (withdrawn)
        return QStringLiteral("打印失败(%1),没有打印任何页面...").arg(what) + reason;
    return QStringLiteral("打印失败(%1),打印机已收到的部分页面无法撤回,可能仍会打印出来,请作废这些页面...").arg(what)
        + reason;
}

QString WrongPaperMessage() { return QStringLiteral("打印机页面设置不正确(应设置为A4[纵向]大小)..."); }

void PrintSelectedPages(PrintJob& job, const PrintPageFlags& flags)
{
    // Any mode other than 1 prints sheets.
    if (job.state.PrintMode == 1)
        printForms(job, flags);
    else
        printSheets(job, flags);
}

void PressPrint(PrintJob& job, const PageChoice& choice)
{
    if (!choice.anyFlag()) {
        job.prompter.message(QStringLiteral("至少选择一个打印页..."), QStringLiteral("提示"), core::MsgIcon::Exclamation);
        return;
    }
    PrintSelectedPages(job, choice.flags());
}
