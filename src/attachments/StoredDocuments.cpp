#include "attachments/StoredDocuments.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/EntryNames.h"
#include "attachments/Manifest.h"
#include "attachments/StoreJournal.h"
#include "attachments/StoreRecord.h"
#include "attachments/StoreReport.h"
#include "attachments/StoredManifest.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"
#include "shell/FolderUtilities.h"
#include "shell/PathUtilities.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <functional>
#include <system_error>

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

// Two paths name one folder: the same folder on disk, or, while it is not there yet, the same path.
bool sameFolder(const QString& a, const QString& b)
{
    const QString ca = canonical(a);
    const QString cb = canonical(b);
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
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

bool exists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Renames within a folder; true when the file now has its new name (also when only the folder sync
// after the rename failed).
bool moveFile(const QString& from, const QString& to)
{
    if (core::renameFileDurably(from, to))
        return true;
    return !exists(from) && exists(to);
}

// Two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 block = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(block);
        if (x.isEmpty() || x != fb.read(block))
            return false;
    }
    return fb.atEnd();
}

// The claims (material, stored name) hold that name in that material, in any letter case.
bool hasClaim(const QVector<QPair<QString, QString>>& claims, const QString& material, const QString& name)
{
    for (const auto& [m, n] : claims)
        if (m == material && folded(n) == folded(name))
            return true;
    return false;
}

// The claims hold the file at `path` in that material under its exact name (a claim names the file a
// link resolves to on this disk).
bool isClaimedExactly(const QVector<QPair<QString, QString>>& claims, const QString& material, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    for (const auto& [m, n] : claims)
        if (m == material && n == name)
            return true;
    return false;
}

bool sameFile(const QString& a, const QString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(QFile(a).filesystemFileName(), QFile(b).filesystemFileName(), error) && !error;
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
    QString source;         // the file the link names; "" when it names none
    bool readable = false;  // the source can be opened
    QString own;            // the entry's own copy in the sub-folder, by its record; "" for none
    bool ownIsSource = false;  // that copy is a file some entry links to: it is never moved or removed
    Step step = Step::None;
    QString final;          // the name the plan gives its document
    QString planned;        // the name the plan gave it, when the store could not keep to it; "" otherwise
    QString staged;         // where its own copy waits while the folder's documents change names
    QString outcome;        // the name its document has after the store; "" for none
    bool ownInPlace = false;  // its own copy is still under its own name, untouched by the store
    bool done = false;        // the store is through with it
    bool copied = false;      // the store made a new copy of its source
    QString movedFrom;        // the name its own copy had when the store began
};

struct StoredDocuments::Material {
    XmlNode* node = nullptr;
    QString key;
    QString name;
    QString sub;
    bool ownSub = false;
    QVector<Entry> entries;

    QString path(const QString& file) const { return sub + QLatin1Char('/') + file; }
};

StoredDocuments::StoredDocuments(const AppState& state, int kind, const QString& folder)
    : m_state(state), m_kind(kind), m_folder(QFileInfo(folder).absoluteFilePath())
{
}

StoredDocuments::~StoredDocuments() = default;

