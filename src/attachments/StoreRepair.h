#pragma once
// Putting a storage folder right after a store that was stopped part way (the program killed, the
// power cut): a document the store had moved aside to a temporary name goes back to the name it came
// from, and the temporary file of a write that did not finish goes, its target still holding its whole
// previous file. The folder and its material sub-folders are looked at, never a folder elsewhere that a
// sub-folder links to. Runs before every store and when a stored submission is opened.
#include <QString>

namespace attachments {

// Repairs the folder; the names of documents put back, "material/name".
QStringList RepairInterruptedStore(const QString& folder);

}  // namespace attachments
