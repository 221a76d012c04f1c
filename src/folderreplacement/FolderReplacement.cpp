#include "folderreplacement/FolderReplacement.h"

#include "folderreplacement/CopyStampFile.h"
#include "folderreplacement/DiskKind.h"
#include "core/DiskSync.h"
#include "folderreplacement/FileAttributes.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderSteps.h"
#include "folderreplacement/HeldFolder.h"
#include "folderreplacement/OldFolderSettling.h"
#include "folderreplacement/OthersEntries.h"
#include "folderreplacement/ProtectedLinks.h"
#include "folderreplacement/ReplacementRecord.h"
#include "folderreplacement/SetAsideLeftovers.h"
#include "core/ShortList.h"
#include "core/SystemReason.h"
#include "folderreplacement/TreeRemoval.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <limits.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace core {

namespace {

using namespace steps;

constexpr size_t kPiece = 1 << 20;
// How often a source that changes while it is copied is copied before it is refused.
constexpr int kCopyAttempts = 3;

QString reasonOf(int number) { return systemReason(number); }

QString hashOf(const QString& name) { return replacementHashOf(name); }

bool lstatOf(const QByteArray& path, struct stat* st) { return ::lstat(path.constData(), st) == 0; }
bool lstatOf(const QString& path, struct stat* st) { return lstatOf(encoded(path), st); }

bool isRealFolder(const QByteArray& path)
{
    struct stat st {};
    return lstatOf(path, &st) && S_ISDIR(st.st_mode);
}
bool isRealFolder(const QString& path) { return isRealFolder(encoded(path)); }

bool entryExists(const QByteArray& path)
{
    struct stat st {};
    return lstatOf(path, &st);
}
bool entryExists(const QString& path) { return entryExists(encoded(path)); }

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool isMountBoundary(int errorNumber) { return errorNumber == EXDEV || errorNumber == EBUSY; }

bool removeFile(const QByteArray& path, QString* error = nullptr)
{
    if (!entryExists(path))
        return true;
    if (stopsHere(error))
        return false;
    return ::unlink(path.constData()) == 0 || failedErrno(error);
}
bool removeFile(const QString& path, QString* error = nullptr) { return removeFile(encoded(path), error); }

bool renameEntry(const QString& from, const QString& to, int* errorNumber, QString* error)
{
    if (stopsHere(error)) {
        *errorNumber = 0;
        return false;
    }
    if (::rename(encoded(from).constData(), encoded(to).constData()) == 0)
        return true;
    *errorNumber = errno;
    return failedErrno(error);
}

// Renames `from` to `to` where nothing has that name, in one rename that replaces nothing where the
// file system has it (else a plain rename, as renameEntry).
bool renameNew(const QString& from, const QString& to, int* errorNumber, QString* error)
{
    if (hooks::folderExchangeRefused())
        return renameEntry(from, to, errorNumber, error);
    if (stopsHere(error)) {
        *errorNumber = 0;
        return false;
    }
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        if (::rename(encoded(from).constData(), encoded(to).constData()) == 0)
            return true;
    }
    *errorNumber = errno;
    return failedErrno(error);
}

bool syncParent(const QString& parent, QString* error)
{
    if (stopsHere(error))
        return false;
    return syncFolderToDisk(parent, error);
}

// Writes all of `bytes` to `fd`, a counted operation for each piece.
bool writeAll(int fd, const char* data, size_t size, QString* error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failedErrno(error);
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Gives the open file or folder `fd` the owner and group of `like` where this user may: root may;
// another user keeps it as its own, with the group where it is a member of that group.
void giveOwner(int fd, uid_t owner, gid_t group)
{
    if (::fchown(fd, owner, group) == 0)
        return;
    if (::fchown(fd, uid_t(-1), group) != 0)
        return;  // (the user's own group, then)
}

void giveOwner(int fd, const struct stat& like) { giveOwner(fd, like.st_uid, like.st_gid); }

// The open file or folder `fd`, made anew by this user, gets the owner and group of `like`: false when
// it cannot have them (another user's, or a group this user is not in).
bool ownedLike(int fd, const struct stat& like)
{
    giveOwner(fd, like);
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_uid == like.st_uid && st.st_gid == like.st_gid;
}

// Why an entry can be neither linked nor moved.
QString otherUsersReason() { return QStringLiteral("属于其他用户"); }

// Why a file that changed on every copy of it was not copied.
QString changedWhileCopiedReason() { return QStringLiteral("文件在复制期间被修改"); }

// The entry `from` of the folder (as `st`) named with why it cannot be taken: "文件【a/b】属于其他用户".
QString namedEntry(const EntryPath& from, const struct stat& st, const QString& why)
{
    return (S_ISDIR(st.st_mode) ? QStringLiteral("文件夹【") : QStringLiteral("文件【")) + from.text() + QStringLiteral("】") + why;
}

// The system refused this user, with `number`, a change of what belongs to `owner` because it is
// another user's.
bool refusedAsOthers(uid_t owner, int number) { return number == EACCES && owner != ::geteuid(); }

// Why this user may not change what belongs to `owner`, the system having refused it with `number`.
QString refusalFor(uid_t owner, int number)
{
    return refusedAsOthers(owner, number) ? otherUsersReason() : reasonOf(number);
}

// This user may `access` (W_OK, X_OK) the file or folder at `path` (as `st`), or may make it so: it is
// its owner (a read-only folder of its own is made writable where it must be). Else `number` says why.
bool mayAccess(const QByteArray& path, const struct stat& st, int access, int* number)
{
    if (::faccessat(AT_FDCWD, path.constData(), access, AT_EACCESS) == 0)
        return true;
    *number = errno;
    return errno == EACCES && st.st_uid == ::geteuid();
}

// Why nobody but an administrator may change the entry at `path` (an immutable or append-only one:
// it can be neither linked, nor moved, nor removed); "" when it has no such flag.
QString flagsRefusal(const QByteArray& path)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, 0, &sx) != 0)
        return QString();
    const quint64 fixedFlags = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    if (!(sx.stx_attributes_mask & sx.stx_attributes & fixedFlags))
        return QString();
    return QStringLiteral("设置了不可修改属性,需由管理员清除后重新保存");
}

// The mount of the folder at `path` takes no writes.
bool onReadOnlyMount(const QByteArray& path)
{
    struct statvfs vfs {};
    return ::statvfs(path.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
}

// Why a folder of the folder that is a mount point (at `path`) cannot go with the old folder, with the
// reason where its mount takes no writes.
QString mountPointWhy(const QByteArray& path)
{
    return QStringLiteral("是挂载点") + (onReadOnlyMount(path) ? QStringLiteral(",") + reasonOf(EROFS) : QString());
}

// The same, the folder `relative` named; the folder itself ("") only where its mount takes no writes
// (the caller says it is a mount point).
QString mountPointReason(const QString& relative, const QByteArray& path)
{
    if (relative.isEmpty())
        return onReadOnlyMount(path) ? reasonOf(EROFS) : QString();
    return QStringLiteral("文件夹【") + relative + QStringLiteral("】") + mountPointWhy(path);
}

// Every entry of another user's under the names of the replacement's places (and under the stamps'
// name, where it cannot be written over), named with its owner and who may remove them; "" when there
// is none (on a disk that keeps no owner per file, there is none). Looked at in `at`, named as `shown`.
QString othersPlacesReason(const FolderPlaces& at, const FolderPlaces& shown)
{
    const Fd parentFd(openFolder(at.parent));
    if (!parentFd.valid() || !keepsOwnersPerFile(parentFd.get()))
        return QString();
    const uid_t me = ::geteuid();
    QList<OthersEntry> theirs;
    const QList<std::pair<QString, QString>> places{
        {at.next, shown.next}, {at.old, shown.old}, {at.record, shown.record}, {at.known, shown.known}};
    for (const auto& [place, named] : places) {
        struct stat st {};
        if (lstatOf(place, &st) && st.st_uid != me)
            theirs.append(OthersEntry{named, st.st_uid});
    }
    // Another user's file under the name of the stamps kept beside the folder, which the store could not
    // write over (elsewhere it is written over).
    if (std::optional<OthersEntry> stamps = unreplaceableEntry(at.stamps)) {
        stamps->path = shown.stamps;
        theirs.append(*stamps);
    }
    return theirs.isEmpty() ? QString() : othersEntriesReason(theirs);
}

// Copies the open file `in` into a new file at `to` (made exclusively, with `mode`), synced. False with
// the reason; the new file is removed unless the test hook stopped the copy.
bool copyInto(int in, const QByteArray& to, mode_t mode, QString* error)
{
    if (stopsHere(error))
        return false;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0)
        return failedErrno(error);
    bool stopped = false;
    auto fail = [&](bool wasStopped) {
        stopped = wasStopped;
        ::close(out);
        if (!stopped)
            ::unlink(to.constData());
        return false;
    };
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), kPiece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failedErrno(error);
            return fail(false);
        }
        if (n == 0)
            break;
        if (stopsHere(error))
            return fail(true);
        if (!writeAll(out, buffer.get(), size_t(n), error))
            return fail(false);
    }
    if (stopsHere(error))
        return fail(true);
    QString syncError;
    if (hooks::fileSyncFailureTaken(&syncError)) {
        failed(error, syncError);
        return fail(false);
    }
    if (::fsync(out) != 0) {
        failedErrno(error);
        return fail(false);
    }
    // The copy is on the disk: the memory that held it is given back, for the next copy to use (a
    // store of 200 MB would otherwise take 200 MB of fresh memory, which a virtual machine may first
    // have to get back from its host: several times as long as the copy itself).
    ::posix_fadvise(out, 0, 0, POSIX_FADV_DONTNEED);
    if (::close(out) != 0) {
        failedErrno(error);
        ::unlink(to.constData());
        return false;
    }
    return true;
}

