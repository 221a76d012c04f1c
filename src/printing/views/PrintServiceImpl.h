#pragma once
// The printing commands of the main window: the page choice over the form of CurrentKind (or the
// block-range sheets) and the printer setup. Qt cannot change the system's default printer, so the
// printer chosen in the setup is remembered and used for the rest of the run.
#include "printing/PrintJob.h"
#include "shell/PrintService.h"

#include <functional>

class FormModel;
class QWidget;

class PrintServiceImpl : public PrintService {
public:
    using FormOfKind = std::function<FormModel*(int kind)>;
    PrintServiceImpl(AppState& state, core::Prompter& prompter, FormOfKind formOfKind,
                     std::function<QWidget*()> dialogParent = {});

    void showPageSelection() override;
    void printerSetup() override;

    // A fresh canvas on the chosen printer for each document (the material list prints through it
    // too). Tests put PDF files in its place.
    CanvasFactory canvases() const;
    void setCanvasFactory(CanvasFactory factory) { m_factory = std::move(factory); }
    QString printerName() const { return m_printerName; }

    // The job of the page choice, for the current kind and print mode.
    PrintJob job();

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    FormOfKind m_formOfKind;
    std::function<QWidget*()> m_dialogParent;
    CanvasFactory m_factory;
    QString m_printerName;  // empty: the system's default printer
};
