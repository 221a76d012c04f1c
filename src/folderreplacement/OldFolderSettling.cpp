#include "folderreplacement/OldFolderSettling.h"

#include "folderreplacement/DiskKind.h"
#include "folderreplacement/FolderSteps.h"
#include "folderreplacement/SameBytes.h"
#include "folderreplacement/TreeRemoval.h"

#include <QHash>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

using namespace steps;

namespace {

bool sameBytesAt(int folderA, const QByteArray& a, int folderB, const QByteArray& b)
{
    const Fd fa(::openat(folderA, a.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    const Fd fb(::openat(folderB, b.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    return fa.valid() && fb.valid() && sameBytes(fa.get(), fb.get());
}

// The entry `path` below the open folder `folder` (no link on the way, the entry itself not followed).
bool statBeneath(int folder, const EntryPath& path, struct stat* st)
{
    const Fd in(openBeneath(folder, path.parent()));
    return in.valid() && ::fstatat(in.get(), path.name().constData(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Renames the entry `name` of `oldFd` to `placed` in `target`. (A folder moved into another folder takes
// its ".." along: it is written too.)
bool renameOut(int oldFd, const QByteArray& name, int target, const QByteArray& placed)
{
    const auto rename = [&] { return ::renameat(oldFd, name.constData(), target, placed.constData()) == 0; };
    struct stat self {};
    const Fd moving(::fstatat(oldFd, name.constData(), &self, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(self.st_mode)
                        ? openFolderAt(oldFd, name)
                        : -1);
    return moving.valid() ? inWritableFolder(moving.get(), rename) : rename();
}

class Settler {
public:
    explicit Settler(const Settling& s) : m_s(s)
    {
        // What was known, by the folder it lies in.
        for (auto it = s.known->files.cbegin(); it != s.known->files.cend(); ++it)
            m_children[it.key().parent()].insert(it.key().name());
        for (const EntryPath& folder : s.known->folders)
            if (!folder.isEmpty())
                m_children[folder.parent()].insert(folder.name());
    }

    bool folder(const EntryPath& relative, int oldFd);
    // Each folder of the kept folder gets its final mode, once nothing kept aside is left in the old one.
    void finishKeptFolder();

private:
    // The very copy the replacement took of `k`, unchanged since.
    bool isVeryCopy(const struct stat& placed, const KnownFile& k) const
    {
        // (Only what was taken, by a hard link or a copy, has a copy of its own.)
        if (!(k.linked || k.copied) || S_ISDIR(placed.st_mode) || placed.st_size != k.size
            || qint64(placed.st_mtim.tv_sec) * 1000000000 + placed.st_mtim.tv_nsec != k.modified)
            return false;
        // (A file taken by a hard link keeps its number where the disk is mounted anew: a disk with hard
        // links keeps its file numbers, if not its device number.)
        if (!m_s.byNumbers)
            return !k.linked || qulonglong(placed.st_ino) == k.number;
        // (A copy is another file than the one it was taken from: that one is the file itself, moved in.)
        const bool original = qulonglong(placed.st_dev) == k.device && qulonglong(placed.st_ino) == k.number;
        return k.copied ? !original : original;
    }
    // The folder `relative` of the folder in place, open; made as the old folder's when `make` and
    // missing. -1 when it is not there, or a level of it is no real folder.
    int intoFolder(const EntryPath& relative, bool make);
    // Moves `name` of the open old folder `oldFd` into the folder in place as `to`: over what stands
    // there when `over`, else under a free name where something does.
    bool place(int oldFd, const QByteArray& name, const EntryPath& to, bool over, bool tell);
    bool goes(int oldFd, const QByteArray& name);
    // Moves `name` of the open old folder `oldFd` (at `path`) into the kept folder under its path.
    bool keepAside(int oldFd, const QByteArray& name, const EntryPath& path);
    // The folder `relative` of the kept folder, open; made (private) where it is missing. -1 when a
    // level of it is no real folder.
    int keptFolderAt(const EntryPath& relative);
    // The file `path` of the old folder (as `st`) is one file with what the folder in place holds where
    // the replacement took it under another name, or with what the kept folder holds at its path.
    bool inPlaceAlready(const EntryPath& path, const struct stat& st) const;
    // What was taken under its own name and is no longer in the old folder (deleted or renamed while it
    // was replaced) goes from the folder in place too, where it is the very copy taken.
    void dropVanished(const EntryPath& relative, int intoFd, const QSet<QByteArray>& present);

    // The test hook: the program stops here (and is taken to have stopped, whatever follows).
    bool stop() const
    {
        if (!stopsHere(nullptr))
            return false;
        if (m_s.stopped)
            *m_s.stopped = true;
        return true;
    }

    const Settling& m_s;
    QHash<EntryPath, QSet<QByteArray>> m_children;
};

int Settler::intoFolder(const EntryPath& relative, bool make)
{
    int fd = ::fcntl(m_s.intoFolder, F_DUPFD_CLOEXEC, 0);
    if (relative.isEmpty())
        return fd;
    EntryPath path;
    for (const QByteArray& name : relative.levels()) {
        path = path.joined(name);
        int next = openFolderAt(fd, name);
        if (next < 0 && errno == ENOENT && make) {
            struct stat like {};
            const Fd old(openBeneath(m_s.oldFolder, path));
            if (!old.valid() || ::fstat(old.get(), &like) != 0)
                like.st_mode = 0700;
            if (!stop()
                && inWritableFolder(fd, [&] { return ::mkdirat(fd, name.constData(), 0700) == 0; })) {
                next = openFolderAt(fd, name);
                if (next >= 0)
                    ::fchmod(next, like.st_mode & 07777);
            }
        }
        ::close(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    return fd;
}

bool Settler::place(int oldFd, const QByteArray& name, const EntryPath& to, bool over, bool tell)
{
    EntryPath folder = to.parent();
    Fd into(intoFolder(folder, true));
    if (!into.valid()) {
        // (The folder in place has something else on the way: the entry goes to its top.)
        folder = EntryPath();
        into = Fd(intoFolder(EntryPath(), false));
        over = false;
        tell = true;
    }
    if (!into.valid())
        return false;
    QByteArray placed = to.name();
    struct stat there {};
    if (::fstatat(into.get(), placed.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && (!over || S_ISDIR(there.st_mode))) {
        // (No free name to be had: it stays where it is.)
        placed = freeNameAt(into.get(), to.name());
        if (placed.isEmpty())
            return false;
        tell = true;
    }
    if (stop())
        return false;
    const int target = into.get();
    const bool moved = inWritableFolder(target, [&] { return renameOut(oldFd, name, target, placed); });
    if (moved && tell && m_s.told)
        *m_s.told << folder.joined(placed);
    return moved;
}

int Settler::keptFolderAt(const EntryPath& relative)
{
    int fd = ::fcntl(m_s.keptFolder, F_DUPFD_CLOEXEC, 0);
    for (const QByteArray& name : relative.levels()) {
        if (fd < 0)
            return -1;
        int next = openFolderAt(fd, name);
        if (next < 0 && errno == ENOENT && !stop() && ::mkdirat(fd, name.constData(), 0700) == 0)
            next = openFolderAt(fd, name);
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool Settler::keepAside(int oldFd, const QByteArray& name, const EntryPath& path)
{
    if (m_s.keptFolder < 0)
        return false;
    const Fd into(keptFolderAt(path.parent()));
    if (!into.valid())
        return false;
    QByteArray placed = path.name();
    struct stat there {};
    // (Something else under its name there: beside it.)
    if (::fstatat(into.get(), placed.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        placed = freeNameAt(into.get(), path.name());
        if (placed.isEmpty())
            return false;
    }
    if (stop())
        return false;
    const bool moved = renameOut(oldFd, name, into.get(), placed);
    if (moved && m_s.keptAway)
        *m_s.keptAway << path.parent().joined(placed);
    return moved;
}

bool Settler::inPlaceAlready(const EntryPath& path, const struct stat& st) const
{
    auto same = [&](int folder, const EntryPath& at) {
        struct stat other {};
        return folder >= 0 && statBeneath(folder, at, &other) && other.st_dev == st.st_dev && other.st_ino == st.st_ino;
    };
    const auto took = m_s.known->tookAs.constFind(path);
    return (took != m_s.known->tookAs.cend() && same(m_s.intoFolder, *took)) || same(m_s.keptFolder, path);
}

void Settler::finishKeptFolder()
{
    if (m_s.keptFolder < 0)
        return;
    QSet<EntryPath> folders{EntryPath()};
    for (const EntryPath& kept : m_s.known->keptAside) {
        struct stat st {};
        if (statBeneath(m_s.oldFolder, kept, &st))
            return;
        for (EntryPath at = kept.parent(); !at.isEmpty(); at = at.parent())
            folders.insert(at);
    }
    for (const EntryPath& folder : std::as_const(folders)) {
        const Fd fd(openBeneath(m_s.keptFolder, folder));
        const Fd in(m_s.intoFolder >= 0 ? openBeneath(m_s.intoFolder, folder) : -1);
        const Fd old(openBeneath(m_s.oldFolder, folder));
        struct stat like {};
        if (fd.valid() && ((in.valid() && ::fstat(in.get(), &like) == 0) || (old.valid() && ::fstat(old.get(), &like) == 0)))
            ::fchmod(fd.get(), like.st_mode & 07777);
    }
}

bool Settler::goes(int oldFd, const QByteArray& name)
{
    if (!m_s.remove)
        return true;
    return !stop() && ::unlinkat(oldFd, name.constData(), 0) == 0;
}

void Settler::dropVanished(const EntryPath& relative, int intoFd, const QSet<QByteArray>& present)
{
    if (intoFd < 0)
        return;
    for (const QByteArray& at : m_children.value(relative)) {
        if (present.contains(at))
            continue;
        const EntryPath path = relative.joined(at);
        if (m_s.known->folders.contains(path)) {
            const Fd sub(openFolderAt(intoFd, at));
            if (!sub.valid())
                continue;
            dropVanished(path, sub.get(), {});
            if (!stop())
                inWritableFolder(intoFd, [&] { return ::unlinkat(intoFd, at.constData(), AT_REMOVEDIR) == 0; });
            continue;
        }
        const KnownFile k = m_s.known->files.value(path);
        struct stat placed {};
        if (k.ownName && ::fstatat(intoFd, at.constData(), &placed, AT_SYMLINK_NOFOLLOW) == 0 && isVeryCopy(placed, k)
            && !stop())
            inWritableFolder(intoFd, [&] { return ::unlinkat(intoFd, at.constData(), 0) == 0; });
    }
}

bool Settler::folder(const EntryPath& relative, int oldFd)
{
    struct stat self {};
    if (::fstat(oldFd, &self) != 0)
        return false;
    // (It goes: a folder of it that cannot be read or written is made so.)
    if ((self.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(oldFd, (self.st_mode & 07777) | S_IRWXU);
    QList<QByteArray> names;
    if (!namesIn(oldFd, &names))
        return false;
    const Fd into(intoFolder(relative, false));
    bool ok = true;
    QSet<QByteArray> present;
    for (const QByteArray& name : std::as_const(names)) {
        const EntryPath path = relative.joined(name);
        present.insert(name);
        struct stat st {};
        if (::fstatat(oldFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        // Kept aside: into the kept folder, whatever it is now.
        if (m_s.known->keptAside.contains(path)) {
            ok = keepAside(oldFd, name, path) && ok;
            continue;
        }
        // Carried on purpose (a folder with everything below it): into its place in the new folder, told
        // only where that is taken.
        if (const auto carried = m_s.known->carried.constFind(path); carried != m_s.known->carried.cend()) {
            ok = place(oldFd, name, *carried, false, false) && ok;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != m_s.device || isMountRoot(oldFd, name)) {
                ok = false;
                continue;
            }
            if (!m_s.known->folders.contains(path)) {
                ok = place(oldFd, name, path, false, true) && ok;
                continue;
            }
            const Fd child(m_s.remove ? openFolderToEmpty(oldFd, name.constData(), st) : openFolderAt(oldFd, name));
            const bool emptied = child.valid() && folder(path, child.get());
            ok = emptied && ok;
            if (emptied && m_s.remove)
                ok = !stop() && ::unlinkat(oldFd, name.constData(), AT_REMOVEDIR) == 0 && ok;
            continue;
        }
        const auto found = m_s.known->files.constFind(path);
        const bool isKnown = found != m_s.known->files.cend();
        struct stat placed {};
        const bool hasPlaced = into.valid() && ::fstatat(into.get(), name.constData(), &placed, AT_SYMLINK_NOFOLLOW) == 0;
        // One file in both: its bytes are in the folder in place.
        const bool samePlaced = hasPlaced && placed.st_dev == st.st_dev && placed.st_ino == st.st_ino;
        // Taken by a hard link: its bytes were in the new folder at the swap, whatever the user did there
        // since.
        const bool linkedWhenTaken = isKnown && found->linked && m_s.byNumbers && found->device == qulonglong(st.st_dev)
                                     && found->number == qulonglong(st.st_ino);
        if (samePlaced || linkedWhenTaken || inPlaceAlready(path, st)) {
            ok = goes(oldFd, name) && ok;
            continue;
        }
        if (isKnown && sameFile(*found, knownFileOf(st, false), m_s.byNumbers)) {
            // A file copied where times are coarse may have been written again within the same tick,
            // keeping its size, even while it was read: its bytes tell. The original is never older than
            // a copy taken of it: it goes over the very copy, and comes in under a free name where the
            // copy in place was changed since.
            if (found->copied && found->ownName && hasPlaced && S_ISREG(st.st_mode) && S_ISREG(placed.st_mode)
                && !sameBytesAt(oldFd, name, into.get(), name)) {
                ok = place(oldFd, name, path, isVeryCopy(placed, *found), true) && ok;
                continue;
            }
            ok = goes(oldFd, name) && ok;
            continue;
        }
        // Not as the replacement knew it: the user's. Over the very copy that was taken of it, else
        // where nothing stands, else under a free name.
        const bool over = isKnown && found->ownName && hasPlaced && isVeryCopy(placed, *found);
        ok = place(oldFd, name, path, over, true) && ok;
    }
    // (Only right after the swap: a removal takes what was known from the old folder itself.)
    if (!m_s.remove)
        dropVanished(relative, into.get(), present);
    return ok;
}

// The entry `path` below the open folder `folder` is `file` as it was recorded (its size and its time to
// the nanosecond); with `plain`, only a plain file.
bool holdsAsRecorded(int folder, const EntryPath& path, const KnownFile& file, bool plain)
{
    struct stat st {};
    return statBeneath(folder, path, &st) && (!plain || S_ISREG(st.st_mode)) && sameFile(file, knownFileOf(st, false), false);
}

// The open folder `folder` holds one of the files left out of the replacement as it was: the old folder
// holds them, the replacement does not.
bool holdsFileLeftOut(int folder, const KnownRecord& known)
{
    for (auto it = known.files.cbegin(); it != known.files.cend(); ++it)
        if (!(it->ownName || it->linked || it->copied) && holdsAsRecorded(folder, it.key(), *it, false))
            return true;
    return false;
}

// The open folder `folder` holds the folders the replacement made for what it carried, and some of what
// was carried or of those folders, where a store without hard links carried anything. (Before the carry
// the old folder holds them too; settled into the folder in place, what the replacement holds then goes
// and nothing of the user's moves.)
bool isCarriedInto(int folder, const KnownRecord& known)
{
    bool holds = false;
    for (const EntryPath& to : known.carried) {
        struct stat st {};
        const EntryPath in = to.parent();
        if (!in.isEmpty() && !(statBeneath(folder, in, &st) && S_ISDIR(st.st_mode)))
            return false;
        holds = holds || !in.isEmpty() || statBeneath(folder, to, &st);
    }
    return holds;
}

}  // namespace

bool settleOldFolder(const Settling& settling)
{
    Settler settler(settling);
    const bool settled = settler.folder(EntryPath(), settling.oldFolder);
    settler.finishKeptFolder();
    return settled;
}

namespace {

// The open folder `folder` (as `self`) is the folder `identity` by itself (see isReplacementBySelf).
bool isFolderBySelf(int folder, const struct stat& self, const FolderIdentity& identity, const KnownRecord& known)
{
    // (A file it took by a hard link: the disk has them, and keeps its file numbers.)
    bool keepsNumbers = keepsFileNumbers(folder);
    for (const KnownFile& file : known.files)
        keepsNumbers = keepsNumbers || file.linked;
    // (Numbers on another device, as of a disk plugged in again, tell nothing: its birth time does.)
    keepsNumbers = keepsNumbers && identity.number != 0 && qulonglong(self.st_dev) == identity.device;
    const qint64 born = identity.born < 0 ? -1 : birthTimeOf(folder);
    if (!keepsNumbers && born < 0)
        return false;
    return (!keepsNumbers || qulonglong(self.st_ino) == identity.number) && (born < 0 || born == identity.born);
}

}  // namespace

bool isReplacementBySelf(int folder, const struct stat& self, const KnownRecord& known)
{
    return isFolderBySelf(folder, self, FolderIdentity{known.device, known.number, known.born}, known);
}

bool isOldFolderBySelf(int folder, const struct stat& self, const KnownRecord& known)
{
    return isFolderBySelf(folder, self, known.old, known);
}

bool isRecordedReplacement(int folder, const struct stat& self, const KnownRecord& known)
{
    // Its own number or birth time: whatever the user changed in it since.
    if (isReplacementBySelf(folder, self, known))
        return true;
    if (known.marks.isEmpty()) {
        // (By its number alone only where the disk gives no birth time: a number is given again to a
        // folder made after the replacement went, a birth time is not.)
        if (known.born < 0 && qulonglong(self.st_dev) == known.device && qulonglong(self.st_ino) == known.number)
            return true;
        // (Its number changed with the disk. It is the replacement where it holds none of the files left
        // out of it, which the old folder holds as they were, and it holds a file taken under its own
        // name as it was taken (a size and a time to the nanosecond, which a record made elsewhere cannot
        // know of the user's files), or one taken under another name, which the old folder does not hold
        // there, or what it carried (isCarriedInto), or nothing at all.)
        if (holdsFileLeftOut(folder, known))
            return false;
        bool confirmed = false;
        for (auto it = known.files.cbegin(); it != known.files.cend() && !confirmed; ++it)
            confirmed = it->ownName && holdsAsRecorded(folder, it.key(), *it, false);
        for (auto it = known.tookAs.cbegin(); it != known.tookAs.cend() && !confirmed; ++it) {
            const auto file = known.files.constFind(it.key());
            confirmed = file != known.files.cend() && holdsAsRecorded(folder, it.value(), *file, true);
        }
        QList<QByteArray> names;
        return confirmed || isCarriedInto(folder, known) || (namesIn(folder, &names) && names.isEmpty());
    }
    // (The stored manifest and the material list as written: a record with marks names both.)
    for (const QString& always : alwaysWrittenFiles()) {
        const auto mark = known.marks.constFind(EntryPath::fromText(always));
        if (mark == known.marks.cend() || !holdsAsRecorded(folder, mark.key(), *mark, true))
            return false;
    }
    // (Every other file written into it anew, as written. The user may have changed a stored document
    // since: it is the replacement then where it holds none of the files left out of it as they were.)
    for (auto it = known.marks.cbegin(); it != known.marks.cend(); ++it)
        if (!holdsAsRecorded(folder, it.key(), *it, true))
            return !holdsFileLeftOut(folder, known);
    return true;
}

}  // namespace core