void StoredDocuments::readOldClaims()
{
    auto old = std::make_unique<XmlDocument>();
    const QString path = m_folder + QLatin1Char('/') + StoredManifestName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_oldBytes = file.readAll();
    if (!old->parse(m_oldBytes) || old->root()->name() != QLatin1String("offer") || FindUnsafeName(*old, false, nullptr))
        return;
    m_old = std::move(old);
    for (XmlNode* m : MaterialsOf(*m_old)) {
        const QString material = ChildText(*m, QStringLiteral("fjmc"));
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            if (IsStoredLink(url))
                m_oldClaims.append({material, StoredNameOf(url)});
        }
    }
    m_written = m_oldClaims;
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
            if (m.ownSub) {
                QString own;
                if (e.link == Entry::Link::Here) {
                    const QString name = StoredNameOf(e.url);
                    if (IsSafeNameComponent(name) && !isTemporaryName(name))
                        own = name;
                } else {
                    own = RecordedCopyIn(*entryNode, m.sub);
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
                    e.movedFrom = own;
                    e.ownInPlace = true;
                }
            }
            if (e.link == Entry::Link::Path && e.readable)
                m_sources.insert(canonical(e.source));
            m.entries.append(e);
        }
        m_materials.push_back(std::move(m));
    }
    for (Material& m : m_materials)
        for (Entry& e : m.entries)
            e.ownIsSource = !e.own.isEmpty() && m_sources.contains(canonical(m.path(e.own)));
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
    // name it wants when no other entry has it; an entry that cannot keeps its own copy in place.
    QSet<QString> taken;
    QVector<bool> decided(m.entries.size(), false);
    for (qsizetype i = 0; i < m.entries.size(); ++i) {
        Entry& e = m.entries[i];
        if (e.link == Entry::Link::None || e.own.isEmpty())
            continue;
        const bool copiedAnew = e.readable && e.link != Entry::Link::Here;
        // A copy that is also a file an entry links to never moves: a new copy is made beside it.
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
        if (!wanted[i].isEmpty() && !taken.contains(folded(wanted[i]))) {
            e.final = wanted[i];
            e.step = e.readable && e.link != Entry::Link::Here ? Entry::Step::Copy : Entry::Step::Move;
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
    readOldClaims();
    readEntries(manifest);
    for (Material& m : m_materials)
        decide(m);
}

QPair<QString, QString> StoredDocuments::linkAndRecord(const Material& m, const Entry& e, bool outcome) const
{
    // The plan's link stays what the plan wrote, even where the store had to keep a copy's old name.
    QString name = outcome ? e.outcome : (e.planned.isEmpty() ? e.final : e.planned);
    // A copy left under its own name.
    if (name.isEmpty() && e.ownInPlace)
        name = e.own;
    const QString copyPath = name.isEmpty() ? QString() : QFileInfo(m.path(name)).absoluteFilePath();
    switch (e.link) {
    case Entry::Link::None:
        return {e.url, QString()};
    case Entry::Link::Path:
        return {e.url, copyPath};
    case Entry::Link::Here:
        return {name.isEmpty() ? QString() : StoredLinkPrefix + name, QString()};
    case Entry::Link::Elsewhere:
        if (!outcome)
            return {e.url, copyPath};
        // The document lives in this folder now; one that could not be stored is named where it is.
        return {name.isEmpty() ? QFileInfo(e.source).absoluteFilePath() : StoredLinkPrefix + name, QString()};
    }
    return {e.url, QString()};
}

void StoredDocuments::applyRecords(XmlDocument& working, bool outcome, bool* changed) const
{
    for (const Material& m : m_materials) {
        XmlNode* material = FindMaterial(working, m.key);
        if (!material)
            continue;
        for (const Entry& e : m.entries) {
            XmlNode* node = FindEntry(*material, e.number);
            if (!node)
                continue;
            // The entry as the store read it, or as the plan left it.
            const QString now = ChildText(*node, QStringLiteral("fileUrl"));
            if (now != e.url && !(outcome && now == linkAndRecord(m, e, false).first))
                continue;
            const auto [url, record] = linkAndRecord(m, e, outcome);
            if (url != now) {
                SetChildText(*node, QStringLiteral("fileUrl"), url);
                *changed = true;
            }
            if (SetRecordedCopy(*node, record))
                *changed = true;
        }
    }
}

bool StoredDocuments::recordPlan(XmlDocument& working) const
{
    bool changed = false;
    applyRecords(working, false, &changed);
    return changed;
}

bool StoredDocuments::recordOutcome(XmlDocument& working) const
{
    bool changed = false;
    applyRecords(working, true, &changed);
    return changed;
}

bool StoredDocuments::isProtected(const Material& m, const QString& path, const Entry* self) const
{
    // A link there is replaced by the file written, never written through.
    if (exists(path) && !QFileInfo(path).isSymLink() && m_sources.contains(canonical(path)))
        return true;
    // Another entry's document under a name that differs only in letter case: the disc's reader sees
    // one name.
    const QString name = folded(QFileInfo(path).fileName());
    // (An unlinked entry's copy goes at the end of the store: it holds no name.)
    for (const Entry& e : m.entries)
        if (&e != self && ((e.ownInPlace && e.step != Entry::Step::Drop && folded(e.own) == name) || folded(e.outcome) == name))
            return true;
    return false;
}

bool StoredDocuments::isKeptFile(const Material& m, const QString& path) const
{
    if (m_sources.contains(canonical(path)))
        return true;
    const QString name = QFileInfo(path).fileName();
    for (const Entry& e : m.entries) {
        for (const QString& kept : {e.outcome, e.ownInPlace && e.step != Entry::Step::Drop ? e.own : QString()})
            if (!kept.isEmpty() && (kept == name || sameFile(path, m.path(kept))))
                return true;
    }
    return false;
}

bool StoredDocuments::isOutcome(const Material& m, const QString& name) const
{
    for (const Entry& e : m.entries)
        if (!e.outcome.isEmpty() && folded(e.outcome) == folded(name))
            return true;
    return false;
}

void StoredDocuments::stageBlockedCopies(Material& m)
{
    // The earlier copies in the way: each one's entry is still to get its new copy under another name,
    // and another entry still to be stored wants its name.
    QVector<Entry*> aside;
    for (Entry& e : m.entries) {
        if (e.step != Entry::Step::Copy || e.done || !e.ownInPlace || e.ownIsSource || folded(e.final) == folded(e.own))
            continue;
        for (const Entry& other : m.entries)
            if (&other != &e && !other.done && folded(other.final) == folded(e.own)) {
                aside.append(&e);
                break;
            }
    }
    auto isAside = [&](const QString& name) {
        for (const Entry* e : std::as_const(aside))
            if (folded(e->own) == folded(name))
                return true;
        return false;
    };
    // A name becomes free once those are aside: no document of the store has it, no earlier copy that
    // stays, no linked source; a document waiting to go back to it leaves it for a name that becomes
    // free in turn (a chain of moves).
    std::function<bool(const QString&, qsizetype)> becomesFree = [&](const QString& name, qsizetype depth) {
        if (depth > m.entries.size())
            return false;  // a cycle of waiting documents: only the last moves of the store break it
        const QString target = m.path(name);
        if (exists(target) && !QFileInfo(target).isSymLink() && m_sources.contains(canonical(target)))
            return false;
        for (const Entry& other : m.entries) {
            if (folded(other.outcome) == folded(name))
                return false;
            if (other.ownInPlace && other.step != Entry::Step::Drop && folded(other.own) == folded(name)
                && !isAside(other.own))
                return false;
            if (!other.staged.isEmpty() && other.step == Entry::Step::Move && !other.done
                && folded(other.own) == folded(name) && !becomesFree(other.final, depth + 1))
                return false;
        }
        return true;
    };
    // Only those whose own new names become free: an earlier copy put aside for a copy that then
    // cannot have its name would have nowhere to go back to.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (qsizetype i = 0; i < aside.size(); ++i)
            if (!becomesFree(aside[i]->final, 0)) {
                aside.removeAt(i);
                dropped = true;
                break;
            }
    }
    for (Entry* e : std::as_const(aside))
        stage(m, *e);
}

