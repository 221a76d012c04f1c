#include "attachments/StoredDocuments.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/EntryNames.h"
#include "attachments/Manifest.h"
#include "attachments/StoreReport.h"
#include "attachments/StoredManifest.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"
#include "shell/FolderUtilities.h"
#include "shell/PathUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace attachments {

namespace {

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// A key for a stored document: material and file name, compared as a Windows file system would.
QString claimKey(const QString& material, const QString& name)
{
    return (material + QLatin1Char('/') + name).toCaseFolded();
}

// Every file of the folder named `baseName` with some extension ("name.*"), links included.
QStringList copiesOf(const QString& folder, const QString& baseName)
{
    QStringList out;
    const QDir dir(folder);
    if (!dir.exists())
        return out;
    const QString prefix = (baseName + QLatin1Char('.')).toCaseFolded();
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (fi.fileName().toCaseFolded().startsWith(prefix))
            out << fi.filePath();
    return out;
}

// A material's sub-folder is written into and cleaned only when it is a folder of the storage folder
// itself (or not there yet), never through a link to a folder elsewhere.
bool isOwnSubFolder(const QString& folder, const QString& sub)
{
    const QFileInfo info(sub);
    if (info.isSymLink())
        return false;
    if (!info.exists())
        return true;
    return info.isDir() && info.canonicalFilePath() == canonical(folder) + QLatin1Char('/') + info.fileName();
}

bool holdsAnyOf(const QString& folder, const QSet<QString>& files)
{
    const QString base = canonical(folder);
    if (base.isEmpty())
        return false;
    for (const QString& f : files)
        if (f.startsWith(base + QLatin1Char('/')))
            return true;
    return false;
}

// The stored name of a document for an entry: its standard name and the document's extension.
QString storedNameFor(const QString& fileName, const QString& source)
{
    return StoredDocumentName(fileName, GetFileExt(source));
}

// A stored name made from the standard name: the name itself, or the name, "." and one extension.
bool isStoredNameOf(const QString& name, const QString& fileName)
{
    if (name.compare(fileName, Qt::CaseInsensitive) == 0)
        return true;
    return name.startsWith(fileName + QLatin1Char('.'), Qt::CaseInsensitive)
           && !name.mid(fileName.size() + 1).contains(QLatin1Char('.'));
}

// Renames a document within its folder, replacing what stands at `to` (a link there is replaced,
// not written through).
bool renameReplacing(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(QFile(from).filesystemFileName(), QFile(to).filesystemFileName(), error);
    return !error;
}

QString temporaryNameIn(const QString& folder)
{
    QString path;
    do
        path = folder + QStringLiteral("/.velmora-") + QUuid::createUuid().toString(QUuid::Id128)
               + QStringLiteral(".tmp");
    while (QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    return path;
}

}  // namespace

struct StoredDocuments::Entry {
    XmlNode* node = nullptr;
    QString key;  // fjid of the material
    QString material;
    QString number;
    QString title;
    QString fileName;
    QString url;
    QString source;         // the file the link names; "" when it names none
    bool readable = false;  // the source can be opened
    bool inFolder = false;  // a stored link to a document in the material's own sub-folder of this folder
    QString staged;         // where that document waits while the folder's documents change names
    bool stays = false;     // it could not be moved: it stays under its name
    QString sourceKey;      // material and linked file, for a link to a file on the user's disk; else ""
    QString recorded;       // the copy the last store of this run made for that file, by its stored name
    QString recordedStaged; // where that copy waits while the folder's documents change names
    bool hasRecord = false; // the last store of this run stored the linked file

    QString sub(const QString& folder) const { return folder + QLatin1Char('/') + material; }
    QString label() const { return material + QLatin1Char('/') + title; }
};

StoredDocuments::StoredDocuments(const AppState& state, int kind, const QString& folder,
                                 StoredSources& storedSources)
    : m_state(state), m_kind(kind), m_folder(folder), m_storedSources(storedSources),
      m_sourcesKey(QString::number(kind) + QLatin1Char('\n') + canonical(folder))
{
}

bool StoredDocuments::wasClaimed(const QString& material, const QString& name) const
{
    for (const auto& [m, n] : m_oldClaims)
        if (claimKey(m, n) == claimKey(material, name))
            return true;
    return false;
}

bool StoredDocuments::isClaimed(const QString& material, const QString& name) const
{
    return m_claims.contains(claimKey(material, name));
}

void StoredDocuments::readOldClaims()
{
    XmlDocument old;
    if (!old.load(m_folder + QLatin1Char('/') + StoredManifestName) || FindUnsafeName(old, false, nullptr))
        return;
    for (XmlNode* m : MaterialsOf(old)) {
        const QString material = ChildText(*m, QStringLiteral("fjmc"));
        m_oldMaterials.insert(material);
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            if (IsStoredLink(url))
                m_oldClaims.append({material, StoredNameOf(url)});
        }
    }
}

