#pragma once
// One print document's device: a printer of the system, or a PDF file. The painter canvas opens
// it at the first drawing and ends or aborts it. The printing views implement it on QPrinter; the
// device's paint resolution is 1440 dots per inch, its origin the printable area's top left corner.
#include "printing/PrintCanvas.h"

#include <QSizeF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

class PaperDevice {
public:
    virtual ~PaperDevice() = default;

    // A4 in the given orientation; false when the printer would not take it.
    virtual bool setA4Paper(PaperOrientation orientation) = 0;
    // Twips in the current orientation: the whole sheet, and the printable part of it.
    virtual QSizeF paperSize() const = 0;
    virtual QSizeF printableSize() const = 0;
    // The paint device (fonts are measured on it before and while the document is open).
    virtual QPagedPaintDevice& paintDevice() = 0;

    // Starts the document on `painter`; false (with errorText) when the printer or file cannot be
    // opened.
    virtual bool begin(QPainter& painter) = 0;
    virtual bool newPage() = 0;
    // Ends the document and hands it on (to the spooler, or into the target file); false when that
    // failed, and then nothing was handed on.
    virtual bool end(QPainter& painter) = 0;
    // Abandons the document: a target file keeps what it held before. False when the system's
    // print path could not withdraw what it had already received, so part of it may still print.
    virtual bool abort(QPainter& painter) = 0;
    virtual QString errorText() const = 0;
    // After an end that succeeded: what the user should still know (a file written but not confirmed
    // on the disk); empty otherwise.
    virtual QString warningText() const { return QString(); }
};