void StoredDocuments::stage(Material& m, Entry& e)
{
    if (e.own.isEmpty() || e.ownIsSource || !e.ownInPlace)
        return;
    if (e.step != Entry::Step::Move && e.step != Entry::Step::Copy)
        return;
    const QString from = m.path(e.own);
    const QString to = core::temporaryPathFor(from, core::TemporaryPurpose::Staged);
    // Aside, a document carries its own name, so that a store stopped part way can give it back; one
    // whose name is too long to be carried stays where it is.
    const bool carried = core::parseTemporaryName(QFileInfo(to).fileName()).targetName == e.own;
    if (carried && moveFile(from, to)) {
        e.staged = to;
        e.ownInPlace = false;
    } else if (e.step == Entry::Step::Move) {
        e.step = Entry::Step::Keep;  // it stays under its own name
        e.planned = e.final;
        e.final = e.own;
    }
}

QString StoredDocuments::putBack(Material& m, Entry& e)
{
    if (e.staged.isEmpty())
        return e.ownInPlace ? e.own : QString();
    // Its own name, else its standard name with the copy's extension, when no other entry has it.
    for (const QString& name : {e.own, StoredDocumentName(e.fileName, GetFileExt(e.own))}) {
        const QString to = m.path(name);
        if (!isStorableName(name) || isProtected(m, to, &e) || isPlannedForOther(m, name, &e))
            continue;
        beforePlacing(m, e, name);
        if (moveFile(e.staged, to)) {
            e.staged.clear();
            e.own = name;
            e.ownInPlace = true;
            return name;
        }
    }
    return QString();
}

bool StoredDocuments::isPlannedForOther(const Material& m, const QString& name, const Entry* self) const
{
    // Once the store is through with an entry, only the name its document got is its.
    for (const Entry& e : m.entries)
        if (&e != self && ((!e.done && folded(e.final) == folded(name)) || folded(e.outcome) == folded(name)))
            return true;
    return false;
}

