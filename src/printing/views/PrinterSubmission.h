#pragma once
// Whether CUPS took a document: Qt's CUPS print engine hands the document to the scheduler as the
// painter ends and drops the scheduler's answer, so a scheduler gone by then loses the document
// unseen. The CUPS library keeps the answer to its last request in the thread that made it.
#include <QString>

// Asks the scheduler about the printer's queue, so the answer the library keeps is a fresh one
// before the document is handed over (in the thread that ends the painter).
void askBeforeSubmission(const QString& printerName);

// Why the scheduler did not take the document handed over since askBeforeSubmission (its last
// request in this thread); empty when it did.
QString submissionRefusal();
