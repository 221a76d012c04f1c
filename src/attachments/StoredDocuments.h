#pragma once
// The documents of a storage folder, filled from the stored copy of the working manifest. Each linked
// document is copied into its material's sub-folder under its standard name; an entry's own copy whose
// standard name changed (the entry renumbered or renamed) is moved to its new name; an entry whose
// document cannot be stored keeps its own earlier copy, or is left out; and the copies of entries that
// were deleted or unlinked go. The manifest's links become the stored names ("Local:\\name") and each
// material's count the number of documents it holds.
//
// Which copy is an entry's own is recorded (StoreRecord), never guessed from names: a copy is used
// for an entry, moved with it or kept for it only by that record. The store is planned first, the
// records of the plan written to the working manifest before anything moves, and the records of what
// really happened written after.
//
// Only the folder itself and its own sub-folders are written: a sub-folder that is a link to a folder
// elsewhere is left alone, and no file an entry links to is overwritten or deleted. A document moved
// aside waits under a temporary name that carries its own name (StoreRepair puts it back when a store
// is stopped part way).
#include "attachments/StoreJournal.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

struct AppState;

namespace attachments {

class XmlDocument;
class XmlNode;
struct StoreReport;

class StoredDocuments {
public:
    StoredDocuments(const AppState& state, int kind, const QString& folder);
    ~StoredDocuments();
    StoredDocuments(const StoredDocuments&) = delete;
    StoredDocuments& operator=(const StoredDocuments&) = delete;

    // Reads the entries of `manifest` (the working manifest as loaded for the store) and decides what
    // becomes of each one's document. Nothing is written.
    void plan(XmlDocument& manifest);
    // Sets in the working manifest the records the store leaves when every step succeeds: a stored link
    // into the folder follows its document to its new name, any other entry records the copy it will
    // have. True when the working manifest changed.
    bool recordPlan(XmlDocument& working) const;
    // Carries the plan out. The planned manifest gets the links and counts of the stored manifest, and
    // no records; `report` the documents stored, left out and kept.
    void fill(StoreReport& report);
    // The journal of the store (StoreJournal), written before it moves or copies anything when the
    // folder has a stored manifest, so that a store the program does not live to end can be undone.
    // Without it (it cannot be written) the store goes on as before.
    void beginJournal();
    // After the documents are placed, before `finalBytes` are written as the stored manifest: the
    // journal names them and what goes once they are in place. A journal that cannot say so goes.
    void prepareCommit(const QByteArray& finalBytes);
    // The store ended: its journal goes.
    void endJournal();
    // Once the stored manifest that no longer claims them is written: the copies of entries deleted or
    // unlinked, earlier copies replaced under another name, a file whose name differs from a stored
    // document's only in letter case, and the sub-folders of materials left without documents.
    void removeUnclaimed();
    // When the new stored manifest could not be written: the same, but only what the stored manifest
    // on disk (the previous one, as the moves left it) does not claim either, so that no document that
    // is gone stays behind unclaimed for good; and the new copies it does not claim.
    void removeUnclaimedOnDisk();
    // The records and links of what the store left, set in the working manifest. A stored link to a
    // document of another folder follows it into this one, or, when it could not be stored, becomes the
    // path of the document it names. True when the working manifest changed.
    bool recordOutcome(XmlDocument& working) const;
    // Some entry's stored link named a document of another storage folder.
    bool linkedElsewhere() const { return m_linkedElsewhere; }

private:
    struct Entry;
    struct Material;

    void readOldClaims();
    void readEntries(XmlDocument& manifest);
    void decide(Material& m);
    // Puts aside the earlier copies that blocked copies (entries that trade titles) wait for, when
    // their entries' new names become free that way.
    void stageBlockedCopies(Material& m);
    void stage(Material& m, Entry& e);
    void place(Material& m, Entry& e, StoreReport& report);
    // Places the documents waiting aside whose new names are free; with `last`, every one left.
    void placeWaiting(StoreReport& report, bool last);
    // The entry's planned name is no other entry's document, and no name a waiting document came from.
    bool isFree(const Material& m, const Entry& e) const;
    // The plan moves a document the previous stored manifest claims, or gives its name to a copy.
    bool changesOldClaims() const;
    // Writes the previous stored manifest again with its claims following the documents moved so far
    // (and none for a name a copy is given, or `taking`, the name a document is about to take);
    // when that cannot be written, it goes.
    void writeInterimManifest(const QString& taking = QString());
    // Another entry's document has that name after the store, or it is `taking`.
    bool isTakenByOther(const Material& m, const Entry& self, const QString& name, const QString& taking) const;
    // Before a document gets `name`: a stored manifest on disk that claims it for another entry is
    // written again first, so that a store killed at any point leaves no claim of another's document.
    void beforePlacing(const Material& m, const Entry& e, const QString& name);
    // After an entry's document left its name: the claim follows it.
    void afterMoving(const Material& m, const Entry& e);
    void copy(Material& m, Entry& e, StoreReport& report);
    // The entry's staged copy goes back to its own name, or to its standard name, when that is free and
    // no other entry's; its name then, "" when it stays where it waits.
    QString putBack(Material& m, Entry& e);
    // The report of the entry: stored anew from its source, kept, or left out.
    void settle(const Material& m, const Entry& e, bool fresh, StoreReport& report);
    using Claims = QVector<QPair<QString, QString>>;  // material, stored name
    // The removals of removeUnclaimed, of all but the files `keep` claims by their exact names.
    void removeUnclaimed(const Claims& keep);
    // The files those removals take, by path, each once.
    QStringList unclaimedFiles(const Claims& keep) const;
    void leftoversOf(const Material& m, const Claims& keep, QStringList& out) const;
    void oldClaimsGone(const Claims& keep, QStringList& out) const;
    void removeEmptySubFolders();
    // A file of the sub-folder that no write or removal may touch for `self`: another entry's own copy
    // still in place, or a file an entry links to.
    bool isProtected(const Material& m, const QString& path, const Entry* self) const;
    // Some entry's document after the store (under that exact name), its own copy left in place (an
    // unlinked entry's goes), or a file an entry links to.
    bool isKeptFile(const Material& m, const QString& path) const;
    // A document of the store has that name, in any letter case.
    bool isOutcome(const Material& m, const QString& name) const;
    bool isPlannedForOther(const Material& m, const QString& name, const Entry* self) const;
    void applyRecords(XmlDocument& working, bool outcome, bool* changed) const;
    // The link and the record of an entry in the working manifest, as planned or after the store.
    QPair<QString, QString> linkAndRecord(const Material& m, const Entry& e, bool outcome) const;

    const AppState& m_state;
    int m_kind;
    QString m_folder;
    bool m_linkFolderIsThis = false;
    bool m_linkedElsewhere = false;
    std::unique_ptr<XmlDocument> m_old;  // the previous stored manifest
    QByteArray m_oldBytes;               // its file as the store found it
    bool m_journal = false;              // the store's journal is on disk
    StoreJournal m_journalStart;         // what it said when the store began
    QHash<const XmlNode*, QString> m_oldLinks;  // its entries' links as the store found them
    QVector<QPair<QString, QString>> m_oldClaims;  // material, stored name
    QVector<QPair<QString, QString>> m_written;    // the claims of the stored manifest on disk now
    QSet<QString> m_sources;                        // canonical paths of the files entries link to
    std::vector<Material> m_materials;
    XmlDocument* m_manifest = nullptr;
    QVector<QPair<const Material*, QString>> m_superseded;  // earlier copies replaced by new ones
};

}  // namespace attachments
