/*
 * Runs the main window's print commands over the shared AppState: the page-choice dialog, the
 * printer setup, and the print job that the dialog's print button runs. The dialog is given two
 * callbacks. Print builds a job from the current state and calls PressPrint; setup calls
 * printerSetup. The printer chosen in the setup is kept in m_printerName, and every default canvas
 * factory reads it.
 */
#include "printing/views/PrintServiceImpl.h"

#include "forms/FormCatalog.h"
#include "forms/FormRules.h"
#include "printing/views/FrmPrintSelect.h"
#include "printing/views/PrinterCanvases.h"
#include "shell/AppState.h"

#include <QPrintDialog>
#include <QPrinter>

PrintServiceImpl::PrintServiceImpl(AppState& state, core::Prompter& prompter, FormOfKind formOfKind,
                                   std::function<QWidget*()> dialogParent)
    : m_state(state), m_prompter(prompter), m_formOfKind(std::move(formOfKind)),
      m_dialogParent(std::move(dialogParent))
{
}

CanvasFactory PrintServiceImpl::canvases() const
{
    // A factory set through setCanvasFactory replaces the printer canvases.
    if (m_factory)
        return m_factory;
    // The name is read each time a canvas is made, so a printer chosen later also reaches
    // factories already returned.
    return PrinterCanvases([this] { return m_printerName; });
}

PrintJob PrintServiceImpl::job()
{
    PrintJob job{m_state, m_prompter, canvases()};
    // Only PrintMode 1 prints forms; any other mode leaves the job without form and rules, for the
    // sheets.
    if (m_state.PrintMode == 1) {
        job.form = m_formOfKind ? m_formOfKind(m_state.CurrentKind) : nullptr;
        job.rules = FormRulesOfKind(m_state.CurrentKind);
    }
    return job;
}

void PrintServiceImpl::showPageSelection()
{
    const PageChoice::Mode mode = m_state.PrintMode == 1 ? PageChoice::Mode::Forms : PageChoice::Mode::Sheets;
    const FormRules* rules = mode == PageChoice::Mode::Forms ? FormRulesOfKind(m_state.CurrentKind) : nullptr;
    QWidget* parent = m_dialogParent ? m_dialogParent() : nullptr;
    FrmPrintSelect dialog(
        PageChoice(mode, rules ? &rules->printPlan : nullptr),
        [this](const PageChoice& choice) {
            // The job is built when print is pressed, from the kind current at that moment.
            PrintJob j = job();
            PressPrint(j, choice);
        },
        [this] { printerSetup(); }, parent);
    dialog.exec();
}

void PrintServiceImpl::printerSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_printerName.isEmpty())
        printer.setPrinterName(m_printerName);
    QPrintDialog dialog(&printer, m_dialogParent ? m_dialogParent() : nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // A cancelled dialog keeps the previous choice, which may still be empty.
    if (dialog.exec() == QDialog::Accepted)
        m_printerName = printer.printerName();
}
