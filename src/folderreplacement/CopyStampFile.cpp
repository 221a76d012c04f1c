#include "folderreplacement/CopyStampFile.h"

#include "folderreplacement/DiskKind.h"
#include "folderreplacement/EntryPath.h"
#include "folderreplacement/FolderNames.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/ReplacementRecord.h"
#include "core/FileReplacement.h"
#include "core/SystemReason.h"
#include "core/TemporaryName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr qint64 kStampsLimit = qint64(16) << 20;
constexpr qint64 kManifestLimit = qint64(64) << 20;
const QByteArray kHeader = "velmora-stamps 1";
const QString kStoredManifest = QStringLiteral("VLMRN.xck");

struct StampFile {
    QList<StampGeneration> generations;
    int believed = -1;  // the generation of the stored manifest in the folder now
};

// Closes a file it holds when it goes.
struct OpenFile {
    int fd = -1;
    explicit OpenFile(int f) : fd(f) {}
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// a and b in whole ticks (times before 1970 included).
qint64 ticks(qint64 time, qint64 tick)
{
    return time >= 0 ? time / tick : -((-time + tick - 1) / tick);
}

bool sameStamp(const struct stat& st, const FileStamp& stamp, qint64 tick)
{
    return stamp.known() && qint64(st.st_size) == stamp.size && ticks(nanoseconds(st.st_mtim), tick) == ticks(stamp.modified, tick);
}

// The whole of the plain file `fd` (as `st`), no larger than `limit`.
bool readWhole(int fd, const struct stat& st, qint64 limit, QByteArray* bytes)
{
    if (!S_ISREG(st.st_mode) || st.st_size > limit)
        return false;
    bytes->resize(qsizetype(st.st_size));
    qsizetype at = 0;
    while (at < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + at, size_t(bytes->size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    // (Grown since: not the file that was looked at.)
    char more = 0;
    return ::read(fd, &more, 1) == 0;
}

bool number(const QByteArray& text, qint64* out)
{
    bool ok = false;
    *out = text.toLongLong(&ok);
    return ok && !text.startsWith('+');
}

bool pathOf(const QByteArray& text, QByteArray* path)
{
    *path = QByteArray::fromPercentEncoding(text);
    return isPlainRelativePath(EntryPath::fromBytes(*path));
}

// The stamp and the path of a line "<word> <size> <time> <path>".
bool stampedPathOf(const QList<QByteArray>& fields, FileStamp* stamp, QByteArray* path)
{
    return fields.size() == 4 && number(fields[1], &stamp->size) && number(fields[2], &stamp->modified) && stamp->size >= 0
           && pathOf(fields[3], path);
}

QByteArray stampedLine(const QByteArray& word, const FileStamp& stamp, const QByteArray& path)
{
    return word + ' ' + QByteArray::number(stamp.size) + ' ' + QByteArray::number(stamp.modified) + ' ' + path.toPercentEncoding()
           + '\n';
}

// The generations of the file's bytes; none when a line is amiss or the file was cut short.
bool parse(const QByteArray& bytes, const QString& folderName, QList<StampGeneration>* generations)
{
    if (!bytes.endsWith("\nend\n"))
        return false;
    const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
    if (lines.size() < 3 || lines.first() != kHeader || lines.last() != "end"
        || lines[1] != "folder " + folderName.toUtf8().toPercentEncoding())
        return false;
    // (Lines of what an earlier version wrote of the edits it kept inside the folder, and of a store that
    // linked nothing, are read and of no use now: no generation follows "nomanifest".)
    bool dropped = false;
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.first() == "manifest" && fields.size() == 4) {
            StampGeneration g;
            if (!number(fields[1], &g.manifest.size) || !number(fields[2], &g.manifest.modified) || g.manifest.size < 0
                || fields[3].size() != 64)
                return false;
            g.digest = QByteArray::fromHex(fields[3]);
            generations->append(g);
            dropped = false;
        } else if (fields.first() == "nomanifest" && fields.size() == 1) {
            dropped = true;
        } else if (fields.first() == "copy" && fields.size() == 4 && !generations->isEmpty() && !dropped) {
            FileStamp stamp;
            QByteArray path;
            if (!stampedPathOf(fields, &stamp, &path))
                return false;
            generations->last().copies.insert(path, stamp);
        } else if (fields.first() == "kept" && (fields.size() == 2 || fields.size() == 4) && (!generations->isEmpty() || dropped)) {
            QByteArray path;
            if (!pathOf(fields.last(), &path))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

QByteArray bytesOf(const QString& folderName, const QList<StampGeneration>& generations)
{
    QByteArray out = kHeader + "\nfolder " + folderName.toUtf8().toPercentEncoding() + '\n';
    for (const StampGeneration& g : generations) {
        if (g.isEmpty())
            continue;
        out += "manifest " + QByteArray::number(g.manifest.size) + ' ' + QByteArray::number(g.manifest.modified) + ' '
               + g.digest.toHex() + '\n';
        for (auto it = g.copies.cbegin(); it != g.copies.cend(); ++it)
            if (it->known())
                out += stampedLine("copy", *it, it.key());
    }
    return out + "end\n";
}

// The file beside the folder, with the generation of the stored manifest there now; none where the
// file is not the running user's own record, or does not check out.
StampFile readFile(const FolderPlaces& places)
{
    StampFile file;
    QByteArray bytes;
    {
        const OpenFile in(::open(QFile::encodeName(places.stamps).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !isOwnRecord(in.fd, st) || !readWhole(in.fd, st, kStampsLimit, &bytes)
            || !parse(bytes, places.name, &file.generations))
            return StampFile();
    }
    const OpenFile manifest(::open(QFile::encodeName(places.target + QLatin1Char('/') + kStoredManifest).constData(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    QByteArray stored;
    if (manifest.fd < 0 || ::fstat(manifest.fd, &st) != 0 || !readWhole(manifest.fd, st, kManifestLimit, &stored))
        return file;
    // The bytes decide (an editor or a copy tool that saved the stored manifest again unchanged gave it
    // another time); of two generations with the same bytes, the one whose time is the file's too.
    const qint64 tick = timeTickOf(manifest.fd);
    const QByteArray digest = QCryptographicHash::hash(stored, QCryptographicHash::Sha256);
    for (qsizetype i = file.generations.size() - 1; i >= 0; --i) {
        const StampGeneration& g = file.generations[i];
        if (g.digest != digest)
            continue;
        if (file.believed < 0 || sameStamp(st, g.manifest, tick))
            file.believed = int(i);
        if (sameStamp(st, g.manifest, tick))
            break;
    }
    return file;
}

}  // namespace

FileStamp fileStampOf(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return FileStamp();
    return FileStamp{qint64(st.st_size), nanoseconds(st.st_mtim)};
}

bool holdsStamp(const QByteArray& path, const FileStamp& stamp)
{
    const OpenFile file(::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    return file.fd >= 0 && ::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) && sameStamp(st, stamp, timeTickOf(file.fd));
}

StampGeneration readCopyStamps(const QString& folder)
{
    const StampFile file = readFile(folderPlacesFor(folder));
    return file.believed < 0 ? StampGeneration() : file.generations[file.believed];
}

StampGeneration generationOf(const QString& manifestPath, const QByteArray& bytes)
{
    StampGeneration g;
    g.manifest = fileStampOf(QFile::encodeName(manifestPath));
    g.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return g;
}

bool writeCopyStamps(const QString& folder, const QList<StampGeneration>& generations, QString* error)
{
    return writeCopyStamps(folderPlacesFor(folder), generations, error);
}

bool writeCopyStamps(const FolderPlaces& places, const QList<StampGeneration>& generations, QString* error)
{
    removeCutShortStampWrites(places.parent, QFileInfo(places.stamps).fileName());
    const QByteArray bytes = bytesOf(places.name, generations);
    const LinksReplacedInside noLinkFollowed(places.parent);
    // A file under its name that is not this user's own (another member of a team stored the folder) is
    // not believed, and holds nothing to keep: it goes, where this user may remove it, so that it is not
    // taken for a file of the user's that must not be written over.
    {
        const QByteArray path = QFile::encodeName(places.stamps);
        const OpenFile there(::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (there.fd >= 0 && ::fstat(there.fd, &st) == 0 && S_ISREG(st.st_mode) && !isOwnRecord(there.fd, st))
            ::unlink(path.constData());
    }
    FileReplacement file(places.stamps);
    if (!file.open(error))
        return false;
    // (Readable by its owner only, and writable by nobody else: else it is not believed.)
    errno = 0;
    // (A disk that keeps no owner per file gives it the mount's mode, and may refuse to change it.)
    const int fd = file.file().handle();
    if ((::fchmod(fd, 0600) != 0 && !refusedForMountsOwner(fd)) || file.file().write(bytes) != bytes.size()) {
        if (error)
            *error = systemReason(file.file(), errno);
        return false;
    }
    return file.commit(error, bytes.size());
}

void removeCutShortStampWrites(const QString& parent, const QString& name)
{
    static const QRegularExpression stampsName(QStringLiteral("^\\.velmora-[0-9a-f]{16}\\.stamps$"));
    for (const QString& entry : QDir(parent).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const TemporaryName temporary = parseTemporaryName(entry);
        if (!temporary.temporary || !(name.isEmpty() ? stampsName.match(temporary.targetName).hasMatch() : temporary.targetName == name))
            continue;
        const QByteArray path = QFile::encodeName(parent + QLatin1Char('/') + entry);
        const OpenFile file(::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (file.fd >= 0 && ::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) && isOwnRecord(file.fd, st))
            ::unlink(path.constData());
    }
}

void removeCopyStamps(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folderPlacesFor(folder).stamps);
    const OpenFile file(::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (file.fd >= 0 && ::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) && isOwnRecord(file.fd, st))
        ::unlink(path.constData());
}

}  // namespace core
