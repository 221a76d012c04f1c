#include "printing/views/PrinterPpd.h"

#include <QFile>

// The PPD functions are the only way CUPS tells how a queue turns landscape pages; libcups marks
// them as going away one day.
#define _PPD_DEPRECATED
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/ppd.h>

LandscapeTurn printerLandscapeTurn(const QString& printerName)
{
    if (printerName.isEmpty())
        return LandscapeTurn::Minus90;
    // A copy of the queue's PPD in a temporary file of our own, from the scheduler the program
    // prints through.
    const char* copy = cupsGetPPD2(CUPS_HTTP_DEFAULT, printerName.toUtf8().constData());
    if (!copy)
        return LandscapeTurn::Minus90;
    const QString file = QString::fromLocal8Bit(copy);
    ppd_file_t* ppd = ppdOpenFile(copy);
    // ppdOpenFile reads a missing *LandscapeOrientation as Minus90 (-90).
    const LandscapeTurn turn = ppd && ppd->landscape > 0 ? LandscapeTurn::Plus90 : LandscapeTurn::Minus90;
    if (ppd)
        ppdClose(ppd);
    QFile::remove(file);
    return turn;
}

#pragma GCC diagnostic pop