bool StoredDocuments::isFree(const Material& m, const Entry& e) const
{
    if (isProtected(m, m.path(e.final), &e))
        return false;
    // The name a document waiting aside came from stays free for it to go back to.
    // An earlier copy waiting for its entry's new copy holds no name: it goes back only when that copy
    // fails, to whichever of its names is free then.
    for (const Entry& other : m.entries)
        if (&other != &e && !other.staged.isEmpty() && folded(other.own) == folded(e.final)
            && !(other.step == Entry::Step::Copy && !other.done))
            return false;
    return true;
}

bool StoredDocuments::changesOldClaims() const
{
    if (!m_old)
        return false;
    for (const Material& m : m_materials)
        for (const Entry& e : m.entries)
            if (!e.staged.isEmpty()
                || (e.step == Entry::Step::Copy && e.final != e.own && hasClaim(m_oldClaims, m.name, e.final)))
                return true;
    return false;
}

void StoredDocuments::writeInterimManifest(const QString& taking)
{
    if (!m_old)
        return;
    QVector<QPair<QString, QString>> written;
    // Each claim follows its document to its new name once it is there; a claim of a name that another
    // document is given goes.
    for (XmlNode* material : MaterialsOf(*m_old)) {
        const QString materialName = ChildText(*material, QStringLiteral("fjmc"));
        const Material* m = nullptr;
        for (const Material& candidate : m_materials)
            if (candidate.name == materialName)
                m = &candidate;
        if (!m)
            continue;
        for (XmlNode* node : EntriesOf(*material)) {
            // Each time from the claim as the store found it: an earlier interim write changed the node.
            const auto found = m_oldLinks.constFind(node);
            const QString url = found == m_oldLinks.cend() ? ChildText(*node, QStringLiteral("fileUrl")) : *found;
            if (!IsStoredLink(url))
                continue;
            m_oldLinks.insert(node, url);
            const QString name = StoredNameOf(url);
            QString claim = name;
            const Entry* owner = nullptr;
            for (const Entry& e : m->entries)
                if (!e.own.isEmpty() && e.movedFrom == name)
                    owner = &e;
            if (owner && !owner->outcome.isEmpty())
                claim = owner->outcome;
            else if (owner && (!owner->staged.isEmpty() || owner->step == Entry::Step::Drop)
                     && isTakenByOther(*m, *owner, name, taking))
                claim.clear();  // another document has, or takes, the name this one waits to go back
                                // to, or the name an unlinked entry's copy leaves
            else if (!owner)
                for (const Entry& e : m->entries)
                    if ((e.step == Entry::Step::Copy || e.step == Entry::Step::Move) && e.final != e.movedFrom
                        && folded(e.final) == folded(name))
                        claim.clear();
            SetChildText(*node, QStringLiteral("fileUrl"), claim.isEmpty() ? QString() : StoredLinkPrefix + claim);
            if (!claim.isEmpty())
                written.append({materialName, claim});
        }
    }
    const QString path = m_folder + QLatin1Char('/') + StoredManifestName;
    if (!m_old->save(path)) {
        QFile::remove(path);
        m_old.reset();
        written.clear();
    }
    m_written = written;
}

bool StoredDocuments::isTakenByOther(const Material& m, const Entry& self, const QString& name,
                                     const QString& taking) const
{
    if (folded(name) == folded(taking))
        return true;
    for (const Entry& e : m.entries)
        if (&e != &self && folded(e.outcome) == folded(name))
            return true;
    return false;
}

void StoredDocuments::beforePlacing(const Material& m, const Entry& e, const QString& name)
{
    // A file the document replaces keeps a second name until the store ends: the store can still be
    // undone, and no file the journal follows gives its number to a new one meanwhile.
    const QString path = m.path(name);
    if (m_journal && isDocumentIn(path, m.sub)) {
        const QString aside = core::temporaryPathFor(path, core::TemporaryPurpose::Staged);
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
            m_superseded.append({&m, aside});
    }
    // The stored manifest on disk must not name the file about to be replaced as another entry's.
    if (folded(name) != folded(e.movedFrom) && hasClaim(m_written, m.name, name))
        writeInterimManifest(name);
}

