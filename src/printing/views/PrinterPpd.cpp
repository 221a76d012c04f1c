#include "printing/views/PrinterPpd.h"

#include <QFile>

// The PPD functions are the only way CUPS tells how a queue turns landscape pages; libcups marks
// them as going away one day.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/ppd.h>

LandscapeTurn printerLandscapeTurn(const QString& printerName)
{
    if (printerName.isEmpty())
        return LandscapeTurn::Minus90;
    // A copy of the queue's PPD in a temporary file of our own, from the scheduler the program
    // prints through. An instance of a queue (queue/instance, as the user's lpoptions define them
    // and Qt lists them) prints through its queue, and only the queue has a PPD.
    const QString queue = printerName.section(QLatin1Char('/'), 0, 0);
    const char* copy = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData());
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
