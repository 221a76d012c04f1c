#include "folderreplacement/HeldFolder.h"

#include "folderreplacement/DiskKind.h"
#include "folderreplacement/FolderSteps.h"

#include <QFileInfo>

#include <cerrno>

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

}  // namespace

HeldFolder::HeldFolder(const QString& folder) : m_places(folderPlacesFor(folder)), m_at(m_places)
{
    auto held = std::make_shared<Held>();
    held->name = steps::encoded(m_places.name);
    held->parent = steps::Fd(::open(steps::encoded(m_places.parent).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (held->parent.valid() && ::fstat(held->parent.get(), &st) == 0) {
        held->parentDevice = qulonglong(st.st_dev);
        held->parentNumber = qulonglong(st.st_ino);
        if (::fstatat(held->parent.get(), held->name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            held->present = true;
            held->folder = S_ISDIR(st.st_mode);
            held->device = qulonglong(st.st_dev);
            held->number = qulonglong(st.st_ino);
        }
        if (held->folder) {
            held->self = steps::Fd(::openat(held->parent.get(), held->name.constData(),
                                            O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat self {};
            // (Renamed between the two looks: held as it is now.)
            if (held->self.valid() && ::fstat(held->self.get(), &self) == 0)
                held->number = qulonglong(self.st_ino), held->device = qulonglong(self.st_dev);
        }
        held->parentAt = reachedThrough(held->parent.get());
        held->selfAt = reachedThrough(held->self.get());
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