QVector<StoredDocuments::Entry> StoredDocuments::entriesOf(XmlNode& m)
{
    QVector<Entry> out;
    const QString material = ChildText(m, QStringLiteral("fjmc"));
    const QString sub = m_folder + QLatin1Char('/') + material;
    const bool ownSub = isOwnSubFolder(m_folder, sub) && QFileInfo(sub).isDir();
    for (XmlNode* node : EntriesOf(m)) {
        Entry e;
        e.node = node;
        e.key = m.attribute(QStringLiteral("fjid"));
        e.material = material;
        e.number = ChildText(*node, QStringLiteral("fileXh"));
        e.title = ChildText(*node, QStringLiteral("fileTitle"));
        e.fileName = ChildText(*node, QStringLiteral("fileName"));
        e.url = ChildText(*node, QStringLiteral("fileUrl"));
        e.source = ResolveLink(m_state, m_kind, e.url, material);
        e.readable = FileExists(e.source);
        e.inFolder = IsStoredLink(e.url) && ownSub && !e.source.isEmpty()
                     && canonical(QFileInfo(e.source).absolutePath()) == canonical(sub);
        if (!e.url.isEmpty() && !IsStoredLink(e.url))
            e.sourceKey = material.toCaseFolded() + QLatin1Char('\n')
                          + QFileInfo(e.source.isEmpty() ? e.url : e.source).absoluteFilePath();
        out.append(e);
    }
    return out;
}

void StoredDocuments::stageMoves(QVector<Entry>& entries)
{
    for (Entry& e : entries) {
        if (!e.readable || !e.inFolder)
            continue;
        const QString name = storedNameFor(e.fileName, e.source);
        if (!IsSafeNameComponent(name) || !FitsFileNameLimit(name))
            continue;  // it is not stored anew
        const QString target = e.sub(m_folder) + QLatin1Char('/') + name;
        if (QFileInfo::exists(target) && canonical(target) == canonical(e.source))
            continue;  // in its place already
        const QString temporary = temporaryNameIn(e.sub(m_folder));
        if (QFile::rename(e.source, temporary))
            e.staged = temporary;
        else
            e.stays = true;
    }
}

void StoredDocuments::protectSources(const QVector<QVector<Entry>>& materials)
{
    for (const QVector<Entry>& entries : materials)
        for (const Entry& e : entries) {
            if (!e.staged.isEmpty())
                m_sources.insert(canonical(e.staged));
            else if (e.readable || (e.inFolder && QFileInfo(e.source).isFile()))
                m_sources.insert(canonical(e.source));
        }
}

void StoredDocuments::stageRecordedCopies(QVector<Entry>& entries)
{
    if (!m_storedSources.contains(m_sourcesKey))
        return;
    const QMultiHash<QString, QString> recorded = m_storedSources.value(m_sourcesKey);
    for (Entry& e : entries) {
        const QString sub = e.sub(m_folder);
        if (e.sourceKey.isEmpty() || !isOwnSubFolder(m_folder, sub))
            continue;
        // Still in the folder as the previous stored manifest claims it, and no entry's own document.
        const QStringList names = recorded.values(e.sourceKey);
        e.hasRecord = !names.isEmpty();
        for (const QString& name : names) {
            const QString path = sub + QLatin1Char('/') + name;
            if (wasClaimed(e.material, name) && QFileInfo(path).isFile() && IsFileInsideFolder(path, m_folder)
                && !m_sources.contains(canonical(path))) {
                e.recorded = name;
                break;
            }
        }
        if (e.recorded.isEmpty() || isStoredNameOf(e.recorded, e.fileName))
            continue;
        const QString path = sub + QLatin1Char('/') + e.recorded;
        const QString temporary = temporaryNameIn(sub);
        if (QFile::rename(path, temporary)) {
            m_sources.insert(canonical(temporary));
            e.recordedStaged = temporary;
        }
    }
}