void StoredDocuments::afterMoving(const Material& m, const Entry& e)
{
    // Its claim follows the document from the name it left.
    if (!e.movedFrom.isEmpty() && folded(e.outcome) != folded(e.movedFrom) && hasClaim(m_written, m.name, e.movedFrom))
        writeInterimManifest();
}



void StoredDocuments::place(Material& m, Entry& e, StoreReport& report)
{
    const QString target = m.path(e.final);
    const bool free = !e.staged.isEmpty() && isFree(m, e);
    if (free)
        beforePlacing(m, e, e.final);
    if (free && moveFile(e.staged, target)) {
        e.staged.clear();
        e.outcome = e.final;
    } else {
        e.outcome = putBack(m, e);
    }
    afterMoving(m, e);
    e.done = true;
    settle(m, e, e.link == Entry::Link::Here && e.readable, report);
}

void StoredDocuments::placeWaiting(StoreReport& report, bool last)
{
    for (Material& m : m_materials) {
        bool progress = true;
        while (progress) {
            progress = false;
            for (Entry& e : m.entries)
                if (e.step == Entry::Step::Move && !e.done && (last || e.staged.isEmpty() || isFree(m, e))) {
                    place(m, e, report);
                    progress = true;
                }
        }
    }
}

void StoredDocuments::copy(Material& m, Entry& e, StoreReport& report)
{
    e.done = true;
    const QString target = m.path(e.final);
    bool done = false;
    if (isFree(m, e)) {
        beforePlacing(m, e, e.final);
        MakeDirs(m.sub);
        done = QFileInfo(m.sub).isDir() && isOwnSubFolder(m_folder, m.sub) && core::copyFileAtomically(e.source, target);
    }
    if (!done && e.final == e.own && e.ownInPlace && isDocumentIn(target, m.sub)) {
        // Its place holds its earlier copy, or the new one when only the sync after the rename failed:
        // its own bytes either way.
        e.outcome = e.own;
        settle(m, e, false, report);
        return;
    }
    if (!done) {
        // A copy that got its name before the step that failed is no document of the folder.
        if (!isProtected(m, target, &e) && isDocumentIn(target, m.sub))
            QFile::remove(target);
        if (!e.staged.isEmpty()) {
            // Its earlier copy, put aside for the new one, is what it keeps.
            e.outcome = putBack(m, e);
            afterMoving(m, e);
        } else {
            e.outcome = e.ownInPlace ? e.own : QString();
        }
        settle(m, e, false, report);
        return;
    }
    e.outcome = e.final;
    e.copied = true;
    // The earlier copy put aside, or left under another name, is replaced by this one, and the claim
    // follows the entry to its new copy. While the store can be undone (its journal), the earlier copy
    // stays until the stored manifest that no longer claims it is written. Without one, an earlier
    // copy aside goes now, so that a store stopped later leaves none for the repair to give back
    // beside the new one, and one under another name as soon as the stored manifest on disk no longer
    // claims it (a store that cannot write its stored manifest later would leave it unclaimed for good).
    if (!e.staged.isEmpty()) {
        afterMoving(m, e);
        if (m_journal)
            m_superseded.append({&m, e.staged});
        else if (isDocumentIn(e.staged, m.sub))
            QFile::remove(e.staged);
        e.staged.clear();
    }
    if (e.ownInPlace && e.own != e.final && !e.ownIsSource && !sameFile(m.path(e.own), target)) {
        e.ownInPlace = false;
        afterMoving(m, e);
        if (m_journal || hasClaim(m_written, m.name, e.own))
            m_superseded.append({&m, m.path(e.own)});
        else if (isDocumentIn(m.path(e.own), m.sub) && !isKeptFile(m, m.path(e.own)))
            QFile::remove(m.path(e.own));
    }
    if (e.own == e.final)
        e.ownInPlace = false;  // its place holds the new copy
    settle(m, e, true, report);
}

void StoredDocuments::settle(const Material& m, const Entry& e, bool fresh, StoreReport& report)
{
    const QString label = m.name + QLatin1Char('/') + e.title;
    if (e.outcome.isEmpty())
        report.notStored << label;
    else if (!fresh)
        report.kept << label + QStringLiteral("（") + e.outcome + QStringLiteral("）");
}

