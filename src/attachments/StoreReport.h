#pragma once
// What one store of the storage folder did: the documents it stored, the linked documents it left
// out (and those for which the copy of an earlier store stays), and the files it could not write;
// and the message that tells the user about a store that is not complete.
#include <QString>
#include <QHash>
#include <QStringList>

namespace attachments {

struct StoreReport {
    int stored = 0;          // documents the stored manifest claims, earlier copies kept included
    // Linked documents to choose again (unreadable, or no plain file, found so when looked at or when
    // copied), "material/title" with "：reason" where one is known: not in the folder, or, in `kept`,
    // "material/title（stored name）": not stored anew, the earlier copy stays.
    QStringList notStored;
    QStringList kept;
    // Read, but their copies could not be written ("material/title：reason"): left out, or
    // "material/title（stored name）：reason" when the earlier copy stays.
    QStringList copyFailed;
    QStringList copyFailedKept;
    QStringList unwritten;   // files beside the text file that the store could not write
    // Written into the storage folder during the store and kept in it, by path relative to it.
    QStringList writtenMeanwhile;
    // Stored documents the user changed since the last store, kept out of the storage folder, by path
    // relative to it, which is their path in `keptFolder`: the folder beside it they were moved into.
    QStringList editedKept;
    // Stored documents the store would have replaced or removed but cannot show to be copies it wrote
    // and unchanged since (no stamps of the folder are believed: none kept, another user's, a folder
    // put back from a backup, copied for another project, or stored by an earlier version), kept out of
    // the storage folder as the edits are, by path relative to it (their path in `keptFolder`).
    QStringList unprovenKept;
    QString keptFolder;
    // Each path of editedKept and unprovenKept, as the bytes of its path relative to the folder.
    QHash<QString, QByteArray> keptBytes;
    // Links of other users in the storage folder that the store kept there, "path(owner)".
    QStringList othersLinks;
    QString textFile;        // the submission text file, by its name in the storage folder
    bool textWritten = false;

    // Every linked document stored and every file beside the text file written.
    bool complete() const
    {
        return notStored.isEmpty() && kept.isEmpty() && copyFailed.isEmpty() && copyFailedKept.isEmpty()
               && unwritten.isEmpty();
    }
};

// A file named as the user knows it ("material/title", a stored name), with why it could not be
// stored, written or taken in ("name：reason"); the name alone when there is no reason. A reason never
// names the file itself.
QString NamedReason(const QString& name, const QString& reason);

// The message after a store that is not complete: what was stored, what was not and why, and, when
// `formFaults`, that the application itself has faults. It never begins with a success.
QString IncompleteStoreMessage(const StoreReport& report, bool formFaults);
// The message after a store that saved nothing (the storage folder is as it was): `folder`, the files
// that could not be written or taken in, and those that could not be read, each with its reason.
QString NothingSavedMessage(const QString& folder, const QStringList& unwritable, const QStringList& unreadable = {});
// The lines that name what was written into the storage folder during the store ("" for nothing),
// to end the store's message: the first 20 files, and after them "……等共N个文件" counting all.
QString WrittenMeanwhileNote(const StoreReport& report);
// The lines that name the stored documents the user changed and the store kept out of the storage
// folder: the folder they are in, then each of them in the same way ("" for none).
QString EditedKeptNote(const StoreReport& report);
// The lines that name the links of other users the store kept in the storage folder ("" for none).
QString OthersLinksNote(const StoreReport& report);
// The same of the stored documents kept out of the storage folder because the store cannot show them
// to be its own copies (not called edits).
QString UnprovenKeptNote(const StoreReport& report);
// Both notes.
QString KeptNotes(const StoreReport& report);

}  // namespace attachments
