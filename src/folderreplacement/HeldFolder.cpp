#include "folderreplacement/HeldFolder.h"

#include "folderreplacement/DiskKind.h"
#include "folderreplacement/FolderSteps.h"
#include "folderreplacement/ProtectedLinks.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

struct HeldFolder::Held {
    steps::Fd parent;  // the folder that holds it (O_PATH)
    steps::Fd self;    // the folder itself, where there was one (O_PATH)
    QByteArray name;
    qulonglong parentDevice = 0;
    qulonglong parentNumber = 0;
    bool present = false;  // an entry stood under the name
    bool folder = false;   // a real folder
    qulonglong device = 0;
    qulonglong number = 0;
    QString parentAt;  // the open folder that holds it as a path ("" where /proc cannot name it)
    QString selfAt;    // the open folder itself as a path ("" where there is none)
    // As judged: the links that led to it, each opened once (its owner and where it leads are of that
    // one link); the entry under the name (or, where there was none, the folder that holds it); the
    // folder that holds it, and whether this user may write there; run as root, the owner of the
    // folder that holds the name given.
    QList<SeenEntry> links;
    SeenEntry entry;
    bool entryIsLink = false;
    struct stat parentStat {};
    bool parentSeen = false;
    bool parentWritable = true;
    std::optional<uid_t> holderOwner;
};

namespace {

// The open folder `fd` as a path through /proc, where that path leads to it; "" where it does not.
QString reachedThrough(int fd)
{
    if (fd < 0)
        return QString();
    const QString path = QStringLiteral("/proc/self/fd/") + QString::number(fd) + QStringLiteral("/.");
    struct stat held {};
    struct stat reached {};
    if (::fstat(fd, &held) != 0 || ::stat(steps::encoded(path).constData(), &reached) != 0 || held.st_dev != reached.st_dev
        || held.st_ino != reached.st_ino)
        return QString();
    return path;
}

// `path` (a place beside the folder, in `parent`) in the folder `at` instead.
QString placeIn(const QString& at, const QString& path)
{
    return at + QLatin1Char('/') + QFileInfo(path).fileName();
}

// The disk of the open entry `fd` keeps an owner per file (as ProtectedLinks asks it).
bool keepsOwnersOf(int fd) { return fd < 0 || keepsModesPerFile(fd); }

}  // namespace

