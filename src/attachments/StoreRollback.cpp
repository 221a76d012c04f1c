// Settling a storage folder by the journal a store left: the store's removals when its stored manifest
// is in place, else the store undone.
#include "attachments/StoreJournal.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/StorageFolder.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace attachments {

namespace {

using FileId = QPair<quint64, quint64>;

FileId idOf(const JournalFile& f)
{
    return {f.device, f.number};
}

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

// A material's sub-folder of the folder itself, never one reached through a link.
bool isOwnSubFolder(const QString& folder, const QString& material)
{
    const QFileInfo sub(folder + QLatin1Char('/') + material);
    return sub.isDir() && !sub.isSymLink()
           && sub.canonicalFilePath() == QFileInfo(folder).canonicalFilePath() + QLatin1Char('/') + material;
}

QStringList materialsOf(const StoreJournal& journal)
{
    QStringList out;
    for (const JournalFile& f : journal.files)
        if (!out.contains(f.material))
            out << f.material;
    for (const JournalCopy& c : journal.copies)
        if (!out.contains(c.material))
            out << c.material;
    return out;
}

// The store's removals, of the very files it meant.
void removeAsPlanned(const QString& folder, const StoreJournal& journal)
{
    for (const JournalFile& f : journal.removals) {
        if (!isOwnSubFolder(folder, f.material))
            continue;
        const QString path = folder + QLatin1Char('/') + f.material + QLatin1Char('/') + f.name;
        const auto now = JournalFileAt(path, f.material);
        if (now && idOf(*now) == idOf(f))
            QFile::remove(path);
    }
}

// The journal speaks of these files: some file it names is still here.
bool describesFolder(const QString& folder, const StoreJournal& journal)
{
    if (journal.files.isEmpty())
        return true;
    QSet<FileId> before;
    for (const JournalFile& f : journal.files)
        before.insert(idOf(f));
    for (const QString& material : materialsOf(journal))
        if (isOwnSubFolder(folder, material))
            for (const JournalFile& f : JournalFilesIn(folder, material))
                if (before.contains(idOf(f)))
                    return true;
    return false;
}

// Undoes the store in one material's sub-folder.
void undoIn(const QString& folder, const QString& material, const StoreJournal& journal)
{
    const QString sub = folder + QLatin1Char('/') + material;
    QHash<FileId, QString> before;  // each file's name when the store began
    for (const JournalFile& f : journal.files)
        if (f.material == material)
            before.insert(idOf(f), f.name);
    QHash<FileId, QStringList> now;  // a file the store kept aside has a second name
    for (const JournalFile& f : JournalFilesIn(folder, material))
        now[idOf(f)] << f.name;
    // The documents the store moved wait aside (under names that carry the names they go back to, in
    // case this too is cut short) while their names are cleared; a second name goes.
    QVector<QPair<QString, QString>> aside;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QStringList names = now.value(it.key());
        if (names.isEmpty())
            continue;
        const bool inPlace = names.removeAll(it.value()) > 0;
        if (!inPlace) {
            const QString from = names.takeFirst();
            const QString waiting =
                core::temporaryPathFor(sub + QLatin1Char('/') + it.value(), core::TemporaryPurpose::Staged);
            if (core::renameFileDurably(sub + QLatin1Char('/') + from, waiting))
                aside.append({waiting, it.value()});
        }
        for (const QString& extra : std::as_const(names))
            if (core::parseTemporaryName(extra).temporary)
                QFile::remove(sub + QLatin1Char('/') + extra);
    }
    // The new copies go, and unfinished writes; a copy that replaced its own entry's earlier copy under
    // that very name stays, the earlier copy being gone.
    for (const JournalFile& f : JournalFilesIn(folder, material)) {
        if (before.contains(idOf(f)))
            continue;
        const QString path = sub + QLatin1Char('/') + f.name;
        const core::TemporaryName temporary = core::parseTemporaryName(f.name);
        if (temporary.temporary) {
            if (temporary.purpose == core::TemporaryPurpose::Write)
                QFile::remove(path);
            continue;
        }
        bool copied = false;
        bool inPlace = false;
        for (const JournalCopy& c : journal.copies)
            if (c.material == material && folded(c.name) == folded(f.name)) {
                copied = true;
                inPlace = inPlace || c.inPlace;
            }
        if (!copied)
            continue;
        bool replaced = false;
        for (auto it = before.cbegin(); inPlace && it != before.cend(); ++it)
            replaced = replaced || (it.value() == f.name && !now.contains(it.key()));
        if (!replaced)
            QFile::remove(path);
    }
    for (const auto& [waiting, name] : std::as_const(aside))
        if (!QFileInfo::exists(sub + QLatin1Char('/') + name) && !QFileInfo(sub + QLatin1Char('/') + name).isSymLink())
            core::renameFileDurably(waiting, sub + QLatin1Char('/') + name);
}

// The stored manifest the store found, without the claims of documents that are gone; false when it
// could not be written.
bool restoreStoredManifest(const QString& folder, const StoreJournal& journal)
{
    XmlDocument doc;
    if (!doc.parse(journal.storedManifest))
        return true;  // nothing to give back
    bool changed = false;
    for (XmlNode* m : MaterialsOf(doc)) {
        const QString material = ChildText(*m, QStringLiteral("fjmc"));
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            if (!IsStoredLink(url))
                continue;
            const QString name = StoredNameOf(url);
            const QFileInfo file(folder + QLatin1Char('/') + material + QLatin1Char('/') + name);
            if (IsSafeNameComponent(material) && IsSafeNameComponent(name) && file.isFile() && !file.isSymLink())
                continue;
            SetChildText(*e, QStringLiteral("fileUrl"), QString());
            changed = true;
        }
    }
    const core::LinksReplacedInside linksReplaced(folder);
    if (!core::writeFileAtomically(folder + QLatin1Char('/') + StoredManifestName,
                                   changed ? doc.toBytes() : journal.storedManifest))
        return false;
    core::writeFileAtomically(folder + QLatin1Char('/') + MaterialListName, StorageFolder::MaterialListBytes(doc));
    return true;
}

}  // namespace

bool SettleStoreJournal(const QString& folder)
{
    const QString path = StoreJournalPath(folder);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return false;
    const std::optional<StoreJournal> journal = ReadStoreJournal(folder);
    bool rewritten = false;
    if (journal && !journal->finalDigest.isEmpty()) {
        QFile stored(folder + QLatin1Char('/') + StoredManifestName);
        const bool storeEnded = !QFileInfo(stored.fileName()).isSymLink() && stored.open(QIODevice::ReadOnly)
                                && QCryptographicHash::hash(stored.readAll(), QCryptographicHash::Sha256)
                                       == journal->finalDigest;
        if (storeEnded) {
            removeAsPlanned(folder, *journal);
            QFile::remove(path);
            return false;
        }
    }
    if (journal && describesFolder(folder, *journal)) {
        for (const QString& material : materialsOf(*journal))
            if (isOwnSubFolder(folder, material))
                undoIn(folder, material, *journal);
        // Kept for the next attempt when the stored manifest cannot be given back.
        if (!restoreStoredManifest(folder, *journal))
            return false;
        rewritten = true;
    }
    QFile::remove(path);
    return rewritten;
}

}  // namespace attachments
