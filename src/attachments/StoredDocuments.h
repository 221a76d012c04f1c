#pragma once
// The documents of a storage folder, filled from the stored copy of the working manifest. Each linked
// document is copied into its material's sub-folder under its standard name; a document of the
// folder itself whose standard name changed (an entry renumbered or renamed since the folder was
// opened) is moved to its new name; an entry whose document cannot be stored keeps the copy an
// earlier store left; and what no entry claims any more goes. The manifest's links become the stored
// names ("Local:\\name") and each material's count the number of documents it holds.
//
// A document linked from the user's disk is told from another only by the file it links to, across
// deletions and renames; what each such file was stored as is remembered for the program's run.
//
// Only the folder itself and its own sub-folders are written: a sub-folder that is a link to a folder
// elsewhere is left alone, and no file an entry links to is overwritten or deleted.
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

struct AppState;

namespace attachments {

class XmlDocument;
class XmlNode;
struct StoreReport;

// For each kind and storage folder stored into during this run, the stored names the last store gave
// the files linked from the user's disk, by material and file.
using StoredSources = QHash<QString, QMultiHash<QString, QString>>;

// A stored link of the working manifest whose document the store moved: entry `number` of material
// `key` linked `from` and now links `to`.
struct MovedDocument {
    QString key;
    QString number;
    QString from;
    QString to;
};

class StoredDocuments {
public:
    StoredDocuments(const AppState& state, int kind, const QString& folder, StoredSources& storedSources);

    // Fills the folder from `manifest`, rewriting its links and counts. `report` gets the documents
    // stored, left out and kept.
    void fill(XmlDocument& manifest, StoreReport& report);
    // The documents of the folder that now have another name.
    const QVector<MovedDocument>& moved() const { return m_moved; }

private:
    struct Entry;

    void readOldClaims();
    QVector<Entry> entriesOf(XmlNode& material);
    // Documents of the folder that change names first go to a temporary name, so that no move
    // overwrites a document that has not moved yet.
    void stageMoves(QVector<Entry>& entries);
    void protectSources(const QVector<QVector<Entry>>& materials);
    // The copy the last store of this run made for an entry linked from the user's disk, when its
    // standard name changed since, waits at a temporary name too.
    void stageRecordedCopies(QVector<Entry>& entries);
    void readRecord(const QVector<QVector<Entry>>& materials);
    void recordSources(const QVector<QVector<Entry>>& materials);
    // Stores one entry; true when the material holds a document for it afterwards.
    bool store(Entry& e, StoreReport& report);
    // The entry cannot be stored anew: it keeps the copy an earlier store left, or is left out.
    bool keepEarlier(Entry& e, StoreReport& report);
    // The copy an earlier store made for the entry under its standard name, as the folder's previous
    // stored manifest claims it, and not one the last store of this run made for a file another entry
    // links to; "" when there is none or it cannot be told.
    QString earlierCopy(const Entry& e) const;
    void claim(Entry& e, const QString& name);
    // Puts a staged recorded copy under the entry's standard name when that is free; its stored name.
    QString placeRecordedCopy(Entry& e);
    bool wasClaimed(const QString& material, const QString& name) const;
    // Removes the files "baseName.*" of a material's sub-folder but `keep`, what is claimed and what
    // an entry links to.
    void removeCopies(const QString& material, const QString& baseName, const QString& keep);
    void removeUnclaimed(const QSet<QString>& materialsWithDocuments);
    bool isClaimed(const QString& material, const QString& name) const;

    const AppState& m_state;
    int m_kind;
    QString m_folder;
    QVector<QPair<QString, QString>> m_oldClaims;  // material, stored name
    QSet<QString> m_oldMaterials;
    QSet<QString> m_sources;  // canonical paths of the files entries link to
    QSet<QString> m_claims;
    QVector<MovedDocument> m_moved;
    StoredSources& m_storedSources;
    QString m_sourcesKey;  // kind and folder
    QSet<QString> m_recordedCopies;  // copies the last store of this run made for files linked now
    QHash<QString, int> m_unlinkedCopies;  // by material: copies it made for files no entry links now
};

}  // namespace attachments
