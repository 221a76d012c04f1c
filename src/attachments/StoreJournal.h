#pragma once
// The journal of a store into a storage folder that holds a stored manifest: written before the
// store moves or copies any document, removed when the store ends. A store the program did not live to
// end (killed, the power cut) leaves it, and the next run settles the folder by it before anything
// reads the folder:
// - when the stored manifest on disk is the one the store wrote last, what that store would then have
//   removed goes;
// - otherwise the store is undone: every document goes back to the name it had when the store began
//   (each is followed by its file's number, which a rename keeps), the new copies the store made go,
//   and the stored manifest the store found is written again, without the claims of documents that
//   are gone (replaced by a document the store moved over them).
// A folder whose documents are other files than the journal names (a copy of the folder made after
// the kill) is not undone by it.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace attachments {

// A file, by its material's sub-folder, its name, and the file system's number for it.
struct JournalFile {
    QString material;
    QString name;
    quint64 device = 0;
    quint64 number = 0;
};

// A name the store copies a document to; `inPlace` when the copy replaces the same entry's earlier
// copy under that name.
struct JournalCopy {
    QString material;
    QString name;
    bool inPlace = false;
};

struct StoreJournal {
    QByteArray storedManifest;    // the stored manifest as the store found it
    QVector<JournalFile> files;   // the files of the materials' sub-folders as the store found them
    QVector<JournalCopy> copies;  // where the store copies documents
    QByteArray finalDigest;       // the SHA-256 of the stored manifest the store writes; "" until known
    QVector<JournalFile> removals;  // what goes once that stored manifest is in place
};

extern const QString StoreJournalName;

// The file of the folder's journal.
QString StoreJournalPath(const QString& folder);
// Written through the one atomic write; false when it is not in place.
bool WriteStoreJournal(const QString& folder, const StoreJournal& journal);
// The journal of the folder; none when there is none or it cannot be read.
std::optional<StoreJournal> ReadStoreJournal(const QString& folder);
// The file at `path` (not following a link), with its number; none when there is no such file.
std::optional<JournalFile> JournalFileAt(const QString& path, const QString& material);
// Every regular file directly inside the material's sub-folder.
QVector<JournalFile> JournalFilesIn(const QString& folder, const QString& material);

// Settles the folder by a journal a store left, then removes the journal (see above). True when it
// wrote the stored manifest again.
bool SettleStoreJournal(const QString& folder);

}  // namespace attachments