void StoredDocuments::leftoversOf(const Material& m, const Claims& keep, QStringList& out) const
{
    if (!m.ownSub || !QFileInfo(m.sub).isDir())
        return;
    auto removable = [&](const QString& path) {
        return isDocumentIn(path, m.sub) && !isKeptFile(m, path) && !isClaimedExactly(keep, m.name, path);
    };
    // Copies of entries that were unlinked.
    for (const Entry& e : m.entries)
        if (e.step == Entry::Step::Drop && e.ownInPlace && removable(m.path(e.own)))
            out << m.path(e.own);
    // A file whose name differs from a stored document's only in letter case: the disc's reader sees
    // one name.
    for (const QFileInfo& file : QDir(m.sub).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = file.fileName();
        if (!isTemporaryName(name) && isOutcome(m, name) && removable(file.filePath()))
            out << file.filePath();
    }
}

void StoredDocuments::oldClaimsGone(const Claims& keep, QStringList& out) const
{
    // The copies the previous stored manifest claimed for entries that are gone.
    for (const auto& [material, name] : std::as_const(m_oldClaims)) {
        const Material* m = nullptr;
        for (const Material& candidate : m_materials)
            if (candidate.name == material)
                m = &candidate;
        const QString sub = m_folder + QLatin1Char('/') + material;
        const QString path = sub + QLatin1Char('/') + name;
        if (!IsSafeNameComponent(material) || !IsSafeNameComponent(name) || isTemporaryName(name)
            || !isOwnSubFolder(m_folder, sub) || !isDocumentIn(path, sub) || m_sources.contains(canonical(path)))
            continue;
        if ((m && isKeptFile(*m, path)) || isClaimedExactly(keep, material, path))
            continue;
        bool waiting = false;  // an entry's copy put aside that could not go back
        if (m)
            for (const Entry& e : m->entries)
                waiting = waiting || (!e.staged.isEmpty() && folded(e.own) == folded(name));
        if (!waiting)
            out << path;
    }
}

void StoredDocuments::removeEmptySubFolders()
{
    QSet<QString> names;
    for (const Material& m : std::as_const(m_materials))
        names.insert(m.name);
    for (const auto& claim : std::as_const(m_oldClaims))
        names.insert(claim.first);
    for (const QString& name : std::as_const(names)) {
        if (!IsSafeNameComponent(name))
            continue;
        const QString sub = m_folder + QLatin1Char('/') + name;
        const QFileInfo info(sub);
        if (!info.isDir() || info.isSymLink() || !isOwnSubFolder(m_folder, sub))
            continue;
        bool keep = false;
        for (const Material& m : std::as_const(m_materials)) {
            if (m.name != name)
                continue;
            for (const Entry& e : m.entries)
                keep = keep || !e.outcome.isEmpty() || e.ownInPlace || !e.staged.isEmpty();
        }
        const QString base = canonical(sub) + QLatin1Char('/');
        for (const QString& source : std::as_const(m_sources))
            keep = keep || source.startsWith(base);
        if (!keep)
            DeleteFolderTree(sub);
    }
}

QStringList StoredDocuments::unclaimedFiles(const Claims& keep) const
{
    QStringList out;
    // (One put aside under a temporary name is no document of the folder, whatever it is.)
    for (const auto& [m, path] : std::as_const(m_superseded))
        if (isDocumentIn(path, m->sub)
            && (isTemporaryName(QFileInfo(path).fileName())
                || (!isKeptFile(*m, path) && !isClaimedExactly(keep, m->name, path))))
            out << path;
    for (const Material& m : m_materials)
        leftoversOf(m, keep, out);
    oldClaimsGone(keep, out);
    out.removeDuplicates();
    return out;
}

void StoredDocuments::removeUnclaimed(const Claims& keep)
{
    for (const QString& path : unclaimedFiles(keep))
        QFile::remove(path);
    // An unlinked entry's copy is no longer there for it.
    for (Material& m : m_materials)
        for (Entry& e : m.entries)
            if (e.step == Entry::Step::Drop)
                e.ownInPlace = false;
}

void StoredDocuments::removeUnclaimed()
{
    removeUnclaimed({});
    removeEmptySubFolders();
}

void StoredDocuments::removeUnclaimedOnDisk()
{
    removeUnclaimed(m_written);
    // A new copy that stored manifest does not claim would be no entry's once the submission is opened
    // again: it goes, and its entry keeps no copy (its source was there to be copied, and is copied
    // again by the next store).
    for (Material& m : m_materials)
        for (Entry& e : m.entries) {
            if (!e.copied || e.outcome.isEmpty())
                continue;
            const QString path = m.path(e.outcome);
            if (isClaimedExactly(m_written, m.name, path) || !isDocumentIn(path, m.sub) || m_sources.contains(canonical(path)))
                continue;
            QFile::remove(path);
            e.outcome.clear();
        }
}

