#pragma once
// The round a stored submission takes in the program, for the two file harnesses: the kind told from
// the file (and confirmed), the form of that kind loaded, its area outlined and calculated, the form
// checked, and saved as text and as exchange XML; the saved text file is then loaded and saved once
// more and must come out the same.
#include <QByteArray>
#include <QString>

namespace fuzz {

// `extension` is "txt" or "xml".
void runSubmissionRound(const QByteArray& fileBytes, const QString& extension);

}  // namespace fuzz
