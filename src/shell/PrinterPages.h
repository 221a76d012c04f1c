#pragma once
// The two page calls on the current printer's document. The printing subsystem implements the
// interface on its print job; callers pass it in.
class PrinterPages {
public:
    virtual ~PrinterPages() = default;
    // Ends the current page and begins a new one. False when the printer reports an error.
    virtual bool newPage() = 0;
    // Ends the document and hands it to the spooler. False when the printer reports an error.
    virtual bool endDoc() = 0;
};

// The shared routines; they pass the printer's failure on to the caller.
inline bool PrinterNewPage(PrinterPages& printer)
{
    return printer.newPage();
}
inline bool PrinterEndDoc(PrinterPages& printer)
{
    return printer.endDoc();
}