HeldFolder::HeldFolder(const QString& folder)
{
    auto held = std::make_shared<Held>();
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (struct stat holder {}; ::geteuid() == 0 && ::stat(steps::encoded(QFileInfo(path).absolutePath()).constData(), &holder) == 0)
        held->holderOwner = holder.st_uid;
    // A folder that is a link, or lies below one, is held where it really is (folderPlacesFor): each
    // link looked at once, through one opening of it, whose owner is judged and whose target is followed.
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray bytes = steps::encoded(path);
        const steps::Fd link(::open(bytes.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!link.valid() || ::fstat(link.get(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(link.get(), "", target.data(), size_t(target.size()));
        if (length <= 0)
            break;
        target.truncate(length);
        held->links.append(SeenEntry{bytes, st.st_uid, keepsOwnersOf(link.get())});
        const QString to = QFile::decodeName(target);
        path = QDir::cleanPath(QDir::isAbsolutePath(to) ? to : QFileInfo(path).absolutePath() + QLatin1Char('/') + to);
    }
    m_places = folderPlacesAt(path);
    m_at = m_places;
    held->name = steps::encoded(m_places.name);
    held->parent = steps::Fd(::open(steps::encoded(m_places.parent).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (held->parent.valid() && ::fstat(held->parent.get(), &st) == 0) {
        held->parentDevice = qulonglong(st.st_dev);
        held->parentNumber = qulonglong(st.st_ino);
        held->parentStat = st;
        held->parentSeen = true;
        held->entry = SeenEntry{steps::encoded(m_places.parent), st.st_uid, keepsOwnersOf(held->parent.get())};
        if (::fstatat(held->parent.get(), held->name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            held->present = true;
            held->folder = S_ISDIR(st.st_mode);
            held->entryIsLink = S_ISLNK(st.st_mode);
            held->device = qulonglong(st.st_dev);
            held->number = qulonglong(st.st_ino);
            const steps::Fd entry(::openat(held->parent.get(), held->name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            held->entry = SeenEntry{steps::encoded(m_places.target), st.st_uid, keepsOwnersOf(entry.get())};
        }
        if (held->folder) {
            held->self = steps::Fd(::openat(held->parent.get(), held->name.constData(),
                                            O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat self {};
            // (Renamed between the two looks: held, and judged, as it is now.)
            if (held->self.valid() && ::fstat(held->self.get(), &self) == 0) {
                held->number = qulonglong(self.st_ino), held->device = qulonglong(self.st_dev);
                held->entry = SeenEntry{steps::encoded(m_places.target), self.st_uid, keepsOwnersOf(held->self.get())};
            }
        }
        held->parentAt = reachedThrough(held->parent.get());
        held->selfAt = reachedThrough(held->self.get());
        const QByteArray parentPath = held->parentAt.isEmpty() ? steps::encoded(m_places.parent) : steps::encoded(held->parentAt);
        held->parentWritable = ::faccessat(AT_FDCWD, parentPath.constData(), W_OK | X_OK, AT_EACCESS) == 0 || errno != EACCES;
    }
    if (!held->parentAt.isEmpty()) {
        m_at.parent = held->parentAt;
        m_at.target = placeIn(held->parentAt, m_places.target);
        m_at.next = placeIn(held->parentAt, m_places.next);
        m_at.old = placeIn(held->parentAt, m_places.old);
        m_at.record = placeIn(held->parentAt, m_places.record);
        m_at.known = placeIn(held->parentAt, m_places.known);
        m_at.stamps = placeIn(held->parentAt, m_places.stamps);
    }
    m_held = std::move(held);
}

std::optional<OthersEntry> HeldFolder::refusedLink() const
{
    // (A link that came under the name while the links before it were followed: judged as a link that
    // leads to nothing held.)
    if (m_held->entryIsLink) {
        QList<SeenEntry> links = m_held->links;
        links.append(m_held->entry);
        return core::refusedLink(links, m_held->entry, m_held->holderOwner);
    }
    return core::refusedLink(m_held->links, m_held->entry, m_held->holderOwner);
}

std::optional<OthersEntry> HeldFolder::unreplaceable() const
{
    if (!m_held->folder)
        return std::nullopt;
    return unreplaceableFolder(m_held->entry, m_held->parentSeen ? &m_held->parentStat : nullptr, m_held->parentWritable);
}

QByteArray HeldFolder::inFolder(const EntryPath& relative) const
{
    const QByteArray top = m_held->selfAt.isEmpty() ? steps::encoded(m_at.target) : steps::encoded(m_held->selfAt);
    return relative.isEmpty() ? top : top + '/' + relative.bytes();
}

bool HeldFolder::hadFolder() const { return m_held->folder; }

std::optional<OthersEntry> HeldFolder::putUnderName(bool* own, const QByteArray& standsAt) const
{
    if (own)
        *own = false;
    if (!m_held->parent.valid())
        return std::nullopt;
    const int parent = m_held->parent.get();
    struct stat st {};
    if (standsAt.isEmpty() ? ::fstatat(parent, m_held->name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
                           : ::lstat(standsAt.constData(), &st) != 0)
        return std::nullopt;
    if (m_held->present && qulonglong(st.st_dev) == m_held->device && qulonglong(st.st_ino) == m_held->number)
        return std::nullopt;
    // (A folder of the user's own is the user's doing, as what is written into the folder meanwhile.)
    const bool mine = st.st_uid == ::geteuid() || !keepsOwnersPerFile(parent);
    if (mine && S_ISDIR(st.st_mode))
        return std::nullopt;
    if (mine) {
        if (own)
            *own = true;
        return std::nullopt;
    }
    return OthersEntry{m_places.target, st.st_uid};
}

bool HeldFolder::sameAs(const HeldFolder& other) const
{
    const Held& a = *m_held;
    const Held& b = *other.m_held;
    return a.parent.valid() == b.parent.valid() && a.parentDevice == b.parentDevice && a.parentNumber == b.parentNumber
           && a.name == b.name && a.present == b.present && a.folder == b.folder && a.device == b.device && a.number == b.number;
}

}  // namespace core
