#include "core/FolderReplacement.h"

#include "core/DiskSync.h"
#include "core/FileAttributes.h"
#include "core/FileOperationHooks.h"
#include "core/SystemReason.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr size_t kPiece = 1 << 20;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString reasonOf(int number) { return systemReason(number); }

bool failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool failedErrno(QString* error) { return failed(error, reasonOf(errno)); }

// The test hook: true when the program is to stop here, the disk left as it is.
bool stopsHere(QString* error) { return hooks::interruptedHere(error); }

QString hashOf(const QString& name)
{
    return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

bool lstatOf(const QString& path, struct stat* st) { return ::lstat(encoded(path).constData(), st) == 0; }

bool isRealFolder(const QString& path)
{
    struct stat st {};
    return lstatOf(path, &st) && S_ISDIR(st.st_mode);
}

bool entryExists(const QString& path)
{
    struct stat st {};
    return lstatOf(path, &st);
}

bool isMountBoundary(int errorNumber) { return errorNumber == EXDEV || errorNumber == EBUSY; }

// The names in the open folder `fd` (not "." and ".."); false, with errno set, when it cannot be read.
bool namesIn(int fd, QList<QByteArray>* names)
{
    const int listing = ::dup(fd);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        const int number = errno;
        if (listing >= 0)
            ::close(listing);
        errno = number;
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            *names << name;
    }
    ::closedir(dir);
    return true;
}

// The folder `name` in the open folder `fd` is the root of a mount (of the same device too: a bind
// mount).
bool isMountRoot(int fd, const QByteArray& name)
{
    struct statx st {};
    return ::statx(fd, name.constData(), AT_SYMLINK_NOFOLLOW, 0, &st) == 0
           && st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT && st.stx_attributes & STATX_ATTR_MOUNT_ROOT;
}

// Removes everything below the open folder `fd`, depth first, never following a link and never
// leaving the device `device`; read-only folders are made writable first.
bool removeContents(int fd, dev_t device, QString* error)
{
    struct stat self {};
    if (::fstat(fd, &self) != 0)
        return failedErrno(error);
    if ((self.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, self.st_mode | S_IRWXU);
    QList<QByteArray> names;
    if (!namesIn(fd, &names))
        return failedErrno(error);
    for (const QByteArray& name : std::as_const(names)) {
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return failedErrno(error);
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device || isMountRoot(fd, name))
                return failed(error, reasonOf(EXDEV));
            // (A folder that cannot be read is made readable before it is opened.)
            if ((st.st_mode & S_IRWXU) != S_IRWXU)
                ::fchmodat(fd, name.constData(), (st.st_mode & 07777) | S_IRWXU, 0);
            const int child = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                return failedErrno(error);
            const bool emptied = removeContents(child, device, error);
            ::close(child);
            if (!emptied || stopsHere(error))
                return false;
            if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0)
                return failedErrno(error);
        } else {
            if (stopsHere(error))
                return false;
            if (::unlinkat(fd, name.constData(), 0) != 0)
                return failedErrno(error);
        }
    }
    return true;
}

// Removes the folder at `path` with everything below it (a link there is removed, not followed).
bool removeTree(const QString& path, QString* error = nullptr)
{
    struct stat st {};
    if (!lstatOf(path, &st))
        return errno == ENOENT || failedErrno(error);
    if (!S_ISDIR(st.st_mode)) {
        if (stopsHere(error))
            return false;
        return ::unlink(encoded(path).constData()) == 0 || failedErrno(error);
    }
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return failedErrno(error);
    const bool emptied = removeContents(fd, st.st_dev, error);
    ::close(fd);
    if (!emptied || stopsHere(error))
        return false;
    return ::rmdir(encoded(path).constData()) == 0 || failedErrno(error);
}

bool removeFile(const QString& path, QString* error = nullptr)
{
    if (!entryExists(path))
        return true;
    if (stopsHere(error))
        return false;
    return ::unlink(encoded(path).constData()) == 0 || failedErrno(error);
}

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
void giveOwner(int fd, const struct stat& like)
{
    if (::fchown(fd, like.st_uid, like.st_gid) == 0)
        return;
    if (::fchown(fd, uid_t(-1), like.st_gid) != 0)
        return;  // (the user's own group, then)
}

