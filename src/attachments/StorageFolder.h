#pragma once
// Saving a submission with its documents into its storage folder (AnnexFolder): the submission text
// file under its standard name, one sub-folder per material holding the linked documents under their
// standard names, the material list "材料清单.txt", and the stored manifest "VLMRN.xck". The new
// folder is built beside the old one and swapped in whole (core::FolderReplacement): a store that
// fails, or a program killed at any point, leaves the old folder or the new one. A store removes or
// replaces only what it stored (StoredDocuments.h): everything else in the folder is the user's.
#include "attachments/AttachmentHooks.h"
#include "attachments/StoreReport.h"
#include "attachments/StoredDocuments.h"

#include <QString>
#include <QStringList>

struct AppState;
class SubmissionService;
namespace core {
class Prompter;
}

namespace attachments {

class Manifest;
class XmlDocument;

// The outcome of filling the storage folder.
enum class StoreResult {
    Complete,       // text file, material list and stored manifest written (documents: see the report)
    TextFailed,     // material list and stored manifest written, the submission text file not
    Unwritten,      // the material list or the stored manifest could not be written: the folder is as it
                    // was (the message is shown)
    NothingLinked,  // the working manifest links no document: the store's files go from the storage
                    // folder, and the folder with them when nothing of the user's is left in it
    Refused,        // the working manifest cannot be read, a name cannot be a path, the folder cannot
                    // be made, an entry of the user's holds a name the store writes, the folder is a
                    // link to a folder that is no storage folder, or the new folder cannot be built or
                    // swapped in: nothing changed (the message is shown)
};

class StorageFolder {
public:
    StorageFolder(AppState& state, core::Prompter& prompter, SubmissionService& submission, Manifest& manifest,
                  AttachmentHooks hooks);

    // The click of "保 存": check, store, full check, size check, messages, binding.
    void SaveAttachments();
    // Fills the storage folder. `report` gets what was stored, what was not and what could not be
    // written.
    StoreResult CopyAttachmentsToStorage(StoreReport* report = nullptr);

    // The standard submission text name of a kind ("探矿权新立申请登记书.txt", ...; "" outside 1..7).
    static QString GetSubmissionTextName(int kind);
    // The material list of a stored manifest: "上报材料清单：" and one numbered line per stored
    // document, GBK with CR LF, written atomically. False when it could not be written.
    static bool WriteMaterialList(const QString& listPath, const XmlDocument& stored);
    static QByteArray MaterialListBytes(const XmlDocument& stored);
    static bool writeMaterialList(const QString& listPath, const XmlDocument& stored, QString* reason);

    // Sum of the sizes of the working manifest's documents in whole MB, rounded up.
    qint64 totalSizeMB();

    // The text file the last complete store wrote.
    QString storedTextPath() const { return m_textPath; }
    // The last store changed the working manifest's links (documents moved to new names, or taken
    // into this folder from another).
    bool movedDocuments() const { return m_movedDocuments; }

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    SubmissionService& m_submission;
    Manifest& m_manifest;
    AttachmentHooks m_hooks;
    QString m_textPath;
    // The storage folder of the last store as its disk names it (AnnexFolder but on a disk that ignores
    // letter case, where the folder keeps the name it was made with).
    QString m_place;
    bool m_movedDocuments = false;
};

}  // namespace attachments