void StoredDocuments::readRecord(const QVector<QVector<Entry>>& materials)
{
    if (!m_storedSources.contains(m_sourcesKey))
        return;
    QSet<QString> linked;
    for (const QVector<Entry>& entries : materials)
        for (const Entry& e : entries)
            linked.insert(e.sourceKey);
    const QMultiHash<QString, QString> recorded = m_storedSources.value(m_sourcesKey);
    for (auto it = recorded.constBegin(); it != recorded.constEnd(); ++it) {
        const QString material = it.key().section(QLatin1Char('\n'), 0, 0);
        if (linked.contains(it.key()))
            m_recordedCopies.insert(claimKey(material, it.value()));
        else
            ++m_unlinkedCopies[material];
    }
}

void StoredDocuments::recordSources(const QVector<QVector<Entry>>& materials)
{
    QMultiHash<QString, QString> names;
    for (const QVector<Entry>& entries : materials)
        for (const Entry& e : entries) {
            const QString url = ChildText(*e.node, QStringLiteral("fileUrl"));
            if (!e.sourceKey.isEmpty() && IsStoredLink(url))
                names.insert(e.sourceKey, StoredNameOf(url));
        }
    m_storedSources.insert(m_sourcesKey, names);
}

QString StoredDocuments::placeRecordedCopy(Entry& e)
{
    const QString sub = e.sub(m_folder);
    QString path = e.recordedStaged;
    for (const QString& name : {storedNameFor(e.fileName, e.recorded), e.recorded}) {
        const QString to = sub + QLatin1Char('/') + name;
        if (IsSafeNameComponent(name) && FitsFileNameLimit(name) && !isClaimed(e.material, name)
            && !(QFileInfo::exists(to) && m_sources.contains(canonical(to))) && renameReplacing(path, to)) {
            path = to;
            break;
        }
    }
    m_sources.remove(canonical(e.recordedStaged));
    m_sources.insert(canonical(path));
    e.recordedStaged.clear();
    return QFileInfo(path).fileName();
}

void StoredDocuments::claim(Entry& e, const QString& name)
{
    m_claims.insert(claimKey(e.material, name));
    SetChildText(*e.node, QStringLiteral("fileUrl"), StoredLinkPrefix + name);
}

QString StoredDocuments::earlierCopy(const Entry& e) const
{
    const QString sub = e.sub(m_folder);
    if (!isOwnSubFolder(m_folder, sub))
        return QString();
    const QString ext = GetFileExt(e.source.isEmpty() ? e.url : e.source);
    // Of two copies whose files no entry links now, which one an entry linked anew had is unknown.
    if (m_unlinkedCopies.value(e.material.toCaseFolded()) > 1)
        return QString();
    QString found;
    for (const auto& [material, name] : m_oldClaims) {
        if (material.compare(e.material, Qt::CaseInsensitive) != 0 || !isStoredNameOf(name, e.fileName)
            || isClaimed(e.material, name) || m_recordedCopies.contains(claimKey(material, name)))
            continue;
        const QString path = sub + QLatin1Char('/') + name;
        if (!IsFileInsideFolder(path, m_folder) || m_sources.contains(canonical(path)))
            continue;
        if (GetFileExt(name).compare(ext, Qt::CaseInsensitive) == 0)
            return name;  // the copy of the same kind of document
        if (found.isEmpty())
            found = name;
    }
    return found;
}

bool StoredDocuments::keepEarlier(Entry& e, StoreReport& report)
{
    QString name;
    if (!e.staged.isEmpty()) {
        // Back to its own name when that is still free; else it stays where it waited.
        const bool back = !QFileInfo::exists(e.source) && !QFileInfo(e.source).isSymLink()
                          && QFile::rename(e.staged, e.source);
        const QString path = back ? e.source : e.staged;
        m_sources.remove(canonical(e.staged));
        e.staged.clear();
        m_sources.insert(canonical(path));
        name = QFileInfo(path).fileName();
    } else if (e.inFolder) {
        // A stored document of this folder is its own earlier copy.
        if (QFileInfo(e.source).isFile())
            name = QFileInfo(e.source).fileName();
    } else if (!e.recordedStaged.isEmpty()) {
        name = placeRecordedCopy(e);
    } else if (e.hasRecord) {
        // Only the copy the last store made for the same linked file is the entry's own.
        name = e.recorded;
    } else {
        name = earlierCopy(e);
    }
    if (name.isEmpty() || isClaimed(e.material, name)) {
        SetChildText(*e.node, QStringLiteral("fileUrl"), QString());
        report.notStored << e.label();
        return false;
    }
    claim(e, name);
    report.kept << e.label() + QStringLiteral("（") + name + QStringLiteral("）");
    return true;
}

