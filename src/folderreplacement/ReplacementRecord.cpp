#include "folderreplacement/ReplacementRecord.h"

#include "folderreplacement/DiskKind.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// 64 MiB (64 << 20 bytes) for a known record; a name record is one name, at most 4096 bytes.
constexpr qint64 kKnownLimit = qint64(64) << 20;
constexpr qint64 kNameLimit = 4096;

// Percent-encoding keeps spaces and newlines in a path's bytes from breaking the record's
// space-separated fields and lines.
QByteArray pathText(const EntryPath& relative) { return relative.bytes().toPercentEncoding(); }

bool pathOfText(const QByteArray& text, EntryPath* path, bool folder = false)
{
    *path = EntryPath::fromBytes(QByteArray::fromPercentEncoding(text));
    // The empty path stands for the folder itself, allowed only for "folder" lines.
    return (folder && path->isEmpty()) || isPlainRelativePath(*path);
}

// The whole of a plain file of the open folder, no larger than `limit`; false when it is none, or when
// the file opened is not the running user's own (isOwnRecord; told of the file opened, not of the name
// looked at before).
bool readPlainFile(int folderFd, const QByteArray& name, qint64 limit, QByteArray* bytes)
{
    // O_NOFOLLOW makes opening a link fail; O_NONBLOCK keeps the open from waiting when the name
    // is a FIFO, which the S_ISREG check then refuses.
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    // The checks are made on the descriptor, so a file swapped in under the name after the open is
    // never the one judged.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit && isOwnRecord(fd, st);
    if (ok) {
        bytes->resize(qsizetype(st.st_size));
        qsizetype at = 0;
        while (ok && at < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + at, size_t(bytes->size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            // A zero read before the size from fstat is reached means the file shrank: the read
            // fails.
            ok = n > 0;
            at += n > 0 ? n : 0;
        }
        // (Grown since: not the record that was written.)
        char more = 0;
        // One more read must hit end of file, or the file is longer than its size from fstat.
        ok = ok && ::read(fd, &more, 1) == 0;
    }
    ::close(fd);
    return ok;
}

bool number(const QByteArray& text, qulonglong* out)
{
    bool ok = false;
    *out = text.toULongLong(&ok);
    // Leading '+' refused: the writer never emits it, so each value has one spelling.
    return ok && !text.startsWith('+');
}

bool number(const QByteArray& text, qint64* out)
{
    bool ok = false;
    *out = text.toLongLong(&ok);
    return ok && !text.startsWith('+');
}

}  // namespace

KnownFile knownFileOf(const struct stat& st, bool ownName, bool copied)
{
    // Last change in nanoseconds: 2 s and 5 ns give 2000000005. linked starts false.
    return KnownFile{qulonglong(st.st_dev), qulonglong(st.st_ino), qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, ownName, copied, false};
}

bool sameFile(const KnownFile& a, const KnownFile& b, bool byNumbers)
{
    // Without byNumbers, a file with another device and inode but the same size and last change
    // still counts as the same.
    return (!byNumbers || (a.device == b.device && a.number == b.number)) && a.size == b.size && a.modified == b.modified;
}

const QStringList& alwaysWrittenFiles()
{
    // readKnownRecord refuses a record whose marks are non-empty but lack either name.
    static const QStringList names{QStringLiteral("VLMRN.xck"), QStringLiteral("材料清单.txt")};
    return names;
}

bool isPlainRelativePath(const EntryPath& path)
{
    // A NUL cannot be passed to the path calls; a level of "." or "..", as in "a/../b", could
    // reach outside the folder.
    if (path.isEmpty() || path.bytes().contains('\0'))
        return false;
    // (An absolute path has an empty first level.)
    for (const QByteArray& level : path.levels())
        if (level.isEmpty() || level == "." || level == "..")
            return false;
    return true;
}

bool isOwnRecord(int fd, const struct stat& st)
{
    // A group- or other-writable bit makes the record not the user's own, even when they own it.
    return !keepsOwnersPerFile(fd) || (st.st_uid == ::geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH)));
}

QByteArray knownRecordBytes(const KnownRecord& known)
{
    // Any negative birth time is written as "none" and read back as -1.
    auto born = [](qint64 at) { return at < 0 ? QByteArray("none") : QByteArray::number(at); };
    QByteArray out = "velmora-known 4\nroot " + QByteArray::number(known.device) + ' ' + QByteArray::number(known.number) + ' '
                     + born(known.born) + "\nold " + QByteArray::number(known.old.device) + ' '
                     + QByteArray::number(known.old.number) + ' ' + born(known.old.born) + '\n';
    for (auto it = known.files.cbegin(); it != known.files.cend(); ++it)
        out += "file " + QByteArray::number(it->device) + ' ' + QByteArray::number(it->number) + ' '
               + QByteArray::number(it->size) + ' ' + QByteArray::number(it->modified) + ' '
               + QByteArray::number(int(it->ownName) | int(it->copied) << 1 | int(it->linked) << 2) + ' ' + pathText(it.key()) + '\n';
    for (const EntryPath& folder : known.folders)
        out += "folder " + pathText(folder) + '\n';
    for (auto it = known.marks.cbegin(); it != known.marks.cend(); ++it)
        out += "mark " + QByteArray::number(it->size) + ' ' + QByteArray::number(it->modified) + ' ' + pathText(it.key()) + '\n';
    for (auto it = known.carried.cbegin(); it != known.carried.cend(); ++it)
        out += "carry " + pathText(it.key()) + ' ' + pathText(it.value()) + '\n';
    for (auto it = known.tookAs.cbegin(); it != known.tookAs.cend(); ++it)
        out += "took " + pathText(it.key()) + ' ' + pathText(it.value()) + '\n';
    if (!known.keptIn.isEmpty())
        out += "keptin " + known.keptIn.toPercentEncoding() + '\n';
    for (const EntryPath& kept : known.keptAside)
        out += "keep " + pathText(kept) + '\n';
    return out + "end\n";
}