// Copies the open file `in` into a new file at `to` (made exclusively, with `mode`), synced; with
// `like`, the copy gets its mode, owner (where it may) and dates. False with the reason (`readFailed`
// set when `in` could not be read); the new file is removed unless the test hook stopped the copy.
bool copyInto(int in, const QString& to, mode_t mode, QString* error, const struct stat* like = nullptr,
              bool* readFailed = nullptr)
{
    if (stopsHere(error))
        return false;
    const int out = ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0)
        return failedErrno(error);
    bool stopped = false;
    auto fail = [&](bool wasStopped) {
        stopped = wasStopped;
        ::close(out);
        if (!stopped)
            ::unlink(encoded(to).constData());
        return false;
    };
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), kPiece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int number = errno;
            failed(error, reasonOf(number));
            if (readFailed)
                *readFailed = true;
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
    if (like) {
        giveOwner(out, *like);
        ::fchmod(out, like->st_mode & 07777);
        // Its ACLs and extended attributes after its mode, which rewrites the ACL's mask.
        FileAttributes attributes;
        if (!readFileAttributes(in, &attributes, nullptr, error)) {
            if (readFailed)
                *readFailed = true;
            return fail(false);
        }
        if (!applyFileAttributes(out, attributes, nullptr, error))
            return fail(false);
        const struct timespec times[2] = {like->st_atim, like->st_mtim};
        ::futimens(out, times);
    }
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
        ::unlink(encoded(to).constData());
        return false;
    }
    return true;
}

// The open folder `fd`, or a folder below it, is a mount point (another device, or the root of a
// mount of the same one); links are not followed.
bool holdsMountPoint(int fd, dev_t device)
{
    QList<QByteArray> names;
    if (!namesIn(fd, &names))
        return false;
    for (const QByteArray& name : std::as_const(names)) {
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (st.st_dev != device || isMountRoot(fd, name))
            return true;
        const int child = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            continue;
        const bool found = holdsMountPoint(child, device);
        ::close(child);
        if (found)
            return true;
    }
    return false;
}

// The folder at `path`, or a folder below it, is a mount point.
bool folderHoldsMountPoint(const QString& path, dev_t device)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool mounted = holdsMountPoint(fd, device);
    ::close(fd);
    return mounted;
}

const QRegularExpression& placeName()
{
    static const QRegularExpression re(QStringLiteral("^\\.velmora-([0-9a-f]{16})\\.(next|old|name|known)$"));
    return re;
}

// The name a record holds, when it is the name of the folder it is the record of; "" otherwise.
QString recordedName(const QString& record, const QString& hash)
{
    struct stat st {};
    if (!lstatOf(record, &st) || !S_ISREG(st.st_mode) || st.st_size > 4096)
        return QString();
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString name = QString::fromUtf8(file.readAll());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)) || hashOf(name) != hash)
        return QString();
    return name;
}

// ---- what a replacement knows of the folder it replaces

struct Known {
    qulonglong device = 0;  // the replacement's own folder: once it has the folder's name, the swap is made
    qulonglong number = 0;
    // The files written into it anew, by path (size and last change only): where the disk was mounted
    // anew and its files got other numbers (which may then be those of others), these tell the
    // replacement from the old folder.
    QHash<QString, KnownFile> marks;
    QHash<QString, KnownFile> files;  // by path relative to the folder
    QSet<QString> folders;
};

KnownFile knownFileOf(const struct stat& st, bool ownName)
{
    return KnownFile{qulonglong(st.st_dev), qulonglong(st.st_ino), qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, ownName};
}

// The same file: by its number too while the disk was not mounted anew (a file put in the place of
// another with the same size and time is another); else by its size and last change alone.
bool sameFile(const KnownFile& a, const KnownFile& b, bool byNumbers)
{
    return (!byNumbers || (a.device == b.device && a.number == b.number)) && a.size == b.size && a.modified == b.modified;
}

// The record of what a replacement knows, from its files and links (by path) and folders.
Known knownOf(const QHash<QString, KnownFile>& files, const QSet<QString>& folders)
{
    Known known;
    known.files = files;
    known.folders = folders;
    return known;
}

QByteArray pathText(const QString& relative) { return encoded(relative).toPercentEncoding(); }
QString pathOfText(const QByteArray& text) { return QFile::decodeName(QByteArray::fromPercentEncoding(text)); }

// The record, line by line; it ends with "end", so that a record cut short is no record.
QByteArray knownBytes(const Known& known)
{
    QByteArray out = "velmora-known 1\nroot " + QByteArray::number(known.device) + ' ' + QByteArray::number(known.number) + '\n';
    for (auto it = known.files.cbegin(); it != known.files.cend(); ++it)
        out += "file " + QByteArray::number(it->device) + ' ' + QByteArray::number(it->number) + ' '
               + QByteArray::number(it->size) + ' ' + QByteArray::number(it->modified) + ' ' + (it->ownName ? '1' : '0')
               + ' ' + pathText(it.key()) + '\n';
    for (const QString& folder : known.folders)
        out += "folder " + pathText(folder) + '\n';
    for (auto it = known.marks.cbegin(); it != known.marks.cend(); ++it)
        out += "mark " + QByteArray::number(it->size) + ' ' + QByteArray::number(it->modified) + ' ' + pathText(it.key()) + '\n';
    return out + "end\n";
}

