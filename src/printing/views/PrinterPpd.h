#pragma once
// What a printer of the system says in its PPD, asked of CUPS.
#include "printing/LandscapeMargins.h"

#include <QString>

// Which way the printer turns a landscape page onto its paper (*LandscapeOrientation). Minus90, as
// CUPS itself assumes, when the PPD names none or the printer has no PPD to hand out.
LandscapeTurn printerLandscapeTurn(const QString& printerName);
