#pragma once
// Where the documents of a print job go: a fresh canvas on QPrinter for every document.
#include "printing/PrintCanvas.h"

#include <QString>

// Canvases on a printer of the system; `printerName` is asked for each document (empty: the
// system's default printer).
CanvasFactory PrinterCanvases(std::function<QString()> printerName);
// Canvases writing PDF files: document n (from 1) goes to `pattern` with "%1" replaced by n (a
// pattern without "%1" names the one file every document goes to).
CanvasFactory PdfCanvases(const QString& pattern);