bool readKnown(const QString& path, Known* known)
{
    struct stat st {};
    if (!lstatOf(path, &st) || !S_ISREG(st.st_mode))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 4 || lines[0] != "velmora-known 1" || lines[lines.size() - 2] != "end" || !lines.last().isEmpty())
        return false;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        bool ok = true;
        if (f[0] == "root" && f.size() == 3) {
            known->device = f[1].toULongLong(&ok);
            known->number = ok ? f[2].toULongLong(&ok) : 0;
        } else if (f[0] == "file" && f.size() == 7) {
            KnownFile k;
            k.device = f[1].toULongLong(&ok);
            k.number = ok ? f[2].toULongLong(&ok) : 0;
            k.size = ok ? f[3].toLongLong(&ok) : 0;
            k.modified = ok ? f[4].toLongLong(&ok) : 0;
            k.ownName = f[5] == "1";
            known->files.insert(pathOfText(f[6]), k);
        } else if (f[0] == "folder" && f.size() == 2) {
            known->folders.insert(pathOfText(f[1]));
        } else if (f[0] == "mark" && f.size() == 4) {
            KnownFile k;
            k.size = f[1].toLongLong(&ok);
            k.modified = ok ? f[2].toLongLong(&ok) : 0;
            known->marks.insert(pathOfText(f[3]), k);
        } else {
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Writes a small file of the replacement's own beside the folder, synced with its folder.
bool writeSmall(const QString& path, const QByteArray& bytes, const QString& parent, QString* error)
{
    if (stopsHere(error))
        return false;
    const int out = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0)
        return failedErrno(error);
    bool ok = writeAll(out, bytes.constData(), size_t(bytes.size()), error) && !stopsHere(error)
              && (::fsync(out) == 0 || failedErrno(error));
    if (::close(out) != 0 && ok)
        ok = failedErrno(error);
    if (!ok && (!error || *error != QLatin1String("interrupted")))
        ::unlink(encoded(path).constData());
    return ok && syncParent(parent, error);
}

// A name in `folder` that nothing there has yet: "name(2).ext", "name(3).ext", ...
QString freeNameIn(const QString& folder, const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral("(%1)").arg(n) + extension;
        if (!entryExists(folder + QLatin1Char('/') + candidate))
            return candidate;
    }
}

// Runs `step` in `folder` with the folder writable for its owner, as it was afterwards.
template <typename Step>
bool inWritableFolder(const QString& folder, Step step)
{
    struct stat st {};
    const bool locked = lstatOf(folder, &st) && S_ISDIR(st.st_mode) && (st.st_mode & S_IRWXU) != S_IRWXU;
    if (locked)
        ::chmod(encoded(folder).constData(), (st.st_mode & 07777) | S_IRWXU);
    const bool done = step();
    if (locked)
        ::chmod(encoded(folder).constData(), st.st_mode & 07777);
    return done;
}

// Moves the entry `relative` of the old folder, which the replacement did not know, into the folder
// in place: under its own name, in place of what was taken of it under that name, or else under a free
// name. The folders above it are made as in the old folder where the folder in place has none.
bool moveIn(const QString& old, const QString& into, const QString& relative, bool replaces, QStringList* moved)
{
    QString folder = into;
    QString placed;
    const QStringList levels = relative.split(QLatin1Char('/'));
    for (qsizetype i = 0; i + 1 < levels.size(); ++i) {
        const QString next = folder + QLatin1Char('/') + levels[i];
        struct stat there {};
        if (!lstatOf(next, &there)) {
            struct stat like {};
            lstatOf(old + QLatin1Char('/') + levels.mid(0, i + 1).join(QLatin1Char('/')), &like);
            if (stopsHere(nullptr))
                return false;
            if (!inWritableFolder(folder, [&] { return ::mkdir(encoded(next).constData(), 0700) == 0; }))
                return false;
            ::chmod(encoded(next).constData(), like.st_mode & 07777);
        } else if (!S_ISDIR(there.st_mode)) {
            // (The folder in place has something else under that name: the entry goes to its top.)
            folder = into;
            placed.clear();
            break;
        }
        folder = next;
        placed += levels[i] + QLatin1Char('/');
    }
    QString name = levels.last();
    const QString there = folder + QLatin1Char('/') + name;
    struct stat st {};
    if (lstatOf(there, &st) && !(replaces && !S_ISDIR(st.st_mode) && placed + name == relative))
        name = freeNameIn(folder, name);
    if (stopsHere(nullptr))
        return false;
    const QByteArray from = encoded(old + QLatin1Char('/') + relative);
    const QByteArray to = encoded(folder + QLatin1Char('/') + name);
    if (!inWritableFolder(folder, [&] { return ::rename(from.constData(), to.constData()) == 0; }))
        return false;
    if (moved)
        *moved << placed + name;
    return true;
}