// The open folder `fd`, or a folder below it, is a mount point (another device, or the root of a
// mount of the same one); links are not followed. `found`: the first one, by path below `relative`.
bool holdsMountPoint(int fd, dev_t device, const QString& relative = QString(), QString* found = nullptr)
{
    QList<QByteArray> names;
    if (!namesIn(fd, &names))
        return false;
    for (const QByteArray& name : std::as_const(names)) {
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            continue;
        const QString path = relative.isEmpty() ? nameText(name) : relative + QLatin1Char('/') + nameText(name);
        if (st.st_dev != device || isMountRoot(fd, name)) {
            if (found)
                *found = path;
            return true;
        }
        const Fd child(openFolderAt(fd, name));
        if (child.valid() && holdsMountPoint(child.get(), device, path, found))
            return true;
    }
    return false;
}

// The folder at `path`, or a folder below it, is a mount point (`found`: which, below `path`).
bool folderHoldsMountPoint(const QString& path, dev_t device, QString* found = nullptr)
{
    const Fd fd(openFolder(path));
    return fd.valid() && holdsMountPoint(fd.get(), device, QString(), found);
}

const QRegularExpression& placeName()
{
    static const QRegularExpression re(QStringLiteral("^\\.velmora-([0-9a-f]{16})\\.(next|old|name|known)$"));
    return re;
}

// The name of a folder beside the folder `name` that what a replacement kept aside goes into:
// "<name>.未整理N", or "存储目录.未整理N" where the folder's name left no room for the mark.
bool isKeptFolderName(const QByteArray& kept, const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^(.+)\\.未整理[1-9][0-9]{0,8}$"));
    const QString text = QString::fromUtf8(kept);
    const QRegularExpressionMatch match = re.match(text);
    return text.toUtf8() == kept && match.hasMatch()
           && (match.captured(1) == name || match.captured(1) == QStringLiteral("存储目录"));
}

// Opens the kept folder `kept` of the open folder `parentFd`, made anew (private) where it is missing;
// -1 where it is no folder of the running user's own.
int openKeptFolder(int parentFd, const QByteArray& kept)
{
    int fd = openFolderAt(parentFd, kept);
    if (fd < 0 && errno == ENOENT && !stopsHere(nullptr) && ::mkdirat(parentFd, kept.constData(), 0700) == 0)
        fd = openFolderAt(parentFd, kept);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || (keepsOwnersPerFile(parentFd) && st.st_uid != ::geteuid()))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Writes a small file of the replacement's own beside the folder, synced with its folder.
bool writeSmall(const QString& path, const QByteArray& bytes, const QString& parent, QString* error)
{
    if (stopsHere(error))
        return false;
    // (Readable by its owner only: a record names every file of the folder.)
    const int out = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return failedErrno(error);
    bool ok = (::fchmod(out, 0600) == 0 || refusedForMountsOwner(out) || failedErrno(error))
              && writeAll(out, bytes.constData(), size_t(bytes.size()), error) && !stopsHere(error)
              && (::fsync(out) == 0 || failedErrno(error));
    if (::close(out) != 0 && ok)
        ok = failedErrno(error);
    if (!ok && (!error || *error != QLatin1String("interrupted")))
        ::unlink(encoded(path).constData());
    return ok && syncParent(parent, error);
}

// The folder at `path` by itself (not followed where it is a link), looked at without reading it (a
// folder may be one its owner can write but not read); nothing where it cannot be looked at.
FolderIdentity identityOf(const QByteArray& path)
{
    FolderIdentity identity;
    const Fd self(::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!self.valid() || ::fstat(self.get(), &st) != 0 || !S_ISDIR(st.st_mode))
        return identity;
    identity.device = qulonglong(st.st_dev);
    identity.number = qulonglong(st.st_ino);
    identity.born = birthTimeOf(self.get());
    return identity;
}
FolderIdentity identityOf(const QString& path) { return identityOf(encoded(path)); }

// Records every file, link and folder below the open folder `fd` (on `device`) as known.
void knowWhole(int fd, const EntryPath& relative, dev_t device, KnownRecord* known)
{
    QList<QByteArray> names;
    if (!namesIn(fd, &names))
        return;
    for (const QByteArray& name : std::as_const(names)) {
        const EntryPath path = relative.joined(name);
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            known->files.insert(path, knownFileOf(st, false));
            continue;
        }
        if (st.st_dev != device)
            continue;
        known->folders.insert(path);
        const Fd child(openFolderToEmpty(fd, name.constData(), st));
        if (child.valid())
            knowWhole(child.get(), path, device, known);
    }
}

// The mode a folder made by this program gets: what the user's file mode creation mask lets through.
mode_t madeFolderMode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mode_t(0777 & ~mask);
    }();
    return mode;
}

// The places of the replacement `hash` in `parent` (all but the folder's own name and path).
FolderPlaces placesBeside(const QString& parent, const QString& hash)
{
    FolderPlaces p;
    p.parent = parent;
    const QString base = parent + QStringLiteral("/.velmora-") + hash;
    p.next = base + QStringLiteral(".next");
    p.old = base + QStringLiteral(".old");
    p.record = base + QStringLiteral(".name");
    p.known = base + QStringLiteral(".known");
    p.stamps = base + QStringLiteral(".stamps");
    return p;
}

// ---- what the putting right cannot place: set aside under a visible name, and told

std::mutex setAsideMutex;
QStringList setAsideNotes;
QList<MovedInFile> movedInNotes;  // what an old folder held that was written into it meanwhile, now in the folder

void tellSetAside(const QString& path)
{
    const std::lock_guard<std::mutex> lock(setAsideMutex);
    setAsideNotes << path;
}

void tellMovedIn(const QString& folder, const QString& path)
{
    const std::lock_guard<std::mutex> lock(setAsideMutex);
    movedInNotes << MovedInFile{folder, path};
}

