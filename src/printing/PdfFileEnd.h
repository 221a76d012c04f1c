#pragma once
// Whether a PDF file was written to its end. Qt's PDF writer does not check its writes, so a disk
// that fills while it writes leaves a cut file that it reports as finished; such a file must not
// replace the one it was meant to.
#include <QString>

// True when the file ends with "%%EOF" after a "startxref" whose offset points at the file's
// cross-reference table ("xref"), as the writer's last bytes do.
bool PdfFileWrittenToItsEnd(const QString& path);
