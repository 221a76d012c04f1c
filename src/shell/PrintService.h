#pragma once
// What the toolbar's printing commands ask of the printing subsystem.
class PrintService {
public:
    virtual ~PrintService() = default;
    // The page selection dialog, modal; AppState::PrintMode (1 form pages, 2 block-range sheets) is set.
    virtual void showPageSelection() = 0;
    // The printer setup dialog (PSET).
    virtual void printerSetup() = 0;
};