bool StoredDocuments::store(Entry& e, StoreReport& report)
{
    if (e.url.isEmpty()) {
        removeCopies(e.material, e.fileName, QString());  // the copy of a link that was cleared
        return false;
    }
    if (!e.readable || e.stays)
        return keepEarlier(e, report);
    const QString sub = e.sub(m_folder);
    const QString name = storedNameFor(e.fileName, e.source);
    const QString target = sub + QLatin1Char('/') + name;
    if (!IsSafeNameComponent(name) || !FitsFileNameLimit(name) || isClaimed(e.material, name)
        || !isOwnSubFolder(m_folder, sub))
        return keepEarlier(e, report);
    // A document already in its place (a stored submission stored into its own folder) is kept; a link
    // there is replaced by a copy.
    const bool isLink = QFileInfo(target).isSymLink();
    const bool inPlace = !isLink && e.staged.isEmpty() && QFileInfo::exists(target)
                         && canonical(target) == canonical(e.source);
    if (!inPlace) {
        // Never over a file another entry links to.
        if (!isLink && QFileInfo::exists(target) && m_sources.contains(canonical(target)))
            return keepEarlier(e, report);
        MakeDirs(sub);
        // A failed copy leaves no half file and keeps an older copy.
        const bool done = QFileInfo(sub).isDir()
                          && (e.staged.isEmpty() ? core::copyFileAtomically(e.source, target)
                                                 : renameReplacing(e.staged, target));
        if (!done)
            return keepEarlier(e, report);
        if (!e.staged.isEmpty()) {
            m_sources.remove(canonical(e.staged));
            m_moved.append({e.key, e.number, e.url, StoredLinkPrefix + name});
            e.staged.clear();
        }
    }
    claim(e, name);
    if (!e.recordedStaged.isEmpty()) {  // the recorded copy is superseded
        m_sources.remove(canonical(e.recordedStaged));
        QFile::remove(e.recordedStaged);
        e.recordedStaged.clear();
    }
    if (!inPlace)
        removeCopies(e.material, e.fileName, name);  // older copies with another extension, after success
    return true;
}

void StoredDocuments::removeCopies(const QString& material, const QString& baseName, const QString& keep)
{
    const QString sub = m_folder + QLatin1Char('/') + material;
    if (!isOwnSubFolder(m_folder, sub))
        return;
    for (const QString& f : copiesOf(sub, baseName)) {
        const QString name = QFileInfo(f).fileName();
        if (name.compare(keep, Qt::CaseInsensitive) == 0 || isClaimed(material, name)
            || m_sources.contains(canonical(f)))
            continue;
        QFile::remove(f);
    }
}

void StoredDocuments::removeUnclaimed(const QSet<QString>& materialsWithDocuments)
{
    // Copies the previous stored manifest named and this one does not claim.
    for (const auto& [material, name] : std::as_const(m_oldClaims)) {
        const QString path = m_folder + QLatin1Char('/') + material + QLatin1Char('/') + name;
        if (!isClaimed(material, name) && IsFileInsideFolder(path, m_folder) && !m_sources.contains(canonical(path)))
            QFile::remove(path);
    }
    // Sub-folders of materials without stored documents.
    for (const QString& material : std::as_const(m_oldMaterials)) {
        const QString sub = m_folder + QLatin1Char('/') + material;
        const QFileInfo info(sub);
        if (materialsWithDocuments.contains(material.toCaseFolded()) || !info.isDir() || info.isSymLink()
            || holdsAnyOf(sub, m_sources))
            continue;
        DeleteFolderTree(sub);
    }
}

void StoredDocuments::fill(XmlDocument& manifest, StoreReport& report)
{
    readOldClaims();
    const QVector<XmlNode*> materialNodes = MaterialsOf(manifest);
    QVector<QVector<Entry>> materials;
    for (XmlNode* m : materialNodes)
        materials.append(entriesOf(*m));
    for (QVector<Entry>& entries : materials)
        stageMoves(entries);
    protectSources(materials);
    readRecord(materials);
    for (QVector<Entry>& entries : materials)
        stageRecordedCopies(entries);

    QSet<QString> materialsWithDocuments;
    for (qsizetype i = 0; i < materials.size(); ++i) {
        int count = 0;
        for (Entry& e : materials[i])
            if (store(e, report))
                ++count;
        SetChildText(*materialNodes[i], QStringLiteral("dzjs"), QString::number(count));
        const QString material = ChildText(*materialNodes[i], QStringLiteral("fjmc"));
        if (count > 0)
            materialsWithDocuments.insert(material.toCaseFolded());
        m_oldMaterials.insert(material);
        report.stored += count;
    }
    removeUnclaimed(materialsWithDocuments);
    recordSources(materials);
}

}  // namespace attachments