void StoredDocuments::beginJournal()
{
    if (!m_old)
        return;
    StoreJournal journal;
    if (!FolderNumbers(m_folder, &journal.folderDevice, &journal.folderNumber))
        return;
    journal.storedManifest = m_oldBytes;
    QStringList materials;
    for (const Material& m : m_materials)
        materials << m.name;
    for (const auto& claim : std::as_const(m_oldClaims))
        materials << claim.first;
    materials.removeDuplicates();
    for (const QString& material : std::as_const(materials))
        journal.files += JournalFilesIn(m_folder, material);
    for (const Material& m : m_materials)
        for (const Entry& e : m.entries)
            if (e.step == Entry::Step::Copy && !e.final.isEmpty())
                journal.copies.append({m.name, e.final});
    m_journal = WriteStoreJournal(m_folder, journal);
    if (!m_journal)
        QFile::remove(StoreJournalPath(m_folder));  // one left by the write would undo this store
    m_journalStart = std::move(journal);
}

void StoredDocuments::prepareCommit(const QByteArray& finalBytes)
{
    if (!m_journal)
        return;
    StoreJournal journal = m_journalStart;
    journal.finalDigest = QCryptographicHash::hash(finalBytes, QCryptographicHash::Sha256);
    for (const QString& path : unclaimedFiles({})) {
        const QFileInfo info(path);
        if (const auto file = JournalFileAt(path, info.dir().dirName()))
            journal.removals.append(*file);
    }
    if (!WriteStoreJournal(m_folder, journal))
        endJournal();  // the journal as it was would undo a store that ended
}

void StoredDocuments::endJournal()
{
    if (m_journal)
        QFile::remove(StoreJournalPath(m_folder));
    m_journal = false;
}

void StoredDocuments::fill(StoreReport& report)
{
    // Documents that change names wait aside; each goes to its new name as soon as that is free (quick
    // renames), the copies follow, and then the documents whose new names the copies freed. A copy
    // leaves the entry's earlier copy in place until it is complete.
    for (Material& m : m_materials)
        for (Entry& e : m.entries)
            if (e.step == Entry::Step::Move)
                stage(m, e);
    // The previous stored manifest follows the documents moved so far before the copies begin, and
    // again after the last moves: a store stopped meanwhile leaves it naming what is there.
    const bool interim = changesOldClaims();
    placeWaiting(report, false);
    if (interim)
        writeInterimManifest();
    for (Material& m : m_materials)
        for (Entry& e : m.entries)
            if (e.step == Entry::Step::Copy && isFree(m, e))
                copy(m, e, report);
    placeWaiting(report, false);
    // Copies and moves still blocked by earlier copies that new copies replace (entries that trade
    // titles): those copies wait aside now, and the documents whose names they held move there.
    for (Material& m : m_materials)
        stageBlockedCopies(m);
    placeWaiting(report, false);
    for (Material& m : m_materials)
        for (Entry& e : m.entries)
            if (e.step == Entry::Step::Copy && !e.done)
                copy(m, e, report);
    placeWaiting(report, true);
    // A document still waiting aside (its way back failed, or its names were another's while that
    // one waited) has a last chance now that none waits.
    for (Material& m : m_materials)
        for (Entry& e : m.entries)
            if (!e.staged.isEmpty()) {
                QString back = putBack(m, e);
                // One that cannot go back even now keeps the name it came from when nothing has it:
                // the repair that runs before the next store, and on opening the stored submission,
                // gives it that name back.
                if (back.isEmpty() && !exists(m.path(e.own)))
                    back = e.own;
                if (back.isEmpty())
                    continue;
                e.outcome = back;
                afterMoving(m, e);
                report.notStored.removeAll(m.name + QLatin1Char('/') + e.title);
                settle(m, e, false, report);
            }
    if (interim)
        writeInterimManifest();
    for (Material& m : m_materials)
        for (Entry& e : m.entries) {
            if (e.step == Entry::Step::Keep) {
                e.outcome = e.own;
                settle(m, e, e.link == Entry::Link::Here && e.readable, report);
            } else if (e.step == Entry::Step::None && e.link != Entry::Link::None) {
                settle(m, e, false, report);
            }
        }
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
}

}  // namespace attachments