// Goes through the folder `relative` of the old folder: what the replacement did not know is moved into
// the folder in place; with `remove`, what it knew goes, and so does each folder once emptied. Never
// leaves the old folder's device and never follows a link. False when a step failed.
bool settleOld(const QString& old, const QString& into, const Known& known, bool remove, bool byNumbers,
               QStringList* moved, dev_t device, const QString& relative = QString())
{
    const QString here = relative.isEmpty() ? old : old + QLatin1Char('/') + relative;
    struct stat self {};
    if (!lstatOf(here, &self) || !S_ISDIR(self.st_mode))
        return false;
    // (It goes: a folder of it that cannot be read or written is made so.)
    if ((self.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(encoded(here).constData(), (self.st_mode & 07777) | S_IRWXU);
    const int fd = ::open(encoded(here).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    QList<QByteArray> names;
    const bool listed = namesIn(fd, &names);
    ::close(fd);
    if (!listed)
        return false;
    for (const QByteArray& name : std::as_const(names)) {
        const QString path = relative.isEmpty() ? QFile::decodeName(name) : relative + QLatin1Char('/') + QFile::decodeName(name);
        const QString full = old + QLatin1Char('/') + path;
        struct stat st {};
        if (!lstatOf(full, &st))
            return false;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device)
                return false;
            if (!known.folders.contains(path)) {
                if (!moveIn(old, into, path, false, moved))
                    return false;
                continue;
            }
            if (!settleOld(old, into, known, remove, byNumbers, moved, device, path))
                return false;
            if (remove && (stopsHere(nullptr) || ::rmdir(encoded(full).constData()) != 0))
                return false;
            continue;
        }
        const auto found = known.files.constFind(path);
        const bool knownAsIs = found != known.files.cend() && sameFile(*found, knownFileOf(st, false), byNumbers);
        struct stat placed {};
        const bool samePlaced = lstatOf(into + QLatin1Char('/') + path, &placed) && placed.st_dev == st.st_dev
                                && placed.st_ino == st.st_ino;
        if (knownAsIs || samePlaced) {
            if (remove && (stopsHere(nullptr) || ::unlink(encoded(full).constData()) != 0))
                return false;
            continue;
        }
        if (!moveIn(old, into, path, found != known.files.cend() && found->ownName, moved))
            return false;
    }
    return true;
}

// What stands under a name of the replacement's and is not of the kind made there goes: a file or a
// link where a folder is made, anything but a file where a record is written (a link itself, never
// what it names).
void dropUnlike(const QString& path, bool folder)
{
    struct stat st {};
    if (!lstatOf(path, &st) || (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
        return;
    if (S_ISDIR(st.st_mode))
        removeTree(path);
    else
        removeFile(path);
}

// The folder is the replacement by the files written into it anew (their numbers aside).
bool isReplacement(const QString& folder, const Known& known)
{
    if (known.marks.isEmpty())
        return false;
    for (auto it = known.marks.cbegin(); it != known.marks.cend(); ++it) {
        struct stat st {};
        if (!lstatOf(folder + QLatin1Char('/') + it.key(), &st) || !S_ISREG(st.st_mode)
            || !sameFile(*it, knownFileOf(st, false), false))
            return false;
    }
    return true;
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
    return p;
}

// Settles the replacement `hash` in `parent` (see putRightReplacements).
void putRight(const QString& parent, const QString& hash)
{
    const FolderPlaces places = placesBeside(parent, hash);
    const QString& next = places.next;
    const QString& old = places.old;
    const QString& record = places.record;
    const QString& knownRecord = places.known;
    dropUnlike(next, true);
    dropUnlike(old, true);
    dropUnlike(record, false);
    dropUnlike(knownRecord, false);
    const QString name = recordedName(record, hash);
    const QString target = parent + QLatin1Char('/') + name;
    bool hasNext = isRealFolder(next);
    const bool hasOld = isRealFolder(old);
    bool hasTarget = !name.isEmpty() && entryExists(target);
    if (hasNext && !hasTarget && hasOld) {
        // Killed between the two renames: the replacement was complete.
        int number = 0;
        if (name.isEmpty() || !renameEntry(next, target, &number, nullptr))
            return;
        syncParent(parent, nullptr);
        hasNext = false;
        hasTarget = true;
    }
    Known known;
    struct stat placed {};
    const bool recorded = hasTarget && readKnown(knownRecord, &known) && lstatOf(target, &placed);
    // The old folder aside once the replacement is in place: removed as the commit would have, by what
    // was known of it. A replacement beside the folder is one that was not swapped in, but right after
    // an exchange of the two names, before the old folder was renamed aside: the folder is then the one
    // the replacement recorded as its own (by the files written into it anew; by its number where it has
    // none, as a disk mounted anew may give its number to another folder).
    const bool sameNumbers = recorded && qulonglong(placed.st_dev) == known.device && qulonglong(placed.st_ino) == known.number;
    const bool nextIsOld = recorded && (known.marks.isEmpty() ? sameNumbers : isReplacement(target, known));
    for (const QString& aside : {next, old}) {
        if (aside == next ? !hasNext : !hasOld)
            continue;
        if (aside == next ? nextIsOld : recorded) {
            struct stat st {};
            // (Its files are judged by size and last change: their numbers may have changed with the disk.)
            if (!lstatOf(aside, &st) || !settleOld(aside, target, known, true, false, nullptr, st.st_dev)
                || stopsHere(nullptr) || ::rmdir(encoded(aside).constData()) != 0)
                return;
        } else if (!removeTree(aside)) {
            return;
        }
    }
    removeFile(knownRecord);
    removeFile(record);
}

// ---- removals of old folders left running after a swap

struct PendingRemoval {
    QString parent;
    QString hash;
};

std::mutex removalMutex;
std::condition_variable removalEnded;
QList<PendingRemoval> pendingRemovals;
int runningRemovals = 0;

// A program that ends while a removal runs waits for it (the removal uses what is destroyed then).
struct RemovalsAtExit {
    ~RemovalsAtExit() { waitForFolderRemovals(); }
} removalsAtExit;

void queueRemoval(const QString& parent, const QString& hash)
{
    const std::lock_guard<std::mutex> lock(removalMutex);
    pendingRemovals.append(PendingRemoval{parent, hash});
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
    const QString parentReal = QFileInfo(info.absolutePath()).canonicalFilePath();
    FolderPlaces p = placesBeside(parentReal.isEmpty() ? info.absolutePath() : parentReal, hashOf(info.fileName()));
    p.name = info.fileName();
    p.target = p.parent + QLatin1Char('/') + p.name;
    return p;
}

FolderReplacement::FolderReplacement(const QString& folder) : m_places(folderPlacesFor(folder)) {}

FolderReplacement::~FolderReplacement()
{
    if (m_open)
        discard();
}

FolderOutcome FolderReplacement::open(QString* error)
{
    struct stat parent {};
    if (!lstatOf(m_places.parent, &parent) || !S_ISDIR(parent.st_mode))
        return failed(error, reasonOf(ENOENT)), FolderOutcome::Failed;
    m_device = parent.st_dev;
    struct stat target {};
    if (lstatOf(m_places.target, &target)) {
        if (!S_ISDIR(target.st_mode))
            return failed(error, reasonOf(ENOTDIR)), FolderOutcome::Failed;
        if (target.st_dev != parent.st_dev)
            return failed(error, reasonOf(EXDEV)), FolderOutcome::MountPoint;
    }
    if (entryExists(m_places.next) || entryExists(m_places.old))
        return failed(error, reasonOf(EEXIST)), FolderOutcome::Failed;
    m_open = true;  // from here on, a replacement that is not committed goes with its record
    // The record of the folder's name is on the disk before anything else of the replacement exists. A
    // record cut short by a kill names no folder (its hash does not match) and goes at the next putting
    // right, as nothing else can have followed it.
    if (!writeSmall(m_places.record, m_places.name.toUtf8(), m_places.parent, error))
        return FolderOutcome::Failed;
    if (stopsHere(error))
        return FolderOutcome::Failed;
    if (::mkdir(encoded(m_places.next).constData(), 0777) != 0)
        return failedErrno(error), FolderOutcome::Failed;
    lookLike(QString(), m_places.target, false);
    m_knownFolders.insert(QString());
    return FolderOutcome::Done;
}

bool FolderReplacement::makeFolder(const QString& relative, QString* error)
{
    QString path = m_places.next;
    for (const QString& level : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + level;
        if (isRealFolder(path))
            continue;
        if (stopsHere(error))
            return false;
        if (::mkdir(encoded(path).constData(), 0777) != 0)
            return failedErrno(error);
        // A folder of the folder under the same name: the new one looks like it.
        const QString inFolder = path.mid(m_places.next.size() + 1);
        if (isRealFolder(m_places.target + QLatin1Char('/') + inFolder)) {
            lookLike(inFolder, m_places.target + QLatin1Char('/') + inFolder, false);
            m_knownFolders.insert(inFolder);
        }
    }
    return true;
}

void FolderReplacement::lookLike(const QString& relative, const QString& source, bool keepTimes)
{
    struct stat st {};
    if (!lstatOf(source, &st) || !S_ISDIR(st.st_mode))
        return;
    Look look{unsigned(st.st_mode & 07777), unsigned(st.st_uid), unsigned(st.st_gid), keepTimes,
              qint64(st.st_atim.tv_sec) * 1000000000 + st.st_atim.tv_nsec,
              qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, FileAttributes(), QString()};
    const int fd = ::open(encoded(source).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        look.attributesUnread = QStringLiteral("无法读取扩展属性：") + reasonOf(errno);
    else if (!readFileAttributes(fd, &look.attributes, nullptr, &look.attributesUnread))
        look.attributes = FileAttributes();
    if (fd >= 0)
        ::close(fd);
    // What is made in the new folder from now on inherits what it would in the folder it replaces
    // (sync() gives it the rest, and says what cannot be set).
    const QString made = relative.isEmpty() ? m_places.next : m_places.next + QLatin1Char('/') + relative;
    const int madeFd = ::open(encoded(made).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (madeFd >= 0) {
        applyDefaultAcl(madeFd, look.attributes);
        ::close(madeFd);
    }
    m_looks.insert(relative, look);
}

void FolderReplacement::removeEmptyFolder(const QString& relative)
{
    const QString path = m_places.next + QLatin1Char('/') + relative;
    if (isRealFolder(path) && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        && !stopsHere(nullptr))
        ::rmdir(encoded(path).constData());
}

bool FolderReplacement::holds(const QString& relative) const
{
    return entryExists(m_places.next + QLatin1Char('/') + relative);
}

FolderOutcome FolderReplacement::take(const QString& from, const QString& to, QString* error)
{
    const QString source = m_places.target + QLatin1Char('/') + from;
    const QString target = m_places.next + QLatin1Char('/') + to;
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
    if (S_ISDIR(st.st_mode)) {
        struct stat there {};
        if (lstatOf(target, &there) && !S_ISDIR(there.st_mode) && !removeTree(target, error))
            return FolderOutcome::Failed;
        if (!makeFolder(to, error))
            return FolderOutcome::Failed;
        // A folder that cannot be read cannot be taken whole.
        DIR* readable = ::opendir(encoded(source).constData());
        if (!readable)
            return failedErrno(error), FolderOutcome::Unreadable;
        ::closedir(readable);
        lookLike(to, source, true);
        m_knownFolders.insert(from);
        const QStringList names = QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const FolderOutcome taken = take(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, error);
            if (taken != FolderOutcome::Done)
                return taken;
        }
        return FolderOutcome::Done;
    }
    const KnownFile signature = knownFileOf(st, from == to);
    m_known.insert(from, signature);
    const auto found = m_taken.constFind(to);
    if (found != m_taken.cend() && sameFile(*found, signature, true) && entryExists(target))
        return FolderOutcome::Done;
    if (entryExists(target) && !removeTree(target, error))
        return FolderOutcome::Failed;
    if (stopsHere(error))
        return FolderOutcome::Failed;
    bool taken = false;
    if (!hooks::hardLinksRefused()) {
        taken = ::linkat(AT_FDCWD, encoded(source).constData(), AT_FDCWD, encoded(target).constData(), 0) == 0;
        if (!taken && isMountBoundary(errno))
            return failedErrno(error), FolderOutcome::MountPoint;
    }
    if (!taken) {
        // No hard links here (exFAT, FAT): a link is made again, anything else copied.
        if (S_ISLNK(st.st_mode)) {
            QByteArray points(qsizetype(st.st_size) + 1, '\0');
            const ssize_t n = ::readlink(encoded(source).constData(), points.data(), size_t(points.size()));
            if (n < 0)
                return failedErrno(error), FolderOutcome::Failed;
            points.truncate(n);
            if (::symlink(points.constData(), encoded(target).constData()) != 0)
                return failedErrno(error), FolderOutcome::Failed;
        } else if (S_ISREG(st.st_mode)) {
            const int in = ::open(encoded(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (in < 0)
                return failedErrno(error), FolderOutcome::Unreadable;
            bool readFailed = false;
            const bool copied = copyInto(in, target, st.st_mode & 07777, error, &st, &readFailed);
            ::close(in);
            if (!copied)
                return readFailed ? FolderOutcome::Unreadable : FolderOutcome::Failed;
        } else {
            return failed(error, reasonOf(EPERM)), FolderOutcome::Failed;
        }
    }
    m_taken.insert(to, signature);
    return FolderOutcome::Done;
}

void FolderReplacement::leaveOut(const QString& from)
{
    const QString source = m_places.target + QLatin1Char('/') + from;
    struct stat st {};
    if (!lstatOf(source, &st))
        return;
    if (!S_ISDIR(st.st_mode)) {
        // (What was taken under its own name stays so: a file saved anew meanwhile takes its place.)
        const auto taken = m_known.constFind(from);
        if (taken == m_known.cend() || !taken->ownName)
            m_known.insert(from, knownFileOf(st, false));
        return;
    }
    // (A folder on another disk is never the store's to remove.)
    if (st.st_dev != m_device)
        return;
    m_knownFolders.insert(from);
    for (const QString& name : QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        leaveOut(from + QLatin1Char('/') + name);
}

bool FolderReplacement::copyIn(const QString& source, const QString& to, QString* error)
{
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failedErrno(error);
    const QString target = m_places.next + QLatin1Char('/') + to;
    const bool copied = copyInto(in, target, 0666, error);
    ::close(in);
    // A copy cut short is no file of the replacement (the program went on).
    if (!copied)
        ::unlink(encoded(target).constData());
    else
        m_written.insert(to);
    return copied;
}

bool FolderReplacement::writeIn(const QString& to, const QByteArray& bytes, QString* error)
{
    const QString target = m_places.next + QLatin1Char('/') + to;
    if (entryExists(target) && !removeTree(target, error))
        return false;
    if (stopsHere(error))
        return false;
    const int out = ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        return failedErrno(error);
    bool ok = !stopsHere(error) && writeAll(out, bytes.constData(), size_t(bytes.size()), error);
    QString syncError;
    if (ok && hooks::fileSyncFailureTaken(&syncError))
        ok = failed(error, syncError);
    ok = ok && !stopsHere(error) && (::fsync(out) == 0 || failedErrno(error));
    ok = ::close(out) == 0 ? ok : (ok && failedErrno(error));
    if (!ok)
        ::unlink(encoded(target).constData());
    else
        m_written.insert(to);
    return ok;
}

bool FolderReplacement::sync(QString* error)
{
    QStringList folders{m_places.next};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString folder = folders[i];
        for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = folder + QLatin1Char('/') + name;
            if (isRealFolder(path))
                folders << path;
        }
    }
    // Each folder as the one it replaces, once filled (the deepest first: a read-only folder is made so
    // after what lies in it); a folder's dates after its mode, which changes none of them.
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        const QString relative = folders[i].mid(m_places.next.size() + 1);
        const auto look = m_looks.constFind(relative);
        if (look == m_looks.cend())
            continue;
        const int fd = ::open(encoded(folders[i]).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return failedErrno(error);
        struct stat like {};
        like.st_uid = uid_t(look->owner);
        like.st_gid = gid_t(look->group);
        giveOwner(fd, like);
        bool ok = ::fchmod(fd, mode_t(look->mode)) == 0 || failedErrno(error);
        // Its ACLs and extended attributes after its mode, which rewrites the ACL's mask.
        QString unset = look->attributesUnread;
        if (ok && (!unset.isEmpty() || !applyFileAttributes(fd, look->attributes, nullptr, &unset)))
            ok = failed(error, relative.isEmpty() ? unset : QStringLiteral("文件夹【") + relative + QStringLiteral("】") + unset);
        if (ok && look->keepTimes) {
            const struct timespec times[2] = {{time_t(look->accessed / 1000000000), long(look->accessed % 1000000000)},
                                              {time_t(look->modified / 1000000000), long(look->modified % 1000000000)}};
            ok = ::futimens(fd, times) == 0 || failedErrno(error);
        }
        ::close(fd);
        if (!ok)
            return false;
    }
    // The deepest first: a folder's name reaches the disk after what it holds.
    for (qsizetype i = folders.size() - 1; i >= 0; --i)
        if (stopsHere(error) || !syncFolderToDisk(folders[i], error))
            return false;
    return true;
}

bool FolderReplacement::writeKnown(QString* error)
{
    struct stat own {};
    if (!lstatOf(m_places.next, &own))
        return failedErrno(error);
    Known known = knownOf(m_known, m_knownFolders);
    known.device = qulonglong(own.st_dev);
    known.number = qulonglong(own.st_ino);
    // (Files written or copied in anew only: one taken from the folder would be there before the swap too.)
    for (const QString& name : std::as_const(m_written)) {
        struct stat st {};
        if (lstatOf(m_places.next + QLatin1Char('/') + name, &st) && S_ISREG(st.st_mode))
            known.marks.insert(name, knownFileOf(st, false));
    }
    return writeSmall(m_places.known, knownBytes(known), m_places.parent, error);
}

FolderOutcome FolderReplacement::commit(QString* error)
{
    if (!m_open)
        return failed(error, reasonOf(ENOENT)), FolderOutcome::Failed;
    int number = 0;
    QString oldFolder;  // the old folder, once the replacement has its name
    if (entryExists(m_places.target)) {
        // A folder mounted anywhere in it could not be removed with the old folder.
        if (folderHoldsMountPoint(m_places.target, dev_t(m_device)))
            return failed(error, reasonOf(EBUSY)), FolderOutcome::MountPoint;
        // What is known of the old folder reaches the disk before the swap: only that goes with it.
        if (!writeKnown(error))
            return FolderOutcome::Failed;
        bool exchanged = false;
        if (!hooks::folderExchangeRefused()) {
            if (stopsHere(error))
                return FolderOutcome::Failed;
            exchanged = ::renameat2(AT_FDCWD, encoded(m_places.next).constData(), AT_FDCWD,
                                    encoded(m_places.target).constData(), RENAME_EXCHANGE)
                        == 0;
            if (!exchanged && isMountBoundary(errno))
                return failedErrno(error), FolderOutcome::MountPoint;
            if (!exchanged && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return failedErrno(error), FolderOutcome::Failed;
        }
        if (exchanged) {
            // The old folder goes aside under its own name at once: there it is the old folder for
            // sure, whatever its files and number.
            QString ignored;
            oldFolder = renameEntry(m_places.next, m_places.old, &number, &ignored) ? m_places.old : m_places.next;
        } else {
            if (!renameEntry(m_places.target, m_places.old, &number, error))
                return isMountBoundary(number) ? FolderOutcome::MountPoint : FolderOutcome::Failed;
            if (!renameEntry(m_places.next, m_places.target, &number, error)) {
                // The folder goes back to its name. Should that fail too, the complete replacement and
                // the folder aside both stay, with the record of the name: putting right gives the
                // replacement the name.
                QString ignored;
                int back = 0;
                if (!renameEntry(m_places.old, m_places.target, &back, &ignored))
                    m_open = false;
                return FolderOutcome::Failed;
            }
            oldFolder = m_places.old;
        }
    } else if (!renameEntry(m_places.next, m_places.target, &number, error)) {
        return isMountBoundary(number) ? FolderOutcome::MountPoint : FolderOutcome::Failed;
    }
    // In place: what follows only tidies up, and the next start does what it leaves.
    m_open = false;
    QString ignored;
    syncParent(m_places.parent, &ignored);
    if (oldFolder.isEmpty()) {
        removeFile(m_places.record, &ignored);
        return FolderOutcome::Done;
    }
    // What was written into the folder since it was listed is not lost with the old one.
    struct stat st {};
    if (lstatOf(oldFolder, &st))
        settleOld(oldFolder, m_places.target, knownOf(m_known, m_knownFolders), false, true, &m_movedIn, st.st_dev);
    queueRemoval(m_places.parent, hashOf(m_places.name));
    return FolderOutcome::Done;
}

void FolderReplacement::discard()
{
    if (!m_open)
        return;
    m_open = false;
    if (removeTree(m_places.next)) {
        removeFile(m_places.known);
        removeFile(m_places.record);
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
    int number = 0;
    if (!renameEntry(places.target, places.old, &number, error)) {
        if (number != 0)
            removeFile(places.record);
        return isMountBoundary(number) ? FolderOutcome::MountPoint : FolderOutcome::Failed;
    }
    QString ignored;
    syncParent(places.parent, &ignored);
    if (removeTree(places.old, &ignored))
        removeFile(places.record, &ignored);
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
    // A folder here that is a link was replaced beside the folder it leads to (see folderPlacesFor).
    for (const QString& name : std::as_const(links)) {
        const FolderPlaces places = folderPlacesFor(parent + QLatin1Char('/') + name);
        if (places.parent != parent && isRealFolder(places.parent))
            putRight(places.parent, hashOf(places.name));
    }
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
            putRight(job.parent, job.hash);
        const std::lock_guard<std::mutex> lock(removalMutex);
        --runningRemovals;
        removalEnded.notify_all();
    }).detach();
}

void waitForFolderRemovals()
{
    for (const PendingRemoval& job : takePendingRemovals())
        putRight(job.parent, job.hash);
    std::unique_lock<std::mutex> lock(removalMutex);
    removalEnded.wait(lock, [] { return runningRemovals == 0; });
}

}  // namespace core
