#include "attachments/StoredDocuments.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/EntryNames.h"
#include "attachments/Manifest.h"
#include "attachments/StoreRecord.h"
#include "attachments/StoreReport.h"
#include "attachments/StoredManifest.h"
#include "attachments/XmlTree.h"
#include "folderreplacement/CopyStampFile.h"
#include "folderreplacement/EntryPath.h"
#include "folderreplacement/FolderNames.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/SameBytes.h"
#include "core/SystemReason.h"
#include "core/TemporaryName.h"
#include "shell/PathUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace attachments {

namespace {

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

// A name on the disk as the user reads it, case-folded: names that differ only in letter case collide.
QString folded(const QByteArray& name)
{
    return core::nameText(name).toCaseFolded();
}

QByteArray bytesOf(const QString& path)
{
    return QFile::encodeName(path);
}

// Why the source `path`, which cannot be opened as a file, cannot: what stands there (links followed) is
// no plain file (a socket, a folder), in the words the folder replacement gives a FIFO; "" where
// nothing can be told (a missing or unreadable file).
QString unreadableReason(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(bytesOf(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return QString();
    return core::notPlainFileReason();
}

// The entry `name` (its bytes, as the disk gives them) of the folder `folder`.
QByteArray pathIn(const QString& folder, const QByteArray& name)
{
    return bytesOf(folder) + '/' + name;
}

// The path of `path` with every link resolved; "" when it is not there.
QByteArray realPathOf(const QByteArray& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

// Two paths name one folder: the same folder on disk, or, while it is not there yet, the same path.
bool sameFolder(const QString& a, const QString& b)
{
    const QString ca = canonical(a);
    const QString cb = canonical(b);
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// A material's sub-folder holds documents only when it is a folder of the storage folder itself (or
// not there yet), never a link to a folder elsewhere.
bool isOwnSubFolder(const QString& folder, const QString& sub)
{
    const QFileInfo info(sub);
    if (info.isSymLink())
        return false;
    if (!info.exists())
        return true;
    return info.isDir() && info.canonicalFilePath() == canonical(folder) + QLatin1Char('/') + info.fileName();
}

// A regular file, no link, directly inside the sub-folder.
bool isDocumentIn(const QString& path, const QString& sub)
{
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile() && canonical(info.absolutePath()) == canonical(sub);
}

bool isTemporaryName(const QString& name)
{
    return core::parseTemporaryName(name).temporary;
}

// A name a document can be stored under in a sub-folder.
bool isStorableName(const QString& name)
{
    return IsSafeNameComponent(name) && FitsFileNameLimit(name) && !isTemporaryName(name);
}

// A regular file, not a link.
bool isPlainFile(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder, not a link.
bool isRealFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRealFolder(const QString& path)
{
    return isRealFolder(bytesOf(path));
}

// Two plain files hold the same bytes (opened without waiting: a FIFO would wait for a writer, a
// device for whatever it is).
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    const int fa = ::open(a.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const int fb = ::open(b.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat sa {};
    struct stat sb {};
    const bool same = fa >= 0 && fb >= 0 && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode)
                      && S_ISREG(sb.st_mode) && core::sameBytes(fa, fb);
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return same;
}

bool sameBytes(const QString& a, const QString& b)
{
    return sameBytes(bytesOf(a), bytesOf(b));
}

// A file of the user's under a document's name is that document: a plain file with its very bytes.
bool isSameDocument(const QByteArray& path, const QString& document)
{
    return isPlainFile(path) && !document.isEmpty() && sameBytes(path, bytesOf(document));
}

// Every entry of a folder, hidden ones and links included, by name as the disk gives it (never
// decoded: a name need not be text); none when it is no folder.
QList<QByteArray> entriesOf(const QString& folder)
{
    QList<QByteArray> names;
    const int fd = ::open(bytesOf(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return names;
    if (!core::namesIn(fd, &names))
        names.clear();
    ::close(fd);
    std::sort(names.begin(), names.end());
    return names;
}

// The entry of the sub-folder `sub` that the claimed name `claim` opens, by the name the sub-folder
// lists for it (`listed`, sorted; see core::listedName): on a disk that ignores letter case, the name
// the user gave it in another case.
QByteArray listedName(const QString& sub, const QByteArray& claim, const QList<QByteArray>& listed)
{
    if (std::binary_search(listed.cbegin(), listed.cend(), claim))
        return claim;
    const int fd = ::open(bytesOf(sub).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return claim;
    const QByteArray name = core::listedName(fd, claim, listed);
    ::close(fd);
    return name;
}

// Makes the folder `relative` in the replacement; the reason of a failure names it.
bool makeFolderNamed(core::FolderReplacement& next, const QString& relative, QString* error)
{
    QString reason;
    if (next.makeFolder(core::EntryPath::fromText(relative), &reason))
        return true;
    if (error)
        *error = NamedReason(relative, reason);
    return false;
}

StoredDocuments::Outcome outcomeOf(core::FolderOutcome outcome)
{
    switch (outcome) {
    case core::FolderOutcome::Done:
        return StoredDocuments::Outcome::Done;
    case core::FolderOutcome::MountPoint:
        return StoredDocuments::Outcome::MountPoint;
    case core::FolderOutcome::Unreadable:
        return StoredDocuments::Outcome::Unreadable;
    case core::FolderOutcome::Failed:
        break;
    }
    return StoredDocuments::Outcome::Failed;
}

// Takes the entry `from` of the folder into the replacement as `to`; the reason of a failure names
// `from`.
StoredDocuments::Outcome takeNamed(core::FolderReplacement& next, const core::EntryPath& from, const core::EntryPath& to,
                                   QString* error)
{
    QString reason;
    const core::FolderOutcome taken = next.take(from, to, &reason);
    if (taken != core::FolderOutcome::Done && error)
        *error = NamedReason(from.text(), reason);
    return outcomeOf(taken);
}

}  // namespace

struct StoredDocuments::Entry {
    enum class Link { None, Path, Here, Elsewhere };
    enum class Step { None, Keep, Move, Copy, Drop };

    XmlNode* node = nullptr;
    QString number;
    QString title;
    QString fileName;
    QString url;
    Link link = Link::None;
    QString source;            // the file the link names; "" when it names none
    bool readable = false;     // the source can be opened
    QString unreadable;        // why it cannot, where that can be told; "" else
    QString own;               // the entry's own copy in the sub-folder, by its record; "" for none
    bool ownIsSource = false;  // that copy is a file some entry links to
    CopyStamp recorded;        // that copy's size and time when the store wrote it; none when not recorded
    bool ownKept = false;      // that copy is taken in as its document
    CopyStamp stamp;           // the same of its document after the store, for its record
    Step step = Step::None;
    QString final;             // the name the plan gives its document
    QString outcome;           // the name its document has after the store; "" for none
    QString copyFailure;       // why its new copy could not be written; "" when it was, or none was made

    // The plan gives its document a name in the sub-folder (`final`).
    bool placed() const { return step == Step::Keep || step == Step::Move || step == Step::Copy; }
};

struct StoredDocuments::Material {
    XmlNode* node = nullptr;
    QString key;
    QString name;
    QString sub;
    bool ownSub = false;
    QVector<Entry> entries;
    CopyStamps stamps;  // the copies the last store wrote in the sub-folder, by full path

    QString path(const QString& file) const { return sub + QLatin1Char('/') + file; }
    QString relative(const QString& file) const { return name + QLatin1Char('/') + file; }
};

StoredDocuments::StoredDocuments(const AppState& state, int kind, const QString& folder, const QString& textName)
    : m_state(state), m_kind(kind), m_folder(QFileInfo(folder).absoluteFilePath()), m_textName(textName)
{
}

StoredDocuments::~StoredDocuments() = default;

void StoredDocuments::readOldClaims()
{
    XmlDocument old;
    if (!ReadStoredManifest(m_folder, old))
        return;
    for (XmlNode* m : MaterialsOf(old)) {
        const QString material = ChildText(*m, QStringLiteral("fjmc"));
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            if (IsStoredLink(url))
                m_oldClaims.append({material, StoredNameOf(url)});
        }
    }
}

void StoredDocuments::readEntries(XmlDocument& manifest)
{
    m_linkFolderIsThis = sameFolder(StoredLinkFolder(m_state, m_kind), m_folder);
    for (XmlNode* node : MaterialsOf(manifest)) {
        Material m;
        m.node = node;
        m.key = node->attribute(QStringLiteral("fjid"));
        m.name = ChildText(*node, QStringLiteral("fjmc"));
        m.sub = m_folder + QLatin1Char('/') + m.name;
        m.ownSub = isOwnSubFolder(m_folder, m.sub);
        m.stamps = RecordedStamps(*node);
        // The stamps kept beside the folder by the store that left it as it is (which outlive the run and
        // the opening of the stored submission) hold over this run's records, which may be older.
        const QByteArray below = bytesOf(m.name) + '/';
        for (auto it = m_believed.copies.cbegin(); it != m_believed.copies.cend(); ++it)
            if (it.key().startsWith(below) && !it.key().mid(below.size()).contains('/'))
                m.stamps.insert(QFileInfo(m.path(QFile::decodeName(it.key().mid(below.size())))).absoluteFilePath(),
                                CopyStamp{it->size, it->modified});
        QSet<QString> owned;
        for (XmlNode* entryNode : EntriesOf(*node)) {
            Entry e;
            e.node = entryNode;
            e.number = ChildText(*entryNode, QStringLiteral("fileXh"));
            e.title = ChildText(*entryNode, QStringLiteral("fileTitle"));
            e.fileName = ChildText(*entryNode, QStringLiteral("fileName"));
            e.url = ChildText(*entryNode, QStringLiteral("fileUrl"));
            if (e.url.isEmpty())
                e.link = Entry::Link::None;
            else if (!IsStoredLink(e.url))
                e.link = Entry::Link::Path;
            else
                e.link = m_linkFolderIsThis ? Entry::Link::Here : Entry::Link::Elsewhere;
            if (e.link == Entry::Link::Elsewhere)
                m_linkedElsewhere = true;
            e.source = ResolveLink(m_state, m_kind, e.url, m.name);
            e.readable = FileExists(e.source);
            if (!e.readable)
                e.unreadable = unreadableReason(e.source);
            if (m.ownSub) {
                QString own;
                CopyStamp recorded;
                if (e.link == Entry::Link::Here) {
                    const QString name = StoredNameOf(e.url);
                    if (IsSafeNameComponent(name) && !isTemporaryName(name))
                        own = name;
                } else {
                    own = RecordedCopyIn(*entryNode, m.sub);
                    if (!own.isEmpty())
                        recorded = RecordedStamp(*entryNode);
                }
                // A document of the stored submission opened from another folder whose file here,
                // under the same name, holds the very same bytes: that file is this entry's document.
                if (own.isEmpty() && e.link == Entry::Link::Elsewhere && e.readable) {
                    const QString name = StoredNameOf(e.url);
                    if (isStorableName(name) && isDocumentIn(m.path(name), m.sub) && sameBytes(e.source, m.path(name)))
                        own = name;
                }
                // One copy is one entry's: a second claim of it is no record.
                if (!own.isEmpty() && isDocumentIn(m.path(own), m.sub) && !owned.contains(folded(own))) {
                    owned.insert(folded(own));
                    e.own = own;
                    e.recorded = recorded;
                    // (A record of an earlier version has the stamp on the entry alone.)
                    const QString path = QFileInfo(m.path(own)).absoluteFilePath();
                    if (recorded.known() && !m.stamps.contains(path))
                        m.stamps.insert(path, recorded);
                    // (A stored link, or a record without a stamp: the stamp kept beside the folder.)
                    if (!recorded.known())
                        e.recorded = m.stamps.value(path);
                }
            }
            if (e.link == Entry::Link::Path && e.readable)
                m_sources.insert(realPathOf(bytesOf(e.source)));
            m.entries.append(e);
        }
        m_materials.push_back(std::move(m));
    }
    for (Material& m : m_materials)
        for (Entry& e : m.entries)
            e.ownIsSource = !e.own.isEmpty() && isSource(bytesOf(m.path(e.own)));
}

StoredDocuments::ClaimedFiles StoredDocuments::storesNames(const QString& material, const Material* m,
                                                           const QList<QByteArray>& listed) const
{
    const QString sub = m_folder + QLatin1Char('/') + material;
    ClaimedFiles names;
    auto claim = [&](const QString& name) { names.insert(listedName(sub, bytesOf(name), listed), name); };
    if (m)
        for (const Entry& e : m->entries)
            if (!e.own.isEmpty())
                claim(e.own);
    for (const auto& [claimMaterial, name] : std::as_const(m_oldClaims))
        if (claimMaterial == material)
            claim(name);
    return names;
}

bool StoredDocuments::isStoresFile(const QString& sub, const QByteArray& name, const ClaimedFiles& names) const
{
    const QByteArray path = pathIn(sub, name);
    struct stat st {};
    return names.contains(name) && ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && !isSource(path);
}

bool StoredDocuments::isTopFile(const QByteArray& name) const
{
    return name == bytesOf(m_textName) || name == bytesOf(MaterialListName) || name == bytesOf(StoredManifestName);
}

bool StoredDocuments::isTopName(const QByteArray& name) const
{
    const QString f = folded(name);
    return f == folded(m_textName) || f == folded(MaterialListName) || f == folded(StoredManifestName);
}

QStringList StoredDocuments::occupied() const
{
    QStringList out;
    for (const Material& m : m_materials) {
        if (!m.ownSub)
            continue;
        const QList<QByteArray> listed = entriesOf(m.sub);
        const ClaimedFiles names = storesNames(m.name, &m, listed);
        QHash<QString, const Entry*> documents;
        for (const Entry& e : m.entries)
            if (e.placed() && !e.final.isEmpty())
                documents.insert(folded(e.final), &e);
        for (const QByteArray& name : listed) {
            const Entry* e = documents.value(folded(name));
            const QByteArray path = pathIn(m.sub, name);
            // (No document is stored over a file some entry links to: it keeps its name.)
            if (!e || isStoresFile(m.sub, name, names) || isSource(path))
                continue;
            const QString document = e->step == Entry::Step::Copy ? e->source : m.path(e->own);
            if (!isSameDocument(path, document))
                out << m.sub + QLatin1Char('/') + core::nameText(name);
        }
    }
    const QString top = core::folderPlacesFor(m_folder).target;
    for (const QByteArray& name : m_writesTopFiles ? entriesOf(top) : QList<QByteArray>()) {
        const QByteArray path = pathIn(top, name);
        // (A folder under the very name: the file cannot be written there, which the store says.)
        if (!isTopName(name) || (isTopFile(name) && (isPlainFile(path) || isRealFolder(path))))
            continue;
        out << m_folder + QLatin1Char('/') + core::nameText(name);
    }
    return out;
}

bool StoredDocuments::isSource(const QByteArray& path) const
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && !S_ISLNK(st.st_mode) && m_sources.contains(realPathOf(path));
}

void StoredDocuments::decide(Material& m)
{
    // The name each entry wants: its standard name with its document's extension.
    QVector<QString> wanted(m.entries.size());
    for (qsizetype i = 0; i < m.entries.size(); ++i) {
        Entry& e = m.entries[i];
        if (e.link == Entry::Link::None) {
            e.step = e.own.isEmpty() ? Entry::Step::None : Entry::Step::Drop;
            continue;
        }
        QString document;
        if (e.readable)
            document = e.source;
        else if (!e.own.isEmpty())
            document = e.own;
        if (document.isEmpty() || !m.ownSub)
            continue;
        const QString name = StoredDocumentName(e.fileName, GetFileExt(document));
        if (isStorableName(name))
            wanted[i] = name;
    }
    // Own copies that stay where they are keep their names first; then each entry in order takes the
    // name it wants when no other entry has it; an entry that cannot keeps its own copy's name.
    QSet<QString> taken;
    QVector<bool> decided(m.entries.size(), false);
    for (qsizetype i = 0; i < m.entries.size(); ++i) {
        Entry& e = m.entries[i];
        if (e.link == Entry::Link::None || e.own.isEmpty())
            continue;
        const bool copiedAnew = e.readable && e.link != Entry::Link::Here;
        // A copy that is also a file an entry links to stays where it is: a new copy is made beside it.
        if (e.ownIsSource && copiedAnew && !wanted[i].isEmpty() && wanted[i] != e.own)
            continue;
        if (wanted[i] == e.own || wanted[i].isEmpty() || e.ownIsSource) {
            e.final = e.own;
            e.step = e.readable && e.link != Entry::Link::Here && wanted[i] == e.own ? Entry::Step::Copy
                                                                                     : Entry::Step::Keep;
            taken.insert(folded(e.final));
            decided[i] = true;
        }
    }
    for (qsizetype i = 0; i < m.entries.size(); ++i) {
        Entry& e = m.entries[i];
        if (decided[i] || e.link == Entry::Link::None)
            continue;
        const bool copied = e.readable && e.link != Entry::Link::Here;
        // (A stored link with no copy of its own here has nothing to move.)
        if (!wanted[i].isEmpty() && !taken.contains(folded(wanted[i])) && (copied || !e.own.isEmpty())) {
            e.final = wanted[i];
            e.step = copied ? Entry::Step::Copy : Entry::Step::Move;
            taken.insert(folded(e.final));
        } else if (!e.own.isEmpty() && !taken.contains(folded(e.own))) {
            e.final = e.own;
            e.step = Entry::Step::Keep;
            taken.insert(folded(e.final));
        }
    }
}

void StoredDocuments::plan(XmlDocument& manifest)
{
    m_manifest = &manifest;
    m_believed = core::readCopyStamps(m_folder);
    readOldClaims();
    readEntries(manifest);
    for (Material& m : m_materials)
        decide(m);
}

QString StoredDocuments::claimedCopy(const Material& m, const Entry& e) const
{
    // (Only under its stored name: the name it is to get may hold another entry's earlier document.)
    const QString name = IsStoredLink(e.url) ? StoredNameOf(e.url) : QString();
    if (!isStorableName(name) || !m_oldClaims.contains(qMakePair(m.name, name)) || !isDocumentIn(m.path(name), m.sub)
        || isSource(bytesOf(m.path(name))))
        return QString();
    // (Another entry's own copy, or the one another entry's stored link names, is not this entry's.)
    for (const Entry& other : m.entries)
        if (&other != &e
            && ((!other.own.isEmpty() && folded(other.own) == folded(name))
                || (IsStoredLink(other.url) && folded(StoredNameOf(other.url)) == folded(name))))
            return QString();
    return name;
}

QStringList StoredDocuments::unreadableElsewhere() const
{
    QStringList out;
    for (const Material& m : m_materials)
        for (const Entry& e : m.entries)
            if (e.link == Entry::Link::Elsewhere && !e.readable)
                out << m.name + QLatin1Char('/') + StoredNameOf(e.url);
    return out;
}

StoredDocuments::Outcome StoredDocuments::place(core::FolderReplacement& next, Material& m, StoreReport& report,
                                                QString* error)
{
    // Names of the sub-folder that files some entry links to keep: no document is stored over them.
    // Nor is an earlier copy kept under a name an entry of the user's holds.
    QSet<QString> held;
    QSet<QString> users;
    // (Every claim as the sub-folder lists it: what is taken under a name is what the removal of the old
    // folder knows by it.)
    const QList<QByteArray> names = entriesOf(m.sub);
    const ClaimedFiles stores = storesNames(m.name, &m, names);
    auto listedAs = [&](const QString& claimed) { return listedName(m.sub, bytesOf(claimed), names); };
    auto inSub = [&](const QString& claimed) { return core::EntryPath::fromText(m.name).joined(listedAs(claimed)); };
    auto inNew = [&](const QString& name) { return core::EntryPath::fromText(m.relative(name)); };
    for (const QByteArray& name : names) {
        if (isSource(pathIn(m.sub, name)))
            held.insert(folded(name));
        if (!isStoresFile(m.sub, name, stores))
            users.insert(folded(name));
    }
    QSet<QString> outcomes;
    QSet<QByteArray> kept;     // the files of the sub-folder taken in as documents
    QVector<Entry*> fallback;  // entries whose document could not be given its planned name
    auto folderMade = [&]() { return makeFolderNamed(next, m.name, error); };
    // Each entry's document under the name the plan gives it.
    for (Entry& e : m.entries) {
        if (e.final.isEmpty() || !e.placed())
            continue;
        if (e.step == Entry::Step::Copy) {
            // (A source of this very name is the entry's own document already.)
            const bool itself = held.contains(folded(e.final)) && canonical(m.path(e.final)) == canonical(e.source);
            if (held.contains(folded(e.final)) && !itself) {
                e.copyFailure = QStringLiteral("存储目录中的同名文件是另一个附件的原文件");
                fallback << &e;
                continue;
            }
            if (!folderMade())
                return Outcome::Failed;
            QString reason;
            if (itself) {
                if (const Outcome taken = takeNamed(next, inSub(e.final), inNew(e.final), error); taken != Outcome::Done)
                    return taken;
                // (Kept where it is by another user's entry, which the commit names, or gone since it was
                // planned: not the entry's document in the new folder.)
                if (!next.holds(inNew(e.final)))
                    continue;
            } else if (!next.copyIn(e.source, core::EntryPath::fromText(m.relative(e.final)), &reason)) {
                e.copyFailure = reason;
                fallback << &e;
                continue;
            }
            e.outcome = e.final;
            // (A source of this very name the store did not write: it keeps the stamp of the copy the store
            // wrote under that name, if any, so that an edit it holds is known as the user's.)
            e.stamp = itself ? m.stamps.value(QFileInfo(m.path(e.final)).absoluteFilePath())
                             : StampOf(next.path() + QLatin1Char('/') + m.relative(e.final));
            outcomes.insert(folded(e.outcome));
            settle(m, e, true, report);
            continue;
        }
        if (e.own.isEmpty())
            continue;
        if (held.contains(folded(e.final)) && folded(e.final) != folded(e.own)) {
            fallback << &e;
            continue;
        }
        if (!folderMade())
            return Outcome::Failed;
        if (const Outcome taken = takeNamed(next, inSub(e.own), inNew(e.final), error); taken != Outcome::Done)
            return taken;
        // (An own copy that went from the folder since it was planned is not there to keep.)
        if (!next.holds(core::EntryPath::fromText(m.relative(e.final))))
            continue;
        e.outcome = e.final;
        e.ownKept = true;
        e.stamp = e.recorded;
        outcomes.insert(folded(e.outcome));
        kept.insert(listedAs(e.own));
    }
    // An entry whose new copy could not be written keeps its earlier copy, under its name or its
    // standard name when another document has that now: its own, or else the one this folder's stored
    // manifest claims for it (a submission opened from another folder has no record of its copies
    // here).
    for (Entry* entry : std::as_const(fallback)) {
        Entry& e = *entry;
        const QString earlier = e.own.isEmpty() ? claimedCopy(m, e) : e.own;
        if (earlier.isEmpty())
            continue;
        for (const QString& name : {earlier, StoredDocumentName(e.fileName, GetFileExt(earlier))}) {
            if (!isStorableName(name) || outcomes.contains(folded(name)) || held.contains(folded(name))
                || (users.contains(folded(name)) && folded(name) != folded(earlier)))
                continue;
            if (!folderMade())
                return Outcome::Failed;
            const Outcome taken = takeNamed(next, inSub(earlier), inNew(name), error);
            if (taken != Outcome::Done)
                return taken;
            if (!next.holds(core::EntryPath::fromText(m.relative(name))))
                continue;
            e.outcome = name;
            e.ownKept = earlier == e.own;
            // (Not written anew: the stamp it had, so that an edit it holds stays the user's.)
            e.stamp = e.ownKept ? e.recorded : stampOfClaim(m.name, &m, earlier);
            outcomes.insert(folded(name));
            kept.insert(listedAs(earlier));
            break;
        }
    }
    // A file of the store's that it would replace or remove goes only where it is shown to be the copy
    // the store wrote, unchanged since: by its stamp (of the copies the store wrote, which outlive an
    // entry deleted or renumbered since), or by the very bytes of a document stored now (the records of
    // the store that wrote it were not written). Else it is kept out of the folder, in the folder beside
    // it, and named: the user's edit where it had a stamp, else a file the store cannot tell.
    for (const QByteArray& bytes : names) {
        if (!isStoresFile(m.sub, bytes, stores))
            continue;
        const QByteArray path = pathIn(m.sub, bytes);
        const bool settled = m_settled.contains(path);
        m_settled.insert(path);
        if (kept.contains(bytes) || settled)
            continue;
        // (Stamped under the name it is claimed by.)
        const CopyStamp stamp = stampOfClaim(m.name, &m, stores.value(bytes));
        if (isProvenCopy(next, m.name, &m, bytes, stamp))
            m_proven.insert(path);
        else
            keepStoresFile(next, m.name, bytes, stamp.known(), report);
    }
    for (const Entry& e : m.entries) {
        if (e.link == Entry::Link::None || (e.step == Entry::Step::Copy && e.copyFailure.isEmpty() && !e.outcome.isEmpty()))
            continue;
        settle(m, e, e.link == Entry::Link::Here && e.readable && !e.outcome.isEmpty(), report);
    }
    return Outcome::Done;
}

CopyStamp StoredDocuments::stampOfClaim(const QString& material, const Material* m, const QString& claim) const
{
    if (m)
        return m->stamps.value(QFileInfo(m->path(claim)).absoluteFilePath());
    const core::FileStamp stamp = m_believed.copies.value(bytesOf(material) + '/' + bytesOf(claim));
    return stamp.known() ? CopyStamp{stamp.size, stamp.modified} : CopyStamp();
}

bool StoredDocuments::isStoredNow(const core::FolderReplacement& next, const Material& m, const QByteArray& path) const
{
    for (const Entry& e : m.entries)
        if (e.step == Entry::Step::Copy && e.copyFailure.isEmpty() && !e.outcome.isEmpty()
            && sameBytes(path, bytesOf(next.path() + QLatin1Char('/') + m.relative(e.outcome))))
            return true;
    return false;
}

bool StoredDocuments::isProvenCopy(const core::FolderReplacement& next, const QString& material, const Material* m,
                                   const QByteArray& listed, const CopyStamp& stamp) const
{
    const QByteArray path = pathIn(m_folder + QLatin1Char('/') + material, listed);
    // (Its time compared at the tick of its disk, as a stick mounted again gives it.)
    return (stamp.known() && core::holdsStamp(path, core::FileStamp{stamp.size, stamp.modified}))
           || (m && isStoredNow(next, *m, path));
}

void StoredDocuments::keepStoresFile(core::FolderReplacement& next, const QString& material, const QByteArray& listed,
                                     bool stamped, StoreReport& report)
{
    const core::EntryPath relative = core::EntryPath::fromText(material).joined(listed);
    // (Gone from the folder since it was listed: nothing to keep.)
    struct stat st {};
    if (::lstat(pathIn(m_folder + QLatin1Char('/') + material, listed).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return;
    next.keepAside(relative);
    const QString named = material + QLatin1Char('/') + QFile::decodeName(listed);
    (stamped ? report.editedKept : report.unprovenKept) << named;
    report.keptBytes.insert(named, relative.bytes());
}

StoredDocuments::Outcome StoredDocuments::takeUsersOf(core::FolderReplacement& next, const QString& material,
                                                      const Material* m, QString* error)
{
    const QString sub = m_folder + QLatin1Char('/') + material;
    const core::EntryPath folder = core::EntryPath::fromText(material);
    // A sub-folder that is a link, or no folder, is the user's as it is.
    if (!isOwnSubFolder(m_folder, sub))
        return takeNamed(next, folder, folder, error);
    const QList<QByteArray> names = entriesOf(sub);
    // The store's own files there: those the folder's stored manifest lists or an entry's record names
    // (see storesNames). The documents stored now: a file of the user's under one of their names, in
    // any letter case (the disc's reader sees one name), stops the store, unless it is that very
    // document.
    const ClaimedFiles stores = storesNames(material, m, names);
    QHash<QString, QPair<QString, QString>> outcomes;  // each document's name and own copy, by folded name
    if (m)
        for (const Entry& e : m->entries)
            if (!e.outcome.isEmpty())
                outcomes.insert(folded(e.outcome), {e.outcome, e.own});
    bool storesFiles = false;
    for (const QByteArray& name : names)
        storesFiles = storesFiles || isStoresFile(sub, name, stores);
    // Nothing of the store's in it: the user's folder, taken as it is.
    if (!storesFiles && outcomes.isEmpty())
        return takeNamed(next, folder, folder, error);
    if (!makeFolderNamed(next, material, error))
        return Outcome::Failed;
    QStringList occupiedNames;
    for (const QByteArray& name : names) {
        const QByteArray path = pathIn(sub, name);
        const core::EntryPath relative = folder.joined(name);
        if (isStoresFile(sub, name, stores)) {
            // One whose fate no document decided yet (its material is no longer listed, or it appeared
            // since) goes only where it is shown to be the store's unchanged copy, as in place().
            // (Shown after it is left out as it is now: one saved over meanwhile is not taken for the copy.)
            const bool undecided = !m_settled.contains(path);
            m_settled.insert(path);
            next.leaveOut(relative);
            if ((undecided || m_proven.contains(path)) && m_report) {
                const CopyStamp stamp = stampOfClaim(material, m, stores.value(name));
                if (isProvenCopy(next, material, m, name, stamp)) {
                    m_proven.insert(path);
                } else {
                    m_proven.remove(path);
                    keepStoresFile(next, material, name, stamp.known(), *m_report);
                }
            }
            continue;
        }
        const auto document = outcomes.constFind(folded(name));
        if (document != outcomes.cend()) {
            // (A document carried into the new folder after the swap is still the entry's own copy here.)
            QString stored = next.path() + QLatin1Char('/') + material + QLatin1Char('/') + document->first;
            if (!QFileInfo::exists(stored) && !document->second.isEmpty())
                stored = sub + QLatin1Char('/') + document->second;
            if (isSameDocument(path, stored))
                next.leaveOut(relative);
            else
                occupiedNames << sub + QLatin1Char('/') + core::nameText(name);
            continue;
        }
        if (const Outcome taken = takeNamed(next, relative, relative, error); taken != Outcome::Done)
            return taken;
    }
    if (!occupiedNames.isEmpty()) {
        if (error)
            *error = occupiedNames.join(QStringLiteral("\r\n"));
        return Outcome::Occupied;
    }
    // A sub-folder the store's files leave empty goes.
    if (storesFiles && !next.removeEmptyFolder(folder, error))
        return Outcome::Failed;
    return Outcome::Done;
}

StoredDocuments::Outcome StoredDocuments::takeUsers(core::FolderReplacement& next, QString* error)
{
    QStringList materials;
    QSet<QByteArray> materialNames;
    for (const Material& m : m_materials)
        if (!materials.contains(m.name)) {
            materials << m.name;
            materialNames.insert(bytesOf(m.name));
            const Outcome taken = takeUsersOf(next, m.name, &m, error);
            if (taken != Outcome::Done)
                return taken;
        }
    for (const auto& claim : std::as_const(m_oldClaims))
        if (!materials.contains(claim.first)) {
            materials << claim.first;
            materialNames.insert(bytesOf(claim.first));
            const Outcome taken = takeUsersOf(next, claim.first, nullptr, error);
            if (taken != Outcome::Done)
                return taken;
        }
    // The folder's own files are written anew (the text file, when it cannot be, is taken by the
    // caller); anything else there is the user's. A folder under one of their names stays the user's:
    // the file cannot be written.
    QStringList blocked;
    for (const QString& name : {m_textName, MaterialListName, StoredManifestName}) {
        if (m_writesTopFiles && isRealFolder(m_folder + QLatin1Char('/') + name))
            blocked << NamedReason(name, core::systemReason(EISDIR));
    }
    if (!blocked.isEmpty()) {
        if (error)
            *error = blocked.join(QStringLiteral("\r\n"));
        return Outcome::Failed;
    }
    // (A storage folder that is a link: the folder it leads to, which the replacement takes from.)
    const QString top = core::folderPlacesFor(m_folder).target;
    QStringList occupiedNames;
    for (const QByteArray& name : entriesOf(top)) {
        if (materialNames.contains(name))
            continue;
        const core::EntryPath entry = core::EntryPath::fromBytes(name);
        // (The earlier ones, plain files: written anew, or gone. Anything else under their names, in
        // any letter case, is the user's, and stops a store that writes them.)
        if (isTopFile(name) && isPlainFile(pathIn(top, name))) {
            next.leaveOut(entry);
            continue;
        }
        if (isTopName(name) && m_writesTopFiles) {
            occupiedNames << m_folder + QLatin1Char('/') + core::nameText(name);
            continue;
        }
        if (const Outcome taken = takeNamed(next, entry, entry, error); taken != Outcome::Done)
            return taken;
    }
    if (!occupiedNames.isEmpty()) {
        if (error)
            *error = occupiedNames.join(QStringLiteral("\r\n"));
        return Outcome::Occupied;
    }
    return Outcome::Done;
}

StoredDocuments::Outcome StoredDocuments::build(core::FolderReplacement& next, StoreReport& report, QString* error)
{
    m_report = &report;
    for (Material& m : m_materials) {
        if (!m.ownSub) {
            // Its documents cannot be stored through a link to a folder elsewhere.
            for (const Entry& e : m.entries)
                if (e.link != Entry::Link::None)
                    settle(m, e, false, report);
            continue;
        }
        const Outcome placed = place(next, m, report, error);
        if (placed != Outcome::Done)
            return placed;
    }
    const Outcome taken = takeUsers(next, error);
    if (taken != Outcome::Done)
        return taken;
    // A sub-folder made for a copy that then failed, and that got nothing else, is no sub-folder of
    // the store (an empty folder of the user's under its name stays).
    for (const Material& m : m_materials)
        if (m.ownSub && !QFileInfo::exists(m.sub) && !next.removeEmptyFolder(core::EntryPath::fromText(m.name), error))
            return Outcome::Failed;
    for (Material& m : m_materials) {
        int count = 0;
        for (Entry& e : m.entries) {
            SetChildText(*e.node, QStringLiteral("fileUrl"), e.outcome.isEmpty() ? QString() : StoredLinkPrefix + e.outcome);
            if (!e.outcome.isEmpty())
                ++count;
        }
        SetChildText(*m.node, QStringLiteral("dzjs"), QString::number(count));
        report.stored += count;
    }
    if (m_manifest)
        DropRecords(*m_manifest);
    return Outcome::Done;
}

StoredDocuments::Outcome StoredDocuments::retake(core::FolderReplacement& next, QString* error)
{
    return takeUsers(next, error);
}

void StoredDocuments::settle(const Material& m, const Entry& e, bool fresh, StoreReport& report)
{
    const QString label = m.name + QLatin1Char('/') + e.title;
    // A source found to be no plain file (a FIFO, a socket, a device) when it was copied is one to choose
    // again, as one found so when it was looked at: the same reason, under the same heading.
    if (e.copyFailure == core::notPlainFileReason()) {
        if (e.outcome.isEmpty())
            report.notStored << NamedReason(label, e.copyFailure);
        else
            report.kept << NamedReason(label + QStringLiteral("（") + e.outcome + QStringLiteral("）"), e.copyFailure);
    } else if (!e.copyFailure.isEmpty()) {
        // The source was read; its copy could not be written.
        if (e.outcome.isEmpty())
            report.copyFailed << NamedReason(label, e.copyFailure);
        else
            report.copyFailedKept << NamedReason(label + QStringLiteral("（") + e.outcome + QStringLiteral("）"), e.copyFailure);
    } else if (e.outcome.isEmpty()) {
        report.notStored << NamedReason(label, e.unreadable);
    } else if (!fresh) {
        report.kept << NamedReason(label + QStringLiteral("（") + e.outcome + QStringLiteral("）"), e.unreadable);
    }
}

struct StoredDocuments::LinkAndRecord {
    QString url;
    QString copy;
    CopyStamp stamp;
};

StoredDocuments::LinkAndRecord StoredDocuments::linkAndRecord(const Material& m, const Entry& e, bool planned) const
{
    QString name = e.outcome;
    CopyStamp stamp = e.stamp;
    if (planned) {
        // (A new copy's size and time are known once it is written: till then the record stays as it
        // is, so that a plan that changes no path writes nothing. A copy moved keeps its record's.)
        name = e.placed() ? e.final : QString();
        stamp = name == e.own || e.step == Entry::Step::Move ? e.recorded : CopyStamp();
    }
    const QString copyPath = name.isEmpty() ? QString() : QFileInfo(m.path(name)).absoluteFilePath();
    switch (e.link) {
    case Entry::Link::None:
        return {e.url, QString(), CopyStamp()};
    case Entry::Link::Path:
        return {e.url, copyPath, stamp};
    case Entry::Link::Here:
        return {name.isEmpty() ? QString() : StoredLinkPrefix + name, QString(), CopyStamp()};
    case Entry::Link::Elsewhere:
        // The document lives in this folder now; one that could not be stored is named where it is. An
        // earlier copy kept for it is its record, which the next store replaces.
        if (!name.isEmpty() && !e.copyFailure.isEmpty())
            return {QFileInfo(e.source).absoluteFilePath(), copyPath, stamp};
        return {name.isEmpty() ? QFileInfo(e.source).absoluteFilePath() : StoredLinkPrefix + name, QString(), CopyStamp()};
    }
    return {e.url, QString(), CopyStamp()};
}

core::StampGeneration StoredDocuments::stampsAfter() const
{
    core::StampGeneration after;
    for (const Material& m : m_materials)
        for (const Entry& e : m.entries)
            if (m.ownSub && !e.outcome.isEmpty() && e.stamp.known())
                after.copies.insert(bytesOf(m.name) + '/' + bytesOf(e.outcome), core::FileStamp{e.stamp.size, e.stamp.modified});
    return after;
}

bool StoredDocuments::recordPlan(XmlDocument& working) const
{
    return applyRecords(working, true);
}

bool StoredDocuments::recordOutcome(XmlDocument& working) const
{
    return applyRecords(working, false);
}

bool StoredDocuments::applyRecords(XmlDocument& working, bool planned) const
{
    bool changed = false;
    for (const Material& m : m_materials) {
        XmlNode* material = FindMaterial(working, m.key);
        if (!material)
            continue;
        for (const Entry& e : m.entries) {
            XmlNode* node = FindEntry(*material, e.number);
            // Only an entry as the store read it.
            if (!node || ChildText(*node, QStringLiteral("fileUrl")) != e.url)
                continue;
            const LinkAndRecord after = linkAndRecord(m, e, planned);
            if (after.url != e.url) {
                SetChildText(*node, QStringLiteral("fileUrl"), after.url);
                changed = true;
            }
            if (SetRecordedCopy(*node, after.copy, after.stamp))
                changed = true;
        }
        // The stamps of every copy the store left, whatever became of its entry meanwhile. (The plan
        // leaves them: the copies they stamp are still there until the swap.)
        if (!planned) {
            CopyStamps stamps;
            for (const Entry& e : m.entries) {
                const LinkAndRecord after = linkAndRecord(m, e, false);
                if (!after.copy.isEmpty() && after.stamp.known())
                    stamps.insert(after.copy, after.stamp);
            }
            changed = SetRecordedStamps(*material, stamps) || changed;
        }
    }
    return changed;
}

}  // namespace attachments