// Renames the entry `name` of the open folder `parentFd` (at `parent`) to a free visible name made from
// `base` ("新立(某项目).未整理1", ...) in one rename that follows no link; it is told.
void setAside(int parentFd, const QString& parent, const QByteArray& name, const QString& base)
{
    for (int n = 1; n < 10000; ++n) {
        const QString visible = base + QStringLiteral(".未整理") + QString::number(n);
        if (stopsHere(nullptr))
            return;
        const QByteArray to = encoded(visible);
        int renamed = hooks::folderExchangeRefused() ? (errno = EINVAL, -1)
                                                     : ::renameat2(parentFd, name.constData(), parentFd, to.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            // (A file system that takes no rename flags (a network or FUSE one): the name is looked at
            // first.)
            struct stat st {};
            if (::fstatat(parentFd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                errno = EEXIST;
            else if (errno == ENOENT)
                renamed = ::renameat(parentFd, name.constData(), parentFd, to.constData());
        }
        if (renamed == 0) {
            syncFolderToDisk(parent, nullptr);
            tellSetAside(parent + QLatin1Char('/') + visible);
            return;
        }
        if (errno == ENAMETOOLONG && base != QStringLiteral("存储目录")) {
            // (A long folder name leaves no room for the mark: a short name it is.)
            setAside(parentFd, parent, name, QStringLiteral("存储目录"));
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

// What stands under a name of the replacement's and is not of the kind made there: a link goes (the
// link itself, never what it names); anything else is set aside.
void dropUnlike(int parentFd, const QString& parent, const QByteArray& name, bool folder, const QString& base)
{
    struct stat st {};
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
        return;
    if (S_ISLNK(st.st_mode)) {
        if (!stopsHere(nullptr))
            ::unlinkat(parentFd, name.constData(), 0);
        return;
    }
    setAside(parentFd, parent, name, base);
}

// The entry (as `st`) of the open folder `fd` under a name of the replacement's is the running user's
// own: it owns it and, for a record, nobody else may write it. On a disk that keeps no owner per file
// every entry is: whoever may write there may change it directly.
bool isOwnEntry(int fd, const struct stat& st, bool record)
{
    if (!keepsOwnersPerFile(fd))
        return true;
    if (st.st_uid != ::geteuid())
        return false;
    return !record || !S_ISREG(st.st_mode) || isOwnRecord(fd, st);
}

bool isRealFolderAt(int parentFd, const QByteArray& name, struct stat* st = nullptr)
{
    struct stat own {};
    struct stat& s = st ? *st : own;
    return ::fstatat(parentFd, name.constData(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(s.st_mode);
}

// Settles the old folder `name` of the open folder `parentFd` into the open folder in place: what
// cannot be placed stays in it, and it is set aside.
void settleAside(int parentFd, const QString& parent, const QByteArray& name, int targetFd, const KnownRecord& known,
                 bool byNumbers, const QString& base, const QString& target)
{
    struct stat st {};
    const Fd old(openFolderAt(parentFd, name));
    if (!old.valid() || ::fstat(old.get(), &st) != 0)
        return;
    QList<EntryPath> told;
    // (What was kept aside goes into its folder first.)
    const Fd kept(known.keptIn.isEmpty() ? -1 : openKeptFolder(parentFd, known.keptIn));
    Settling settling;
    settling.oldFolder = old.get();
    settling.intoFolder = targetFd;
    settling.known = &known;
    settling.keptFolder = kept.get();
    settling.remove = true;
    settling.byNumbers = byNumbers;
    settling.device = st.st_dev;
    settling.told = &told;
    bool stopped = false;
    settling.stopped = &stopped;
    const bool settled = settleOldFolder(settling);
    for (const EntryPath& path : std::as_const(told))
        tellMovedIn(target, path.text());
    if (stopped || (settled && stopsHere(nullptr)))
        return;
    if (settled && ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0)
        return;
    setAside(parentFd, parent, name, base);
}

// The old folder this run set aside (its device and number), to be removed: the running user's own,
// whoever owns it (the folder it replaced may have been another user's).
struct SetAsideHere {
    qulonglong device = 0;
    qulonglong number = 0;
};

SetAsideHere setAsideHere(const QString& path)
{
    struct stat st {};
    return lstatOf(path, &st) ? SetAsideHere{qulonglong(st.st_dev), qulonglong(st.st_ino)} : SetAsideHere{};
}

// Settles the replacement `hash` in `parent` (see putRightReplacements). `byNumbers`: the disk was not
// mounted anew since the swap (a removal this run queued), so file numbers can be believed.
void putRight(const QString& parent, const QString& hash, bool byNumbers = false, const SetAsideHere& aside = {})
{
    const Fd parentFd(openFolder(parent));
    if (!parentFd.valid())
        return;
    const int at = parentFd.get();
    const QByteArray base = encoded(QStringLiteral(".velmora-") + hash);
    const QByteArray next = base + ".next";
    const QByteArray old = base + ".old";
    const QByteArray record = base + ".name";
    const QByteArray knownRecord = base + ".known";
    // Only the running user's own is believed; anything else under these names is another user's:
    // set aside where it can be, and nothing here is settled while it stays.
    QList<QByteArray> others;
    QList<QByteArray> unowned;  // leftover folders of another owner, ours only where our record knows them
    for (const QByteArray& own : {next, old, record, knownRecord}) {
        struct stat st {};
        if (::fstatat(at, own.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool asideHere = S_ISDIR(st.st_mode) && aside.number != 0 && qulonglong(st.st_dev) == aside.device
                               && qulonglong(st.st_ino) == aside.number;
        if (!asideHere && !isOwnEntry(at, st, own != next && own != old))
            (S_ISDIR(st.st_mode) && (own == next || own == old) ? unowned : others) << own;
    }
    // Run as root over a user's folder, the replacement gets the old folder's owner and the old folder
    // stays the user's: with our own records, a leftover of another owner is ours only where it is, by
    // its own number or birth time, the replacement or the old folder the record names (under either
    // name: right after an exchange the old folder is the ".next"). What lies beside it says nothing of
    // it: anyone who may write here can put a folder of theirs beside our replacement.
    if (!unowned.isEmpty()) {
        KnownRecord mine;
        const bool ours = others.isEmpty() && !readNameRecord(at, record, hash).isEmpty() && readKnownRecord(at, knownRecord, &mine);
        for (const QByteArray& folder : std::as_const(unowned)) {
            struct stat st {};
            const Fd fd(ours && isRealFolderAt(at, folder, &st) ? openFolderAt(at, folder) : -1);
            if (!fd.valid() || !(isReplacementBySelf(fd.get(), st, mine) || isOldFolderBySelf(fd.get(), st, mine)))
                others << folder;
        }
    }
    const QString name = others.contains(record) ? QString() : readNameRecord(at, record, hash);
    const QString visible = name.isEmpty() ? QStringLiteral("存储目录") : name;
    for (const QByteArray& other : std::as_const(others))
        setAside(at, parent, other, visible);
    for (const QByteArray& other : std::as_const(others)) {
        struct stat st {};
        if (::fstatat(at, other.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return;
    }
    dropUnlike(at, parent, next, true, visible);
    dropUnlike(at, parent, old, true, visible);
    dropUnlike(at, parent, record, false, visible);
    dropUnlike(at, parent, knownRecord, false, visible);
    bool hasNext = isRealFolderAt(at, next);
    bool hasOld = isRealFolderAt(at, old);
    struct stat st {};
    const bool knownThere = ::fstatat(at, knownRecord.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    KnownRecord known;
    // (What was kept aside goes only into a folder named for it beside this one.)
    const bool recorded = !name.isEmpty() && readKnownRecord(at, knownRecord, &known)
                          && (known.keptIn.isEmpty() || isKeptFolderName(known.keptIn, name));
    const QByteArray targetName = encoded(name);
    struct stat target {};
    const bool targetThere = !name.isEmpty() && ::fstatat(at, targetName.constData(), &target, AT_SYMLINK_NOFOLLOW) == 0;
    if (hasNext && hasOld && !targetThere && recorded) {
        // Killed between the two renames: the replacement was complete.
        if (stopsHere(nullptr) || ::renameat(at, next.constData(), at, targetName.constData()) != 0)
            return;
        syncFolderToDisk(parent, nullptr);
        hasNext = false;
    }
    const bool targetIsFolder = isRealFolderAt(at, targetName, &target);
    if (targetIsFolder && (hasNext || hasOld)) {
        const Fd targetFd(openFolderAt(at, targetName));
        if (!targetFd.valid())
            return;
        const QString targetPath = parent + QLatin1Char('/') + name;
        // A replacement beside the folder is one that was not swapped in, but right after an exchange of
        // the two names, before the old folder was renamed aside: the folder is then the one the
        // replacement recorded as its own, known by the files written into it anew, or, in this run (the
        // disk not mounted anew), by its number. (A replacement that wrote nothing anew, beside the
        // folder under its own number, was not swapped in.)
        struct stat nextSelf {};
        const bool nextSeen = hasNext && ::fstatat(at, next.constData(), &nextSelf, AT_SYMLINK_NOFOLLOW) == 0;
        const Fd nextFd(hasNext ? openFolderAt(at, next) : -1);
        const bool nextByNumber = recorded && nextSeen
                                  && ((known.marks.isEmpty() && known.born < 0 && qulonglong(nextSelf.st_dev) == known.device
                                       && qulonglong(nextSelf.st_ino) == known.number)
                                      || (nextFd.valid() && isReplacementBySelf(nextFd.get(), nextSelf, known)));
        const bool targetIsReplacement =
                recorded && !nextByNumber
                && ((byNumbers && qulonglong(target.st_dev) == known.device && qulonglong(target.st_ino) == known.number)
                    || isRecordedReplacement(targetFd.get(), target, known));
        if (hasNext) {
            if (targetIsReplacement)
                settleAside(at, parent, next, targetFd.get(), known, byNumbers, visible, targetPath);
            // A replacement that was never swapped in: cut short before its record, or the one its record
            // names (by the files written into it).
            else if (!knownThere
                     || (recorded && nextSeen && nextFd.valid() && isRecordedReplacement(nextFd.get(), nextSelf, known)))
                removeTreeAt(at, next);
            else
                setAside(at, parent, next, visible);
        }
        if (hasOld) {
            if (targetIsReplacement)
                settleAside(at, parent, old, targetFd.get(), known, byNumbers, visible, targetPath);
            // (An old folder whose removal was cut short once it was empty holds nothing to keep, whichever
            // folder it was.)
            else if (stopsHere(nullptr) || ::unlinkat(at, old.constData(), AT_REMOVEDIR) != 0)
                setAside(at, parent, old, visible);
        }
    } else if (hasNext || hasOld) {
        // No folder to settle into: a first replacement cut short before it got the name goes (it holds
        // nothing of the user's); a removal of the whole folder cut short ends, taking what it knew;
        // anything else is set aside.
        if (hasNext && !hasOld && !targetThere && !knownThere && !name.isEmpty())
            removeTreeAt(at, next);
        else if (hasOld && !hasNext && !targetThere && recorded) {
            settleAside(at, parent, old, -1, known, byNumbers, visible, QString());
            // (The stamps of its copies go with it.)
            if (!isRealFolderAt(at, old))
                removeCopyStamps(parent + QLatin1Char('/') + name);
        }
        else
            for (const QByteArray& aside : {next, old})
                if (isRealFolderAt(at, aside))
                    setAside(at, parent, aside, visible);
    }
    if (isRealFolderAt(at, next) || isRealFolderAt(at, old))
        return;
    // A kept folder that holds nothing (its replacement was never swapped in) goes with the records.
    QList<QByteArray> keptNames;
    if (recorded && !known.keptIn.isEmpty() && isRealFolderAt(at, known.keptIn)) {
        const Fd kept(openFolderAt(at, known.keptIn));
        if (kept.valid() && namesIn(kept.get(), &keptNames) && keptNames.isEmpty() && !stopsHere(nullptr))
            ::unlinkat(at, known.keptIn.constData(), AT_REMOVEDIR);
    }
    for (const QByteArray& file : {knownRecord, record})
        if (::fstatat(at, file.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !stopsHere(nullptr))
            ::unlinkat(at, file.constData(), 0);
}

// The folder at `path` holds a stored manifest (a plain file).
bool holdsStoredManifest(const QString& path)
{
    struct stat st {};
    return isRealFolder(path) && lstatOf(path + QStringLiteral("/VLMRN.xck"), &st) && S_ISREG(st.st_mode);
}


// ---- removals of old folders left running after a swap

struct PendingRemoval {
    QString parent;
    QString hash;
    SetAsideHere aside;
};

std::mutex removalMutex;
std::condition_variable removalEnded;
QList<PendingRemoval> pendingRemovals;
int runningRemovals = 0;

// A program that ends while a removal runs waits for it (the removal uses what is destroyed then).
struct RemovalsAtExit {
    ~RemovalsAtExit() { waitForFolderRemovals(); }
} removalsAtExit;

void queueRemoval(const QString& parent, const QString& hash, const SetAsideHere& aside)
{
    const std::lock_guard<std::mutex> lock(removalMutex);
    pendingRemovals.append(PendingRemoval{parent, hash, aside});
}

QList<PendingRemoval> takePendingRemovals()
{
    const std::lock_guard<std::mutex> lock(removalMutex);
    QList<PendingRemoval> jobs;
    jobs.swap(pendingRemovals);
    return jobs;
}

}  // namespace

FolderPlaces folderPlacesFor(const QString& folder)
{
    QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    // A folder that is a link, or lies below one, is replaced where it really is (also while the link
    // leads nowhere: a replacement cut short between its two renames).
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth)
        info.setFile(QDir::cleanPath(info.symLinkTarget()));
    return folderPlacesAt(info.absoluteFilePath());
}

FolderPlaces folderPlacesAt(const QString& folder)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QString parentReal = QFileInfo(info.absolutePath()).canonicalFilePath();
    FolderPlaces p = placesBeside(parentReal.isEmpty() ? info.absolutePath() : parentReal, hashOf(info.fileName()));
    p.name = info.fileName();
    p.target = p.parent + QLatin1Char('/') + p.name;
    return p;
}

bool isReplacementPlaceName(const QString& name)
{
    return placeName().match(name).hasMatch();
}

bool isStorageFolder(const QString& path)
{
    return holdsStoredManifest(path)
           || (isRealFolder(path) && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

bool isStorageFolderPlace(const FolderPlaces& places)
{
    if (isRealFolder(places.target))
        return isStorageFolder(places.target);
    return !entryExists(places.target) && (holdsStoredManifest(places.next) || holdsStoredManifest(places.old));
}

QString notPlainFileReason()
{
    return QStringLiteral("不是普通文件");
}

FolderReplacement::FolderReplacement(const QString& folder) : FolderReplacement(HeldFolder(folder)) {}

FolderReplacement::FolderReplacement(const HeldFolder& folder)
    : m_held(std::make_unique<HeldFolder>(folder)), m_places(folder.places()), m_at(folder.at())
{
}

bool FolderReplacement::putUnderName(QString* error)
{
    bool own = false;
    const std::optional<OthersEntry> theirs = m_held->putUnderName(&own);
    if (theirs)
        return failed(error, othersEntriesReason({*theirs})), true;
    return own && (failed(error, reasonOf(EEXIST)), true);
}

FolderReplacement::~FolderReplacement()
{
    if (m_open)
        discard();
}

FolderOutcome FolderReplacement::open(QString* error)
{
    struct stat parent {};
    if (!lstatOf(m_at.parent, &parent) || !S_ISDIR(parent.st_mode))
        return failed(error, reasonOf(ENOENT)), FolderOutcome::Failed;
    m_device = parent.st_dev;
    if (const Fd parentFd(openFolder(m_at.parent)); parentFd.valid())
        m_keepsOwners = keepsOwnersPerFile(parentFd.get());
    // Another user's entry put under the name since the folder was judged: nothing is begun.
    if (putUnderName(error))
        return FolderOutcome::Failed;
    struct stat target {};
    if (lstatOf(inFolder(EntryPath()), &target)) {
        if (!S_ISDIR(target.st_mode))
            return failed(error, reasonOf(ENOTDIR)), FolderOutcome::Failed;
        // (Another disk mounted on it, or the folder mounted on its own: it cannot be swapped whole;
        // the reason is told where the mount takes no writes.)
        if (target.st_dev != parent.st_dev || isMountRoot(AT_FDCWD, inFolder(EntryPath())))
            return failed(error, mountPointReason(QString(), inFolder(EntryPath()))), FolderOutcome::MountPoint;
    }
    // Another user's entries under the replacement's names, which the putting right could not set
    // aside: only their owner or an administrator can take them away.
    if (const QString theirs = othersPlacesReason(m_at, m_places); !theirs.isEmpty())
        return failed(error, theirs), FolderOutcome::Failed;
    if (entryExists(m_at.next) || entryExists(m_at.old))
        return failed(error, reasonOf(EEXIST)), FolderOutcome::Failed;
    m_open = true;  // from here on, a replacement that is not committed goes with its record
    // The record of the folder's name is on the disk before anything else of the replacement exists. A
    // record cut short by a kill names no folder (its hash does not match) and goes at the next putting
    // right, as nothing else can have followed it.
    if (!writeSmall(m_at.record, m_places.name.toUtf8(), m_at.parent, error))
        return FolderOutcome::Failed;
    if (stopsHere(error))
        return FolderOutcome::Failed;
    // (Private until it is filled: each folder gets its own mode in sync().)
    madeFolderMode();
    if (::mkdir(encoded(m_at.next).constData(), 0700) != 0)
        return failedErrno(error), FolderOutcome::Failed;
    lookLike(EntryPath(), inFolder(EntryPath()), false);
    m_knownFolders.insert(EntryPath());
    return FolderOutcome::Done;
}

QByteArray FolderReplacement::inFolder(const EntryPath& relative) const
{
    return m_held->inFolder(relative);
}

QByteArray FolderReplacement::inNext(const EntryPath& relative) const
{
    return relative.isEmpty() ? encoded(m_at.next) : encoded(m_at.next) + '/' + relative.bytes();
}

bool FolderReplacement::makeFolder(const EntryPath& relative, QString* error)
{
    EntryPath made;
    for (const QByteArray& level : relative.levels()) {
        if (level.isEmpty())
            continue;
        made = made.joined(level);
        const QByteArray path = inNext(made);
        if (isRealFolder(path))
            continue;
        if (stopsHere(error))
            return false;
        if (::mkdir(path.constData(), 0700) != 0)
            return failedErrno(error);
        // A folder of the folder under the same name: the new one looks like it.
        if (isRealFolder(inFolder(made))) {
            lookLike(made, inFolder(made), false);
            m_knownFolders.insert(made);
        }
    }
    return true;
}

void FolderReplacement::lookLike(const EntryPath& relative, const QByteArray& source, bool keepTimes)
{
    struct stat st {};
    if (!lstatOf(source, &st) || !S_ISDIR(st.st_mode))
        return;
    // Another user's folder (a colleague's, in a team's folder) lends the new one nothing: it is made as
    // this user makes any folder, never more open than that. (Root working over a user's folder makes it
    // the user's; on a disk that keeps no owner per file every folder is the mount's.)
    if (const uid_t me = ::geteuid(); st.st_uid != me && me != 0) {
        const Fd self(::open(source.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (self.valid() && keepsOwnersPerFile(self.get()))
            return;
    }
    Look look{unsigned(st.st_mode & 07777), unsigned(st.st_uid), unsigned(st.st_gid), keepTimes,
              qint64(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec,
              qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, FileAttributes(), QString()};
    const int fd = ::open(source.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        look.attributesUnread = QStringLiteral("无法读取扩展属性：") + reasonOf(errno);
    else if (!readFileAttributes(fd, &look.attributes, nullptr, &look.attributesUnread))
        look.attributes = FileAttributes();
    if (fd >= 0)
        ::close(fd);
    // What is made in the new folder from now on inherits what it would in the folder it replaces
    // (sync() gives it the rest, and says what cannot be set).
    const int madeFd = ::open(inNext(relative).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (madeFd >= 0) {
        applyDefaultAcl(madeFd, look.attributes);
        ::close(madeFd);
    }
    m_looks.insert(relative, look);
}

bool FolderReplacement::removeEmptyFolder(const EntryPath& relative, QString* error)
{
    // (What is carried into it after the swap makes it no empty folder: it must be there before the
    // carry begins, so that a kill during the carry leaves a replacement the putting right knows.)
    const QByteArray below = relative.bytes() + '/';
    for (auto it = m_carried.cbegin(); it != m_carried.cend(); ++it)
        if (relative.isEmpty() || it->to.bytes().startsWith(below))
            return true;
    const QByteArray path = inNext(relative);
    const Fd folder(openFolder(path));
    QList<QByteArray> names;
    if (!folder.valid() || !namesIn(folder.get(), &names) || !names.isEmpty())
        return true;
    if (stopsHere(error))
        return false;
    ::rmdir(path.constData());
    return true;
}

bool FolderReplacement::holds(const EntryPath& relative) const
{
    for (auto it = m_carried.cbegin(); it != m_carried.cend(); ++it)
        if (it->to == relative)
            return true;
    return entryExists(inNext(relative));
}

void FolderReplacement::carry(const EntryPath& from, const EntryPath& to, const KnownFile& signature)
{
    m_known.remove(from);
    m_carried.insert(from, Carried{to, signature});
}

EntryPath FolderReplacement::listedAs(const EntryPath& from)
{
    const EntryPath folder = from.parent();
    auto listed = m_listed.find(folder);
    if (listed != m_listed.end() && std::binary_search(listed->cbegin(), listed->cend(), from.name()))
        return from;
    const Fd fd(openFolder(inFolder(folder)));
    QList<QByteArray> names;
    if (!fd.valid() || !namesIn(fd.get(), &names))
        return from;
    std::sort(names.begin(), names.end());
    const QByteArray name = listedName(fd.get(), from.name(), names);
    m_listed.insert(folder, names);
    return folder.joined(name);
}

QString FolderReplacement::whyFixed(const EntryPath& from, const struct stat& st, bool moved, FixedBy* by,
                                    std::optional<OthersEntry>* others)
{
    const EntryPath folder = from.parent();
    auto access = m_access.find(folder);
    if (access == m_access.end()) {
        const QByteArray path = inFolder(folder);
        FolderAccess a;
        struct stat held {};
        int number = 0;
        if (!lstatOf(path, &held))
            a.refusal = reasonOf(errno);
        else if (const QString flags = flagsRefusal(path); !flags.isEmpty())
            a.refusal = flags;
        else if (!mayAccess(path, held, W_OK | X_OK, &number)) {
            a.refusal = refusalFor(held.st_uid, number);
            a.others = refusedAsOthers(held.st_uid, number);
        }
        // (Alike for all it holds: a flag of its own, a read-only disk.)
        a.whole = !a.refusal.isEmpty() && (number == 0 || number == EROFS);
        // (A folder mounted on its own, read-only: the mount is why, not each file in it.)
        if (!a.refusal.isEmpty() && !folder.isEmpty() && isMountRoot(AT_FDCWD, path)) {
            a.refusal = mountPointWhy(path);
            a.mountPoint = true;
            a.others = false;
        }
        a.owner = unsigned(held.st_uid);
        a.mode = unsigned(held.st_mode);
        access = m_access.insert(folder, a);
    }
    FixedBy own = FixedBy::Entry;
    FixedBy& cause = by ? *by : own;
    cause = FixedBy::Entry;
    std::optional<OthersEntry> none;
    std::optional<OthersEntry>& theirs = others ? *others : none;
    theirs.reset();
    if (!access->refusal.isEmpty()) {
        if (access->whole)
            cause = access->mountPoint ? FixedBy::MountPoint : FixedBy::Folder;
        if (access->others)
            theirs = OthersEntry{folder.text(), uid_t(access->owner)};
        return access->refusal;
    }
    // In a folder with the sticky bit only the owner of the entry or of the folder may.
    const uid_t me = ::geteuid();
    if ((access->mode & S_ISVTX) && me != 0 && access->owner != me && st.st_uid != me) {
        theirs = OthersEntry{from.text(), st.st_uid};
        return otherUsersReason();
    }
    const QByteArray path = inFolder(from);
    if (const QString flags = flagsRefusal(path); !flags.isEmpty())
        return flags;
    int number = 0;
    if (moved && S_ISDIR(st.st_mode) && !mayAccess(path, st, W_OK, &number)) {
        if (refusedAsOthers(st.st_uid, number))
            theirs = OthersEntry{from.text(), st.st_uid};
        return refusalFor(st.st_uid, number);
    }
    return QString();
}

QString FolderReplacement::fixedNamed(const EntryPath& from, const struct stat& st, const QString& why, FixedBy by, bool bare)
{
    if (by == FixedBy::Entry)
        return bare ? why : namedEntry(from, st, why);
    const EntryPath folder = from.parent();
    return folder.isEmpty() ? why : QStringLiteral("文件夹【") + folder.text() + QStringLiteral("】") + why;
}

FolderOutcome FolderReplacement::take(const EntryPath& from, const EntryPath& to, QString* error)
{
    return takeEntry(from, to, from, error);
}

FolderOutcome FolderReplacement::takeEntry(const EntryPath& from, const EntryPath& to, const EntryPath& top, QString* error)
{
    const QByteArray source = inFolder(from);
    const QByteArray target = inNext(to);
    m_others.remove(from);
    struct stat st {};
    if (!lstatOf(source, &st)) {
        if (errno == ENOENT)
            return FolderOutcome::Done;
        const bool unreadable = errno == EACCES;
        failedErrno(error);
        return unreadable ? FolderOutcome::Unreadable : FolderOutcome::Failed;
    }
    if (st.st_dev != m_device)
        return failed(error, reasonOf(EXDEV)), FolderOutcome::MountPoint;
    // What can neither be linked nor moved: named where it lies below the entry asked for, or its folder
    // where that is why. What another user's entry keeps here is named by the commit, with every other
    // such entry.
    FixedBy by = FixedBy::Entry;
    std::optional<OthersEntry> theirs;
    auto fixed = [&](const QString& why) {
        if (theirs) {
            m_others.insert(from, *theirs);
            return FolderOutcome::Done;
        }
        failed(error, fixedNamed(from, st, why, by, from == top));
        return by == FixedBy::MountPoint ? FolderOutcome::MountPoint : FolderOutcome::Failed;
    };
    if (S_ISDIR(st.st_mode)) {
        // (Carried before, and still that folder.)
        const auto carried = m_carried.constFind(from);
        if (carried != m_carried.cend() && carried->to == to && carried->signature.device == qulonglong(st.st_dev)
            && carried->signature.number == qulonglong(st.st_ino))
            return FolderOutcome::Done;
        m_carried.remove(from);
        struct stat there {};
        if (lstatOf(target, &there) && !S_ISDIR(there.st_mode) && !removeTree(target, error))
            return FolderOutcome::Failed;
        const bool made = !isRealFolder(target);
        const bool knownBefore = m_knownFolders.contains(to);
        if (!makeFolder(to, error))
            return FolderOutcome::Failed;
        // A folder made anew that cannot have its owner and group (another user's) is carried whole.
        const Fd madeFd(made ? openFolder(target) : -1);
        if (madeFd.valid() && !ownedLike(madeFd.get(), st)) {
            if (stopsHere(error))
                return FolderOutcome::Failed;
            if (::rmdir(target.constData()) != 0)
                return failedErrno(error), FolderOutcome::Failed;
            m_looks.remove(to);
            if (!knownBefore)
                m_knownFolders.remove(to);
            m_knownFolders.remove(from);
            if (const QString why = whyFixed(from, st, true, &by, &theirs); !why.isEmpty())
                return fixed(why);
            carry(from, to, knownFileOf(st, from == to));
            return FolderOutcome::Done;
        }
        // Taken: what it holds goes with the old folder, which must then be emptied.
        if (const QString why = whyFixed(from, st, false, &by, &theirs); !why.isEmpty())
            return fixed(why);
        // A folder that cannot be read cannot be taken whole.
        QList<QByteArray> names;
        {
            const Fd readable(::open(source.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!readable.valid() || !namesIn(readable.get(), &names))
                return failedErrno(error), FolderOutcome::Unreadable;
        }
        std::sort(names.begin(), names.end());
        lookLike(to, source, true);
        m_knownFolders.insert(from);
        for (const QByteArray& name : std::as_const(names)) {
            const FolderOutcome taken = takeEntry(from.joined(name), to.joined(name), top, error);
            if (taken != FolderOutcome::Done)
                return taken;
        }
        return FolderOutcome::Done;
    }
    KnownFile signature = knownFileOf(st, from == to);
    const auto carried = m_carried.constFind(from);
    if (carried != m_carried.cend() && carried->to == to && sameFile(carried->signature, signature, true))
        return FolderOutcome::Done;
    // It leaves the old folder after the swap, taken or carried.
    if (const QString why = whyFixed(from, st, false, &by, &theirs); !why.isEmpty())
        return fixed(why);
    // (Another user's link comes in with its owner: it is named to the user.)
    if (const uid_t me = ::geteuid(); S_ISLNK(st.st_mode) && st.st_uid != me && me != 0 && m_keepsOwners)
        m_othersLinks.insert(to, OthersEntry{to.text(), st.st_uid});
    else
        m_othersLinks.remove(to);
    m_carried.remove(from);
    m_known.insert(from, signature);
    const auto found = m_taken.constFind(to);
    if (found != m_taken.cend() && sameFile(*found, signature, true) && entryExists(target)) {
        // (Taken before, as it is: known as it was taken, by a hard link or a copy.)
        KnownFile again = *found;
        again.ownName = signature.ownName;
        m_known.insert(from, again);
        return FolderOutcome::Done;
    }
    if (entryExists(target) && !removeTree(target, error))
        return FolderOutcome::Failed;
    if (stopsHere(error))
        return FolderOutcome::Failed;
    bool taken = false;
    if (!hooks::hardLinksRefused()) {
        taken = ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0) == 0;
        if (!taken && isMountBoundary(errno))
            return failedErrno(error), FolderOutcome::MountPoint;
    }
    if (!taken) {
        // No hard links here (exFAT, FAT, or refused under protected hard links): a link is made again;
        // a file is carried, never copied: a copy read while another program writes the file would hold
        // bytes never written, and a stick would need room for it.
        if (S_ISLNK(st.st_mode)) {
            QByteArray points(qsizetype(st.st_size) + 1, '\0');
            const ssize_t n = ::readlink(source.constData(), points.data(), size_t(points.size()));
            if (n < 0)
                return failedErrno(error), FolderOutcome::Failed;
            points.truncate(n);
            if (::symlink(points.constData(), target.constData()) != 0)
                return failedErrno(error), FolderOutcome::Failed;
            // A link that cannot have its owner and group (another user's) is carried.
            ::lchown(target.constData(), st.st_uid, st.st_gid);
            struct stat made {};
            if (!lstatOf(target, &made) || made.st_uid != st.st_uid || made.st_gid != st.st_gid) {
                if (!removeFile(target, error))
                    return FolderOutcome::Failed;
                carry(from, to, signature);
                return FolderOutcome::Done;
            }
        } else if (S_ISREG(st.st_mode)) {
            // (Under the name its folder lists, which is what the old folder is settled by: on a disk
            // that ignores letter case the name asked for may be another case of it.)
            const EntryPath listed = listedAs(from);
            if (listed != from) {
                m_known.remove(from);
                signature.ownName = listed == to;
            }
            carry(listed, to, signature);
            return FolderOutcome::Done;
        } else {
            return fixed(notPlainFileReason());
        }
    }
    if (taken) {
        signature.linked = true;
        m_known.insert(from, signature);
        if (from != to)
            m_tookAs.insert(from, to);
    }
    m_taken.insert(to, signature);
    return FolderOutcome::Done;
}

void FolderReplacement::leaveOut(const EntryPath& from)
{
    const QByteArray source = inFolder(from);
    struct stat st {};
    if (!lstatOf(source, &st))
        return;
    // The removal of the old folder takes it from its folder.
    auto noteFixed = [&] {
        FixedBy by = FixedBy::Entry;
        std::optional<OthersEntry> theirs;
        m_fixed.remove(from);
        m_others.remove(from);
        if (const QString why = whyFixed(from, st, false, &by, &theirs); why.isEmpty())
            return;
        else if (theirs)
            m_others.insert(from, *theirs);
        else
            m_fixed.insert(from, fixedNamed(from, st, why, by, false));
    };
    if (!S_ISDIR(st.st_mode)) {
        // (What is carried into the new folder stays so.)
        if (m_carried.contains(from))
            return;
        noteFixed();
        // (What was taken under its own name stays so: a file saved anew meanwhile takes its place.)
        const auto taken = m_known.constFind(from);
        if (taken == m_known.cend() || !taken->ownName)
            m_known.insert(from, knownFileOf(st, false));
        return;
    }
    // (A folder on another disk is never the store's to remove.)
    if (st.st_dev != m_device)
        return;
    noteFixed();
    m_knownFolders.insert(from);
    QList<QByteArray> names;
    const Fd folder(openFolder(source));
    if (folder.valid())
        namesIn(folder.get(), &names);
    for (const QByteArray& name : std::as_const(names))
        leaveOut(from.joined(name));
}

void FolderReplacement::keepAside(const EntryPath& from)
{
    leaveOut(from);
    // (The folders it lies in are looked through: what else they hold is known or the user's.)
    for (EntryPath folder = from.parent(); !folder.isEmpty(); folder = folder.parent())
        m_knownFolders.insert(folder);
    struct stat st {};
    if (lstatOf(inFolder(from), &st) && !S_ISDIR(st.st_mode))
        m_keepAside.insert(from);
}

bool FolderReplacement::chooseKeptFolder(QString* error)
{
    QString base = m_places.name;
    for (int n = 1; n < 10000; ++n) {
        QString name = base + QStringLiteral(".未整理") + QString::number(n);
        // (A long folder name leaves no room for the mark: a short name it is.)
        if (encoded(name).size() > NAME_MAX) {
            base = QStringLiteral("存储目录");
            name = base + QStringLiteral(".未整理") + QString::number(n);
        }
        const QString at = m_at.parent + QLatin1Char('/') + name;
        if (entryExists(at))
            continue;
        if (errno != ENOENT)
            return failedErrno(error);
        m_keptFolder = m_places.parent + QLatin1Char('/') + name;
        m_keptAt = at;
        return true;
    }
    return failed(error, reasonOf(EEXIST));
}

bool FolderReplacement::makeKeptFolder(QString* error)
{
    if (stopsHere(error))
        return false;
    // (Private until it is filled.)
    if (::mkdir(encoded(m_keptAt).constData(), 0700) != 0)
        return failedErrno(error);
    m_keptMade = true;
    return true;
}

bool FolderReplacement::copyIn(const QString& source, const EntryPath& to, QString* error)
{
    // (Opened without waiting: a FIFO would wait for a writer, a device for whatever it is.)
    const Fd in(::open(encoded(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid()) {
        // (A socket cannot be opened at all: it is no plain file either.)
        const int number = errno;
        struct stat st {};
        if (::stat(encoded(source).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return failed(error, notPlainFileReason());
        errno = number;
        return failedErrno(error);
    }
    struct stat before {};
    if (::fstat(in.get(), &before) != 0)
        return failedErrno(error);
    if (!S_ISREG(before.st_mode))
        return failed(error, notPlainFileReason());
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
    const QByteArray target = inNext(to);
    // A source written while it is read gives a copy that may hold a mix of two writes, which its size
    // and times then tell: it is copied again, a few times, while another program goes on writing it.
    for (int attempt = 1;; ++attempt) {
        bool copied = ::lseek(in.get(), 0, SEEK_SET) == 0 || failedErrno(error);
        copied = copied && copyInto(in.get(), target, 0666, error);
        struct stat after {};
        copied = copied && (::fstat(in.get(), &after) == 0 || failedErrno(error));
        const bool unchanged = copied && after.st_size == before.st_size && sameTime(after.st_mtim, before.st_mtim)
                               && sameTime(after.st_ctim, before.st_ctim);
        if (unchanged) {
            m_written.insert(to);
            return true;
        }
        // A copy cut short is no file of the replacement (the program went on).
        ::unlink(target.constData());
        if (!copied)
            return false;
        if (attempt == kCopyAttempts)
            return failed(error, changedWhileCopiedReason());
        before = after;
    }
}

bool FolderReplacement::writeIn(const EntryPath& to, const QByteArray& bytes, QString* error)
{
    const QByteArray target = inNext(to);
    if (entryExists(target) && !removeTree(target, error))
        return false;
    if (stopsHere(error))
        return false;
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        return failedErrno(error);
    bool ok = !stopsHere(error) && writeAll(out, bytes.constData(), size_t(bytes.size()), error);
    QString syncError;
    if (ok && hooks::fileSyncFailureTaken(&syncError))
        ok = failed(error, syncError);
    ok = ok && !stopsHere(error) && (::fsync(out) == 0 || failedErrno(error));
    ok = ::close(out) == 0 ? ok : (ok && failedErrno(error));
    if (!ok)
        ::unlink(target.constData());
    else
        m_written.insert(to);
    return ok;
}

bool FolderReplacement::sync(QString* error)
{
    QList<EntryPath> folders{EntryPath()};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const EntryPath folder = folders[i];
        const Fd fd(openFolder(inNext(folder)));
        QList<QByteArray> names;
        if (fd.valid())
            namesIn(fd.get(), &names);
        for (const QByteArray& name : std::as_const(names))
            if (isRealFolder(inNext(folder.joined(name))))
                folders << folder.joined(name);
    }
    // Each folder as the one it replaces, once filled (the deepest first: a read-only folder is made so
    // after what lies in it); a folder's dates after its mode, which changes none of them.
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        const EntryPath& relative = folders[i];
        const auto look = m_looks.constFind(relative);
        const int fd = ::open(inNext(relative).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return failedErrno(error);
        if (look == m_looks.cend()) {
            // A new folder of the store's: as any folder this user makes.
            const bool made = ::fchmod(fd, madeFolderMode()) == 0 || refusedForMountsOwner(fd) || failedErrno(error);
            ::close(fd);
            if (!made)
                return false;
            continue;
        }
        // (The folder itself gets its owner once its record is written: a kill before leaves it this
        // user's, which the putting right knows as its own.)
        if (!relative.isEmpty())
            giveOwner(fd, uid_t(look->owner), gid_t(look->group));
        bool ok = ::fchmod(fd, mode_t(look->mode)) == 0 || refusedForMountsOwner(fd) || failedErrno(error);
        // Its ACLs and extended attributes after its mode, which rewrites the ACL's mask.
        QString unset = look->attributesUnread;
        if (ok && (!unset.isEmpty() || !applyFileAttributes(fd, look->attributes, nullptr, &unset)))
            ok = failed(error, relative.isEmpty() ? unset : QStringLiteral("文件夹【") + relative.text() + QStringLiteral("】") + unset);
        if (ok && look->keepTimes) {
            const struct timespec times[2] = {{time_t(look->accessed / 1000000000), long(look->accessed % 1000000000)},
                                              {time_t(look->modified / 1000000000), long(look->modified % 1000000000)}};
            ok = ::futimens(fd, times) == 0 || refusedForMountsOwner(fd) || failedErrno(error);
        }
        ::close(fd);
        if (!ok)
            return false;
    }
    // The deepest first: a folder's name reaches the disk after what it holds.
    for (qsizetype i = folders.size() - 1; i >= 0; --i)
        if (stopsHere(error) || !syncFolderToDisk(inNext(folders[i]), error))
            return false;
    return true;
}

bool FolderReplacement::writeKnown(QString* error)
{
    struct stat own {};
    if (!lstatOf(m_at.next, &own))
        return failedErrno(error);
    KnownRecord& known = m_record;
    known = KnownRecord();
    known.files = m_known;
    known.folders = m_knownFolders;
    for (auto it = m_carried.cbegin(); it != m_carried.cend(); ++it)
        known.carried.insert(it.key(), it->to);
    // (Still there as taken: a file taken under another name is one the old folder does not hold there.)
    for (auto it = m_tookAs.cbegin(); it != m_tookAs.cend(); ++it) {
        const auto taken = m_taken.constFind(it.value());
        struct stat st {};
        if (!m_carried.contains(it.key()) && taken != m_taken.cend() && lstatOf(inNext(it.value()), &st) && S_ISREG(st.st_mode)
            && sameFile(*taken, knownFileOf(st, false), true))
            known.tookAs.insert(it.key(), it.value());
    }
    if (!m_keptFolder.isEmpty()) {
        known.keptAside = m_keepAside;
        known.keptIn = encoded(QFileInfo(m_keptFolder).fileName());
    }
    known.device = qulonglong(own.st_dev);
    known.number = qulonglong(own.st_ino);
    known.old = identityOf(inFolder(EntryPath()));
    // (Its birth time tells it after a kill whatever the user changes in it once it is in place. Looked
    // at without reading it: a folder may be one its owner can write but not read.)
    if (const Fd self(::open(encoded(m_at.next).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)); self.valid())
        known.born = birthTimeOf(self.get());
    // (Files written or copied in anew only: one taken from the folder would be there before the swap too.)
    for (const EntryPath& name : std::as_const(m_written)) {
        struct stat st {};
        if (lstatOf(inNext(name), &st) && S_ISREG(st.st_mode))
            known.marks.insert(name, knownFileOf(st, false));
    }
    return writeSmall(m_at.known, knownRecordBytes(known), m_at.parent, error);
}

FolderOutcome FolderReplacement::commit(QString* error, QList<OthersEntry>* others)
{
    if (!m_open)
        return failed(error, reasonOf(ENOENT)), FolderOutcome::Failed;
    // The user's own link or file put under the name since the folder was judged: something else has
    // its name. (Another user's entry there is named below, as the folder itself.)
    bool ownPutThere = false;
    const std::optional<OthersEntry> putThere = m_held->putUnderName(&ownPutThere);
    if (ownPutThere)
        return failed(error, reasonOf(EEXIST)), FolderOutcome::Failed;
    // A folder mounted anywhere in it could not be removed with the old folder.
    if (QString mounted; !putThere && entryExists(m_at.target)
                         && folderHoldsMountPoint(QFile::decodeName(inFolder(EntryPath())), dev_t(m_device), &mounted))
        return failed(error, mountPointReason(mounted, inFolder(EntryPath()) + '/' + encoded(mounted))), FolderOutcome::MountPoint;
    // What is left out and could not be removed from the old folder after the swap stops it now (a
    // folder named once for all it holds).
    // So do entries of other users that keep them where they are: each named once, with its owner. (One
    // gone since, removed or renamed by its owner, keeps nothing there: under a new name it was taken
    // again by that name.)
    QList<OthersEntry> theirs;
    if (putThere)
        theirs.append(OthersEntry{QString(), putThere->owner});
    QSet<QString> named;
    for (auto it = m_others.cbegin(); it != m_others.cend(); ++it) {
        struct stat st {};
        if (!lstatOf(inFolder(it.key()), &st) && (errno == ENOENT || errno == ENOTDIR))
            continue;
        if (!named.contains(it->path)) {
            named.insert(it->path);
            theirs.append(*it);
        }
    }
    if (!m_fixed.isEmpty() || !theirs.isEmpty()) {
        QStringList fixed = m_fixed.values();
        fixed.removeDuplicates();
        std::sort(theirs.begin(), theirs.end(), [](const OthersEntry& a, const OthersEntry& b) { return a.path < b.path; });
        QStringList lines;
        if (!fixed.isEmpty())
            lines << shortList(fixed);
        if (others)
            *others = theirs;
        else if (!theirs.isEmpty()) {
            for (OthersEntry& entry : theirs)
                if (entry.path.isEmpty())
                    entry.path = m_places.name;
            lines << othersEntriesReason(theirs);
        }
        return failed(error, lines.join(QStringLiteral("\r\n"))), FolderOutcome::Failed;
    }
    int number = 0;
    QString oldFolder;  // the old folder, once the replacement has its name
    // Another user's entry that comes under the name between the look above and the swap is not
    // swapped out: the swap is undone where it was made, and that entry named as the folder itself.
    auto refusedBy = [&](const OthersEntry& entry) {
        if (others) {
            *others = {OthersEntry{QString(), entry.owner}};
            failed(error, QString());
        } else {
            failed(error, othersEntriesReason({OthersEntry{m_places.name, entry.owner}}));
        }
        return FolderOutcome::Failed;
    };
    if (entryExists(m_at.target)) {
        // What is known of the old folder reaches the disk before the swap: only that goes with it. So
        // does the folder what is kept aside goes into, which is made then.
        if (!m_keepAside.isEmpty() && !chooseKeptFolder(error))
            return FolderOutcome::Failed;
        if (!writeKnown(error) || (!m_keptFolder.isEmpty() && !makeKeptFolder(error)))
            return FolderOutcome::Failed;
        if (const auto look = m_looks.constFind(EntryPath()); look != m_looks.cend()) {
            if (const Fd own(openFolder(m_at.next)); own.valid())
                giveOwner(own.get(), uid_t(look->owner), gid_t(look->group));
        }
        bool exchanged = false;
        if (!hooks::folderExchangeRefused()) {
            if (stopsHere(error))
                return FolderOutcome::Failed;
            exchanged = ::renameat2(AT_FDCWD, encoded(m_at.next).constData(), AT_FDCWD,
                                    encoded(m_at.target).constData(), RENAME_EXCHANGE)
                        == 0;
            const int exchangeError = errno;
            if (const std::optional<OthersEntry> theirs = exchanged ? std::nullopt : m_held->putUnderName())
                return refusedBy(*theirs);
            errno = exchangeError;
            if (!exchanged && isMountBoundary(errno))
                return failedErrno(error), FolderOutcome::MountPoint;
            if (!exchanged && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return failedErrno(error), FolderOutcome::Failed;
        }
        if (exchanged) {
            bool own = false;
            if (const std::optional<OthersEntry> theirs = m_held->putUnderName(&own, encoded(m_at.next)); theirs || own) {
                ::renameat2(AT_FDCWD, encoded(m_at.next).constData(), AT_FDCWD, encoded(m_at.target).constData(),
                            RENAME_EXCHANGE);
                return theirs ? refusedBy(*theirs) : (failed(error, reasonOf(EEXIST)), FolderOutcome::Failed);
            }
            // The old folder goes aside under its own name at once: there it is the old folder for
            // sure, whatever its files and number.
            QString ignored;
            oldFolder = renameEntry(m_at.next, m_at.old, &number, &ignored) ? m_at.old : m_at.next;
        } else {
            if (!renameEntry(m_at.target, m_at.old, &number, error)) {
                if (const std::optional<OthersEntry> theirs = m_held->putUnderName())
                    return refusedBy(*theirs);
                return isMountBoundary(number) ? FolderOutcome::MountPoint : FolderOutcome::Failed;
            }
            bool own = false;
            if (const std::optional<OthersEntry> theirs = m_held->putUnderName(&own, encoded(m_at.old)); theirs || own) {
                QString ignored;
                int back = 0;
                renameEntry(m_at.old, m_at.target, &back, &ignored);
                return theirs ? refusedBy(*theirs) : (failed(error, reasonOf(EEXIST)), FolderOutcome::Failed);
            }
            if (!renameEntry(m_at.next, m_at.target, &number, error)) {
                const std::optional<OthersEntry> theirs = m_held->putUnderName();
                // The folder goes back to its name. Should that fail too, the complete replacement and
                // the folder aside both stay, with the record of the name: putting right gives the
                // replacement the name.
                QString ignored;
                int back = 0;
                if (!renameEntry(m_at.old, m_at.target, &back, &ignored))
                    m_open = false;
                return theirs ? refusedBy(*theirs) : FolderOutcome::Failed;
            }
            oldFolder = m_at.old;
        }
    } else if (!renameNew(m_at.next, m_at.target, &number, error)) {
        if (const std::optional<OthersEntry> theirs = m_held->putUnderName())
            return refusedBy(*theirs);
        return isMountBoundary(number) ? FolderOutcome::MountPoint : FolderOutcome::Failed;
    }
    // In place: what follows only tidies up, and the next start does what it leaves.
    m_open = false;
    QString ignored;
    syncParent(m_at.parent, &ignored);
    if (oldFolder.isEmpty()) {
        removeFile(m_at.record, &ignored);
        return FolderOutcome::Done;
    }
    // What was written into the folder since it was listed is not lost with the old one, and what is
    // carried goes into the new one now.
    const Fd old(openFolder(oldFolder));
    const Fd into(openFolder(m_at.target));
    // (What is kept aside goes into its folder first.)
    const Fd kept(m_keptFolder.isEmpty() ? -1 : openFolder(m_keptAt));
    struct stat st {};
    if (old.valid() && into.valid() && ::fstat(old.get(), &st) == 0) {
        Settling settling;
        settling.oldFolder = old.get();
        settling.intoFolder = into.get();
        settling.keptFolder = kept.get();
        settling.keptAway = &m_keptAway;
        settling.known = &m_record;
        settling.byNumbers = true;
        settling.device = st.st_dev;
        settling.told = &m_movedIn;
        settleOldFolder(settling);
        // A folder of the user's keeps its dates, which what was carried into it has just changed
        // (unless something written meanwhile came into it too).
        QSet<EntryPath> carriedInto;
        for (const Carried& carried : std::as_const(m_carried))
            carriedInto.insert(carried.to.parent());
        for (const EntryPath& moved : std::as_const(m_movedIn))
            carriedInto.remove(moved.parent());
        for (const EntryPath& folder : std::as_const(carriedInto)) {
            const auto look = m_looks.constFind(folder);
            if (look == m_looks.cend() || !look->keepTimes)
                continue;
            const Fd fd(openBeneath(into.get(), folder));
            const struct timespec times[2] = {{time_t(look->accessed / 1000000000), long(look->accessed % 1000000000)},
                                              {time_t(look->modified / 1000000000), long(look->modified % 1000000000)}};
            if (fd.valid())
                ::futimens(fd.get(), times);
        }
    }
    // (A kept folder nothing went into, and nothing is to go into, goes; what is still to go there, the
    // removal takes there.)
    bool keptLeft = false;
    for (const EntryPath& path : std::as_const(m_keepAside))
        keptLeft = keptLeft || entryExists(encoded(oldFolder) + '/' + path.bytes());
    if (m_keptAway.isEmpty() && !keptLeft && !m_keptFolder.isEmpty() && !stopsHere(&ignored)
        && ::rmdir(encoded(m_keptAt).constData()) == 0)
        m_keptFolder.clear();
    queueRemoval(m_places.parent, hashOf(m_places.name), setAsideHere(oldFolder));
    return FolderOutcome::Done;
}

void FolderReplacement::discard()
{
    if (!m_open)
        return;
    m_open = false;
    // (The kept folder, made empty, goes before the record that names it.)
    if (m_keptMade && !stopsHere(nullptr))
        ::rmdir(encoded(m_keptAt).constData());
    m_keptFolder.clear();
    if (removeTree(m_at.next)) {
        removeFile(m_at.known);
        removeFile(m_at.record);
    }
}

FolderOutcome removeFolderWhole(const QString& folder, QString* error)
{
    const FolderPlaces places = folderPlacesFor(folder);
    // What an earlier removal or store cut short left beside it goes first, also when the folder
    // itself is gone already.
    putRightReplacements(places.parent);
    if (!entryExists(places.target))
        return FolderOutcome::Done;
    if (const QString theirs = othersPlacesReason(places, places); !theirs.isEmpty())
        return failed(error, theirs), FolderOutcome::Failed;
    if (entryExists(places.old) || entryExists(places.next))
        return failed(error, reasonOf(EEXIST)), FolderOutcome::Failed;
    // A folder mounted in it (or the folder itself) is left as it is: it could not be removed.
    struct stat parent {};
    struct stat target {};
    if (!lstatOf(places.parent, &parent) || !lstatOf(places.target, &target))
        return failedErrno(error), FolderOutcome::Failed;
    if (target.st_dev != parent.st_dev || folderHoldsMountPoint(places.target, parent.st_dev))
        return failed(error, reasonOf(EBUSY)), FolderOutcome::MountPoint;
    if (!writeSmall(places.record, places.name.toUtf8(), places.parent, error)) {
        if (!error || *error != QLatin1String("interrupted"))
            removeFile(places.record);
        return FolderOutcome::Failed;
    }
    // What goes is what it holds now, recorded as a store records what it knew: whatever comes into it
    // meanwhile is not removed on a guess.
    KnownRecord known;
    known.old = identityOf(places.target);
    known.folders.insert(EntryPath());
    {
        const Fd folderFd(openFolder(places.target));
        if (folderFd.valid())
            knowWhole(folderFd.get(), EntryPath(), target.st_dev, &known);
    }
    if (!writeSmall(places.known, knownRecordBytes(known), places.parent, error)) {
        if (!error || *error != QLatin1String("interrupted"))
            removeFile(places.record);
        return FolderOutcome::Failed;
    }
    int number = 0;
    if (!renameEntry(places.target, places.old, &number, error)) {
        if (number != 0) {
            removeFile(places.known);
            removeFile(places.record);
        }
        return isMountBoundary(number) ? FolderOutcome::MountPoint : FolderOutcome::Failed;
    }
    QString ignored;
    syncParent(places.parent, &ignored);
    putRight(places.parent, hashOf(places.name), true, setAsideHere(places.old));
    return FolderOutcome::Done;
}

void putRightReplacements(const QString& folder)
{
    waitForFolderRemovals();
    // (A folder that is a link: beside the folder it leads to.)
    const QString real = QFileInfo(folder).canonicalFilePath();
    const QString parent = real.isEmpty() ? folder : real;
    if (parent.isEmpty() || !isRealFolder(parent))
        return;
    QSet<QString> hashes;
    QStringList links;
    for (const QString& name : QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = placeName().match(name);
        if (match.hasMatch()) {
            hashes.insert(match.captured(1));
            continue;
        }
        if (QFileInfo(parent + QLatin1Char('/') + name).isSymLink())
            links << name;
    }
    for (const QString& hash : std::as_const(hashes))
        putRight(parent, hash);
    // (A write of the stamps beside a folder cut short: its temporary file goes.)
    removeCutShortStampWrites(parent);
    // A folder here that is a link was replaced beside the folder it leads to (see folderPlacesFor):
    // only where that is a storage folder, and the link one to follow (ProtectedLinks.h).
    for (const QString& name : std::as_const(links)) {
        const FolderPlaces places = folderPlacesFor(parent + QLatin1Char('/') + name);
        if (places.parent != parent && isRealFolder(places.parent) && isStorageFolderPlace(places)
            && mayFollowLink(parent + QLatin1Char('/') + name))
            putRight(places.parent, hashOf(places.name));
    }
}

QStringList takeSetAsideNotes()
{
    const std::lock_guard<std::mutex> lock(setAsideMutex);
    QStringList notes;
    notes.swap(setAsideNotes);
    for (const MovedInFile& file : std::as_const(movedInNotes))
        notes << (file.folder.isEmpty() ? file.path : file.folder + QLatin1Char('/') + file.path);
    movedInNotes.clear();
    return notes;
}

QString takeSetAsideMessage(const QStringList& alsoSetAside, const QList<OthersEntry>& others)
{
    QStringList aside;
    QList<MovedInFile> movedIn;
    {
        const std::lock_guard<std::mutex> lock(setAsideMutex);
        aside.swap(setAsideNotes);
        movedIn.swap(movedInNotes);
    }
    return setAsideMessage(aside + alsoSetAside, movedIn, others);
}

void startFolderRemovals()
{
    QList<PendingRemoval> jobs;
    {
        const std::lock_guard<std::mutex> lock(removalMutex);
        jobs.swap(pendingRemovals);
        if (jobs.isEmpty())
            return;
        ++runningRemovals;
    }
    std::thread([jobs] {
        for (const PendingRemoval& job : jobs)
            putRight(job.parent, job.hash, true, job.aside);
        // What it set aside is told now, while the program runs (before the program may end).
        bool told = false;
        {
            const std::lock_guard<std::mutex> lock(setAsideMutex);
            told = !setAsideNotes.isEmpty() || !movedInNotes.isEmpty();
        }
        if (told)
            removalSetAside();
        const std::lock_guard<std::mutex> lock(removalMutex);
        --runningRemovals;
        removalEnded.notify_all();
    }).detach();
}

void waitForFolderRemovals()
{
    for (const PendingRemoval& job : takePendingRemovals())
        putRight(job.parent, job.hash, true, job.aside);
    std::unique_lock<std::mutex> lock(removalMutex);
    removalEnded.wait(lock, [] { return runningRemovals == 0; });
}

}  // namespace core
