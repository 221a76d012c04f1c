#pragma once
// The documents of a storage folder, laid into the folder's replacement (core::FolderReplacement)
// from the stored copy of the working manifest. Each linked document is copied into its material's
// sub-folder under its standard name; an entry's own copy whose standard name changed (the entry
// renumbered or renamed) is taken in under its new name; an entry whose document cannot be stored
// keeps its earlier copy, or is left out; the copies of entries that were deleted or unlinked are not
// taken, and a sub-folder they leave empty goes. An entry's own copy that the user changed since the
// store wrote it (StoreRecord, and the stamps kept beside the folder, which outlive the run and the
// opening of the stored submission), and that the store would replace or remove, is kept out of the
// folder (core::FolderReplacement::keepAside). So is every file of the store's it would replace or
// remove and cannot show to be its unchanged copy, by a believed stamp that it holds or the very bytes of
// a document stored now (no stamps of the folder believed, an entry of a material the working manifest
// no longer lists): it is named, but not as an edit. A document kept as it is carries the stamp it had,
// also an earlier copy kept because its new copy failed: the store never stamps a file it did not write.
//
// A file is the store's only at the top of the folder, a plain file named as the kind's text file,
// 材料清单.txt or VLMRN.xck, and in a material's sub-folder (a folder, not a link), a plain file whose
// name is, byte for byte, one the folder's own stored manifest lists there or an entry's record names
// as its copy, and which no entry links to as its source. On a disk that ignores letter case a claim is
// first resolved to the name the sub-folder lists for the file it opens, before anything is taken or
// left out, so that what the store takes is what the removal of the old folder knows: a document kept
// as it is comes into the new folder under its claimed name whatever case the user gave it, and one the
// store replaces or removes is checked against its stamp like any copy of the store's. Everything else in the folder is the user's and is taken
// as it is, under the very bytes of its name. A user's entry under the name of a document or of one
// of the top files, in any letter case, stops the store (a file with the very bytes of the document is
// that document). A storage folder that is a link is read and replaced where it leads.
// The manifest's links become the stored names ("Local:\\name") and each material's count the number
// of documents it holds.
//
// Which copy is an entry's own is recorded (StoreRecord), never guessed from names: a copy is used
// for an entry only by that record. The replacement starts empty, so names that trade places, chains
// of renumbered entries and letter case need no order of moves, and the folder itself is not changed.
#include "folderreplacement/CopyStampFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

struct AppState;
namespace core {
class FolderReplacement;
}

namespace attachments {

class XmlDocument;
class XmlNode;
struct StoreReport;
struct CopyStamp;

class StoredDocuments {
public:
    // `textName`: the submission text file's name, which the store writes anew.
    StoredDocuments(const AppState& state, int kind, const QString& folder, const QString& textName);
    ~StoredDocuments();
    StoredDocuments(const StoredDocuments&) = delete;
    StoredDocuments& operator=(const StoredDocuments&) = delete;

    // The store writes no file of its own at the top of the folder (nothing is linked: the store's files
    // go): what stands under their names and is no file of the store's is the user's, taken as it is.
    void writeNoTopFiles() { m_writesTopFiles = false; }
    // Reads the entries of `manifest` (the working manifest as loaded for the store) and the folder,
    // and decides what becomes of each one's document. Nothing is written.
    void plan(XmlDocument& manifest);
    // Documents of another storage folder (a stored submission opened from there) that cannot be read
    // there, as "material/stored name".
    QStringList unreadableElsewhere() const;

    // The entries of the user's, by path in the folder, that hold the name a document is to be stored
    // under (or a name of the top files), in any letter case: while there is one, nothing is stored.
    QStringList occupied() const;

    enum class Outcome { Done, Failed, MountPoint, Unreadable, Occupied };
    // Lays the documents into the replacement, with every file of the folder that is the user's. The
    // planned manifest gets the links and counts of the stored manifest; `report` the documents stored,
    // left out and kept. Failed (with the reason, naming the file) when a document or a file of the
    // user's that must stay cannot be taken in; Unreadable when such a file cannot be read; Occupied
    // (with the paths, one a line) when entries of the user's hold names the store writes.
    Outcome build(core::FolderReplacement& next, StoreReport& report, QString* error);
    // Takes again what appeared or changed in the folder since `build` (the user's files only).
    Outcome retake(core::FolderReplacement& next, QString* error);
    // The records and links the store leaves when every step succeeds, set in the working manifest: a
    // first write of it, that shows it can be written before anything is. True when it changed.
    bool recordPlan(XmlDocument& working) const;
    // The records and links of what the store left, set in the working manifest. A stored link to a
    // document of another folder follows it into this one, or, when it could not be stored, becomes the
    // path of the document it names. True when the working manifest changed.
    bool recordOutcome(XmlDocument& working) const;
    // The stamps kept beside the folder that hold for it as it is (CopyStampFile.h); empty for none.
    const core::StampGeneration& believedStamps() const { return m_believed; }
    // The stamps of the documents the store leaves, by path relative to the folder: each copy it wrote
    // anew, and each document it kept or moved that had a stamp (carried forward: a file it did not
    // write is never stamped). Set once `build` is done.
    core::StampGeneration stampsAfter() const;
    // Some entry's stored link named a document of another storage folder.
    bool linkedElsewhere() const { return m_linkedElsewhere; }

private:
    struct Entry;
    struct Material;
    struct LinkAndRecord;

