#pragma once
// Putting a storage folder right after a store that was stopped part way (the program killed, the
// power cut), once the store's journal has settled it (SettleStoreJournal, which the caller runs
// first): a document the store had moved aside to a temporary name goes back to the name it came from,
// and the temporary file of a write that did not finish goes, its target still holding its whole
// previous file. Only the folder's own files and the sub-folders of the given materials are looked at,
// never another sub-folder nor a folder elsewhere that a sub-folder links to: a stored submission may be
// opened from a folder of the user's that holds other files. Runs before every store and when a stored
// submission is opened.
#include <QString>

namespace attachments {

// Repairs the folder; the names of documents put back, "material/name".
QStringList RepairInterruptedStore(const QString& folder, const QStringList& materials);

}  // namespace attachments
