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
//   were not there when it began.
// A folder whose documents are other files than the journal names (a copy of the folder made after
// the kill, or a journal that came with a folder from elsewhere) is not undone by it.
#include <QByteArray>
#include <QString>
#include <QStringList>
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

// A name the store copies a document to.
struct JournalCopy {
    QString material;
    QString name;
};

struct StoreJournal {
    quint64 folderDevice = 0;     // the storage folder's own numbers: a journal speaks of no other
    quint64 folderNumber = 0;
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
// The numbers of the folder itself (following a link to it); false when it is not there.
bool FolderNumbers(const QString& folder, quint64* device, quint64* number);
// The material's sub-folder is a folder of the folder itself, never one reached through a link.
bool IsOwnMaterialFolder(const QString& folder, const QString& material);
// Every regular file directly inside the material's sub-folder; none when it is not its own.
QVector<JournalFile> JournalFilesIn(const QString& folder, const QString& material);

enum class Settled {
    Nothing,   // no journal, or one that does not speak of this folder's files (dropped)
    Finished,  // the store's stored manifest was in place: its removals are done
    Undone,    // the store is undone and the stored manifest it found written again
    Failed,    // it could not be undone (a full disk): the journal stays, and nothing may read the
               // folder as stored until it is
};

// Settles the folder by a journal a store left, then removes the journal (see above). Only the
// sub-folders of `materials` are touched; a journal is followed only in the very folder it was written
// in and when every file it names in them is still there, by its number, so that a journal that came
// with a folder from elsewhere, or a copy of the folder, does nothing.
// Undoing writes the stored manifest first: when that fails no document has moved.
Settled SettleStoreJournal(const QString& folder, const QStringList& materials);
// The message of a folder that could not be settled, without its ending.
QString UnsettledFolderMessage(const QString& folder);

}  // namespace attachments