bool readKnownRecord(int folderFd, const QByteArray& name, KnownRecord* known)
{
    QByteArray bytes;
    if (!readPlainFile(folderFd, name, kKnownLimit, &bytes))
        return false;
    // Text ending in "end\n" splits into a last empty piece after "end"; the header, root, old and
    // end lines with it make at least five.
    const QList<QByteArray> lines = bytes.split('\n');
    // (A record of an earlier format does not know the old folder by itself: it counts as not there.)
    if (lines.size() < 5 || lines[0] != "velmora-known 4" || lines[lines.size() - 2] != "end" || !lines.last().isEmpty())
        return false;
    KnownRecord read;
    bool rooted = false;
    bool oldKnown = false;
    auto bornOf = [](const QByteArray& text, qint64* at) { return text == "none" || (number(text, at) && *at >= 0); };
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        EntryPath path;
        // A second root line matches no branch and ends in the final else, failing the record; old
        // and keptin are held to once the same way.
        if (f[0] == "root" && f.size() == 4 && !rooted) {
            rooted = number(f[1], &read.device) && number(f[2], &read.number) && bornOf(f[3], &read.born);
            if (!rooted)
                return false;
        } else if (f[0] == "old" && f.size() == 4 && !oldKnown) {
            oldKnown = number(f[1], &read.old.device) && number(f[2], &read.old.number) && bornOf(f[3], &read.old.born);
            if (!oldKnown)
                return false;
        } else if (f[0] == "file" && f.size() == 7) {
            KnownFile k;
            qulonglong flags = 0;
            // Flags above 7 set a bit the writer never uses.
            if (!number(f[1], &k.device) || !number(f[2], &k.number) || !number(f[3], &k.size) || !number(f[4], &k.modified)
                || !number(f[5], &flags) || flags > 7 || !pathOfText(f[6], &path))
                return false;
            k.ownName = flags & 1;
            k.copied = flags & 2;
            k.linked = flags & 4;
            read.files.insert(path, k);
        } else if (f[0] == "folder" && f.size() == 2) {
            if (!pathOfText(f[1], &path, true))
                return false;
            read.folders.insert(path);
        } else if (f[0] == "mark" && f.size() == 4) {
            KnownFile k;
            if (!number(f[1], &k.size) || !number(f[2], &k.modified) || !pathOfText(f[3], &path))
                return false;
            read.marks.insert(path, k);
        } else if (f[0] == "carry" && f.size() == 3) {
            EntryPath to;
            if (!pathOfText(f[1], &path) || !pathOfText(f[2], &to))
                return false;
            read.carried.insert(path, to);
        } else if (f[0] == "took" && f.size() == 3) {
            EntryPath to;
            if (!pathOfText(f[1], &path) || !pathOfText(f[2], &to))
                return false;
            read.tookAs.insert(path, to);
        } else if (f[0] == "keptin" && f.size() == 2 && read.keptIn.isEmpty()) {
            // (One level beside the folder.)
            read.keptIn = QByteArray::fromPercentEncoding(f[1]);
            // keptIn must be a single name beside the folder: a '/' would make it a deeper path.
            if (!isPlainRelativePath(EntryPath::fromBytes(read.keptIn)) || read.keptIn.contains('/'))
                return false;
        } else if (f[0] == "keep" && f.size() == 2) {
            if (!pathOfText(f[1], &path))
                return false;
            read.keptAside.insert(path);
        } else {
            return false;
        }
    }
    // Root and old lines are required; kept-aside paths need a folder to have been kept in.
    if (!rooted || !oldKnown || (!read.keptAside.isEmpty() && read.keptIn.isEmpty()))
        return false;
    // (A replacement that wrote nothing anew is told by its folder's number alone.)
    for (const QString& always : alwaysWrittenFiles())
        if (!read.marks.isEmpty() && !read.marks.contains(EntryPath::fromText(always)))
            return false;
    *known = std::move(read);
    return true;
}

QString replacementHashOf(const QString& name)
{
    // The first 16 hex digits (64 bits) of SHA-256 over the UTF-8 name.
    return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QString readNameRecord(int folderFd, const QByteArray& recordName, const QString& hash)
{
    QByteArray bytes;
    if (!readPlainFile(folderFd, recordName, kNameLimit, &bytes))
        return QString();
    const QString name = QString::fromUtf8(bytes);
    // The name must re-encode to exactly the bytes read, which rules out invalid UTF-8, and must
    // hash to `hash`, so a record left for another folder's name is refused.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)) || name.toUtf8() != bytes || replacementHashOf(name) != hash)
        return QString();
    return name;
}

}  // namespace core