    void readOldClaims();
    void readEntries(XmlDocument& manifest);
    void decide(Material& m);
    Outcome place(core::FolderReplacement& next, Material& m, StoreReport& report, QString* error);
    // The files of the folder that are the user's: everything but the store's own files and documents
    // (and what the store replaces).
    Outcome takeUsers(core::FolderReplacement& next, QString* error);
    Outcome takeUsersOf(core::FolderReplacement& next, const QString& material, const Material* m, QString* error);
    // The report of the entry: stored anew from its source, kept, or left out.
    void settle(const Material& m, const Entry& e, bool fresh, StoreReport& report);
    bool applyRecords(XmlDocument& working, bool planned) const;
    // The link and the record of an entry in the working manifest after the store, or as planned.
    LinkAndRecord linkAndRecord(const Material& m, const Entry& e, bool planned) const;
    // The earlier copy of an entry without one of its own by its record: the document this folder's
    // stored manifest claims in the material under the entry's stored name, and that no other entry
    // has or names by its stored link; "" for none.
    QString claimedCopy(const Material& m, const Entry& e) const;
    bool isSource(const QByteArray& path) const;
    // The believed stamp of the store's file claimed as `claim` in the sub-folder of `material` (`m`
    // where the working manifest lists it); none when there is none.
    CopyStamp stampOfClaim(const QString& material, const Material* m, const QString& claim) const;
    // The file `path` of the material's sub-folder holds the very bytes of a document stored now.
    bool isStoredNow(const core::FolderReplacement& next, const Material& m, const QByteArray& path) const;
    // The store's file `listed` (by the name the sub-folder of `material` lists) that the store would
    // replace or remove is shown to be the copy it wrote and unchanged since: by `stamp`, its believed
    // stamp, or by the bytes of a document stored now.
    bool isProvenCopy(const core::FolderReplacement& next, const QString& material, const Material* m,
                      const QByteArray& listed, const CopyStamp& stamp) const;
    // Keeps that file out of the folder (core::FolderReplacement::keepAside: into the folder beside it,
    // under its path here), named in the report by that path as an edit where it had a believed stamp
    // (`stamped`) and else as one the store cannot show to be its own.
    void keepStoresFile(core::FolderReplacement& next, const QString& material, const QByteArray& listed,
                        bool stamped, StoreReport& report);
    // The store's own files in the material's sub-folder, by name as the sub-folder lists them
    // (`listed`), each with the name it is claimed by: the stored manifest's claims there and the
    // entries' own copies by their records.
    using ClaimedFiles = QHash<QByteArray, QString>;
    ClaimedFiles storesNames(const QString& material, const Material* m, const QList<QByteArray>& listed) const;
    // The entry `name` of the sub-folder `sub` is a file of the store's own, by those names.
    bool isStoresFile(const QString& sub, const QByteArray& name, const ClaimedFiles& names) const;
    // The name of a top file: the text file, the material list or the stored manifest, exactly (File)
    // or in any letter case (Name).
    bool isTopFile(const QByteArray& name) const;
    bool isTopName(const QByteArray& name) const;

    const AppState& m_state;
    int m_kind;
    QString m_folder;
    QString m_textName;
    bool m_linkFolderIsThis = false;
    bool m_linkedElsewhere = false;
    bool m_writesTopFiles = true;
    QVector<QPair<QString, QString>> m_oldClaims;  // material, stored name in the previous stored manifest
    QSet<QByteArray> m_sources;                    // real paths of the files entries link to
    std::vector<Material> m_materials;
    XmlDocument* m_manifest = nullptr;
    core::StampGeneration m_believed;  // the stamps kept beside the folder, as believed
    // The store's files whose fate is decided (taken in as documents, kept out of the folder, or shown
    // to be the store's unchanged copies), by path; and the report they are named in.
    QSet<QByteArray> m_settled;
    // Of those, the ones shown to be the store's unchanged copies: shown again once left out, as the
    // user may save over one while the store goes on.
    QSet<QByteArray> m_proven;
    StoreReport* m_report = nullptr;
};

}  // namespace attachments
