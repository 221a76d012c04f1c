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

// The journal's files of the given materials only: the sub-folders of any other are not the store's.
StoreJournal restrictedTo(const StoreJournal& journal, const QStringList& materials)
{
    StoreJournal out = journal;
    auto foreign = [&](const QString& material) { return !materials.contains(material); };
    out.files.removeIf([&](const JournalFile& f) { return foreign(f.material); });
    out.copies.removeIf([&](const JournalCopy& c) { return foreign(c.material); });
    out.removals.removeIf([&](const JournalFile& f) { return foreign(f.material); });
    return out;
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
        if (!IsOwnMaterialFolder(folder, f.material))
            continue;
        const QString path = folder + QLatin1Char('/') + f.material + QLatin1Char('/') + f.name;
        const auto now = JournalFileAt(path, f.material);
        if (now && idOf(*now) == idOf(f))
            QFile::remove(path);
    }
}

// The journal speaks of the files of this folder: every file it names is here, under some name, by its
// number (a store keeps each one until it ends).
bool describesFolder(const QString& folder, const StoreJournal& journal)
{
    QSet<FileId> here;
    for (const QString& material : materialsOf(journal))
        for (const JournalFile& f : JournalFilesIn(folder, material))
            here.insert(idOf(f));
    for (const JournalFile& f : journal.files)
        if (!here.contains(idOf(f)))
            return false;
    return true;
}

// Undoes the store in one material's sub-folder; false when a file could not be moved or removed.
bool undoIn(const QString& folder, const QString& material, const StoreJournal& journal)
{
    const QString sub = folder + QLatin1Char('/') + material;
    bool done = true;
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
        const bool inPlace = names.removeAll(it.value()) > 0;
        if (!inPlace && !names.isEmpty()) {
            const QString from = names.takeFirst();
            const QString waiting =
                core::temporaryPathFor(sub + QLatin1Char('/') + it.value(), core::TemporaryPurpose::Staged);
            if (core::renameFileDurably(sub + QLatin1Char('/') + from, waiting))
                aside.append({waiting, it.value()});
            else
                done = false;
        }
        for (const QString& extra : std::as_const(names))
            if (core::parseTemporaryName(extra).temporary && !QFile::remove(sub + QLatin1Char('/') + extra))
                done = false;
    }
    // The new copies go, and unfinished writes.
    for (const JournalFile& f : JournalFilesIn(folder, material)) {
        if (before.contains(idOf(f)))
            continue;
        const core::TemporaryName temporary = core::parseTemporaryName(f.name);
        bool copied = temporary.temporary && temporary.purpose == core::TemporaryPurpose::Write;
        for (const JournalCopy& c : journal.copies)
            copied = copied || (c.material == material && folded(c.name) == folded(f.name));
        if (copied && !QFile::remove(sub + QLatin1Char('/') + f.name))
            done = false;
    }
    for (const auto& [waiting, name] : std::as_const(aside)) {
        const QString path = sub + QLatin1Char('/') + name;
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink() || !core::renameFileDurably(waiting, path))
            done = false;
    }
    return done;
}

// The stored manifest the store found, without claims of documents that were not there when it began.
QByteArray restoredManifest(const StoreJournal& journal, XmlDocument& doc)
{
    if (!doc.parse(journal.storedManifest))
        return QByteArray();
    bool changed = false;
    for (XmlNode* m : MaterialsOf(doc)) {
        const QString material = ChildText(*m, QStringLiteral("fjmc"));
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            if (!IsStoredLink(url))
                continue;
            const QString name = StoredNameOf(url);
            bool there = false;
            for (const JournalFile& f : journal.files)
                there = there || (f.material == material && f.name == name);
            if (there)
                continue;
            SetChildText(*e, QStringLiteral("fileUrl"), QString());
            changed = true;
        }
    }
    return changed ? doc.toBytes() : journal.storedManifest;
}

}  // namespace

QString UnsettledFolderMessage(const QString& folder)
{
    return QStringLiteral("存储目录【") + folder + QStringLiteral("】中上次中断的保存无法撤销(磁盘已满或无法写入)");
}

Settled SettleStoreJournal(const QString& folder, const QStringList& materials)
{
    const QString path = StoreJournalPath(folder);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return Settled::Nothing;
    QStringList own;
    for (const QString& material : materials)
        if (IsSafeNameComponent(material) && !own.contains(material))
            own << material;
    const std::optional<StoreJournal> found = ReadStoreJournal(folder);
    const StoreJournal journal = found ? restrictedTo(*found, own) : StoreJournal();
    // Written in this very folder, not in the one a copy of it came from.
    quint64 device = 0;
    quint64 number = 0;
    if (!found || !FolderNumbers(folder, &device, &number) || device != journal.folderDevice
        || number != journal.folderNumber) {
        QFile::remove(path);
        return Settled::Nothing;
    }
    const core::LinksReplacedInside linksReplaced(folder);
    if (!journal.finalDigest.isEmpty()) {
        QFile stored(folder + QLatin1Char('/') + StoredManifestName);
        const bool storeEnded = !QFileInfo(stored.fileName()).isSymLink() && stored.open(QIODevice::ReadOnly)
                                && QCryptographicHash::hash(stored.readAll(), QCryptographicHash::Sha256)
                                       == journal.finalDigest;
        if (storeEnded) {
            removeAsPlanned(folder, journal);
            QFile::remove(path);
            return Settled::Finished;
        }
    }
    if (!describesFolder(folder, journal)) {
        QFile::remove(path);
        return Settled::Nothing;
    }
    // From here on the journal speaks of an undo: a stored manifest the store found that reads as the
    // one it meant to write is no sign, once written back, that the store had ended.
    if (!found->finalDigest.isEmpty()) {
        StoreJournal undoing = *found;
        undoing.finalDigest.clear();
        undoing.removals.clear();
        if (!WriteStoreJournal(folder, undoing))
            return Settled::Failed;
    }
    // The stored manifest first: when it cannot be written, nothing has moved.
    XmlDocument doc;
    const QByteArray manifest = restoredManifest(journal, doc);
    if (!manifest.isEmpty() && !core::writeFileAtomically(folder + QLatin1Char('/') + StoredManifestName, manifest))
        return Settled::Failed;
    bool undone = true;
    for (const QString& material : materialsOf(journal))
        if (IsOwnMaterialFolder(folder, material))
            undone = undoIn(folder, material, journal) && undone;
    if (!undone)
        return Settled::Failed;  // the next attempt finds each file by its number again
    if (!manifest.isEmpty())
        core::writeFileAtomically(folder + QLatin1Char('/') + MaterialListName, StorageFolder::MaterialListBytes(doc));
    QFile::remove(path);
    return Settled::Undone;
}

}  // namespace attachments
