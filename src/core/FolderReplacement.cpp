#include "core/FolderReplacement.h"

#include "core/DiskSync.h"
#include "core/FileOperationHooks.h"
#include "core/SystemReason.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>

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

// Copies the open file `in` into a new file at `to` (made exclusively, with `mode`), synced. False
// with the reason; the new file is removed unless the test hook stopped the copy.
bool copyInto(int in, const QString& to, mode_t mode, QString* error)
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
    if (::close(out) != 0) {
        failedErrno(error);
        ::unlink(encoded(to).constData());
        return false;
    }
    return true;
}

// Writes the record of the folder's name, synced with its folder before anything else of the
// replacement exists. A record cut short by a kill names no folder (its hash does not match) and goes
// at the next putting right, as nothing else can have followed it.
bool writeRecord(const QString& record, const QString& name, const QString& parent, QString* error)
{
    if (stopsHere(error))
        return false;
    const int out = ::open(encoded(record).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0)
        return failedErrno(error);
    const QByteArray bytes = name.toUtf8();
    bool ok = writeAll(out, bytes.constData(), size_t(bytes.size()), error) && !stopsHere(error)
              && (::fsync(out) == 0 || failedErrno(error));
    if (::close(out) != 0 && ok)
        ok = failedErrno(error);
    if (!ok && (!error || *error != QLatin1String("interrupted")))
        ::unlink(encoded(record).constData());
    return ok && syncParent(parent, error);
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
    static const QRegularExpression re(QStringLiteral("^\\.velmora-([0-9a-f]{16})\\.(next|old|name)$"));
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

// Settles the replacement `hash` in `parent` (see putRightReplacements).
void putRight(const QString& parent, const QString& hash)
{
    const QString base = parent + QStringLiteral("/.velmora-") + hash;
    const QString next = base + QStringLiteral(".next");
    const QString old = base + QStringLiteral(".old");
    const QString record = base + QStringLiteral(".name");
    const QString name = recordedName(record, hash);
    const bool hasNext = isRealFolder(next);
    const bool hasOld = isRealFolder(old);
    const bool hasTarget = !name.isEmpty() && entryExists(parent + QLatin1Char('/') + name);
    if (hasNext) {
        if (!hasTarget && hasOld) {
            // Killed between the two renames: the replacement was complete.
            int number = 0;
            if (name.isEmpty() || !renameEntry(next, parent + QLatin1Char('/') + name, &number, nullptr))
                return;
            syncParent(parent, nullptr);
        } else if (!removeTree(next)) {
            return;
        }
    }
    if (hasOld && !removeTree(old))
        return;
    removeFile(record);
}

}  // namespace

FolderPlaces folderPlacesFor(const QString& folder)
{
    FolderPlaces p;
    QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    // A folder that is a link, or lies below one, is replaced where it really is (also while the link
    // leads nowhere: a replacement cut short between its two renames).
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth)
        info.setFile(QDir::cleanPath(info.symLinkTarget()));
    const QString parentReal = QFileInfo(info.absolutePath()).canonicalFilePath();
    p.parent = parentReal.isEmpty() ? info.absolutePath() : parentReal;
    p.name = info.fileName();
    p.target = p.parent + QLatin1Char('/') + p.name;
    const QString base = p.parent + QStringLiteral("/.velmora-") + hashOf(p.name);
    p.next = base + QStringLiteral(".next");
    p.old = base + QStringLiteral(".old");
    p.record = base + QStringLiteral(".name");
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
    if (!writeRecord(m_places.record, m_places.name, m_places.parent, error))
        return FolderOutcome::Failed;
    if (stopsHere(error))
        return FolderOutcome::Failed;
    if (::mkdir(encoded(m_places.next).constData(), 0777) != 0)
        return failedErrno(error), FolderOutcome::Failed;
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
    }
    return true;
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
    if (!lstatOf(source, &st))
        return errno == ENOENT ? FolderOutcome::Done : (failedErrno(error), FolderOutcome::Failed);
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
            return failedErrno(error), FolderOutcome::Failed;
        ::closedir(readable);
        const QStringList names = QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const FolderOutcome taken = take(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, error);
            if (taken != FolderOutcome::Done)
                return taken;
        }
        return FolderOutcome::Done;
    }
    const Signature signature{qulonglong(st.st_dev), qulonglong(st.st_ino), qint64(st.st_size),
                              qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    const auto found = m_taken.constFind(to);
    if (found != m_taken.cend() && *found == signature && entryExists(target))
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
                return failedErrno(error), FolderOutcome::Failed;
            const bool copied = copyInto(in, target, st.st_mode & 07777, error);
            ::close(in);
            if (!copied)
                return FolderOutcome::Failed;
        } else {
            return failed(error, reasonOf(EPERM)), FolderOutcome::Failed;
        }
    }
    m_taken.insert(to, signature);
    return FolderOutcome::Done;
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
    // The deepest first: a folder's name reaches the disk after what it holds.
    for (qsizetype i = folders.size() - 1; i >= 0; --i)
        if (stopsHere(error) || !syncFolderToDisk(folders[i], error))
            return false;
    return true;
}

FolderOutcome FolderReplacement::commit(QString* error)
{
    if (!m_open)
        return failed(error, reasonOf(ENOENT)), FolderOutcome::Failed;
    int number = 0;
    QString removeFirst;  // the old folder, once the replacement has its name
    if (entryExists(m_places.target)) {
        // A folder mounted anywhere in it could not be removed with the old folder.
        if (folderHoldsMountPoint(m_places.target, dev_t(m_device)))
            return failed(error, reasonOf(EBUSY)), FolderOutcome::MountPoint;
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
            removeFirst = m_places.next;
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
            removeFirst = m_places.old;
        }
    } else if (!renameEntry(m_places.next, m_places.target, &number, error)) {
        return isMountBoundary(number) ? FolderOutcome::MountPoint : FolderOutcome::Failed;
    }
    // In place: what follows only tidies up, and the next start does what it leaves.
    m_open = false;
    QString ignored;
    syncParent(m_places.parent, &ignored);
    if (removeTree(removeFirst, &ignored))
        removeFile(m_places.record, &ignored);
    return FolderOutcome::Done;
}

void FolderReplacement::discard()
{
    if (!m_open)
        return;
    m_open = false;
    if (removeTree(m_places.next))
        removeFile(m_places.record);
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
    if (!writeRecord(places.record, places.name, places.parent, error)) {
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
    // (A folder that is a link: beside the folder it leads to.)
    const QString real = QFileInfo(folder).canonicalFilePath();
    const QString parent = real.isEmpty() ? folder : real;
    if (parent.isEmpty() || !isRealFolder(parent))
        return;
    QSet<QString> hashes;
    QStringList links;
    for (const QString& name : QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = placeName().match(name);
        if (match.hasMatch())
            hashes.insert(match.captured(1));
        else if (QFileInfo(parent + QLatin1Char('/') + name).isSymLink())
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

}  // namespace core
