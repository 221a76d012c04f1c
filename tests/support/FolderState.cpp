/*
 * Snapshots folder trees for tests and lays them out again. ownedState, folderState and
 * folderContent walk a tree with QDirIterator and map each path, relative to the root, to a
 * description: kind, owner and mode; time and SHA-256; or kind and content. layFolderContent
 * rebuilds a root from a folderContent map. folderBytes, layFolderBytes and removeFolderBytes do
 * the same through readdir, lstat and open, working on the raw bytes of names, so names that are
 * not valid text survive. Values start with "folder", "folder:<octal mode>", "link:<target>" or
 * "file:<content>", and the two lay functions read that prefix back. The times maps hold
 * modification times in nanoseconds.
 */
#include "FolderState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing {

// Records every entry, the root included, as "kind uid:gid mode", optionally followed by the inode
// and then, for a regular file, its content.
QMap<QString, QString> ownedState(const QString& root, bool numbers)
{
    QMap<QString, QString> state;
    auto add = [&](const QString& path, const QString& relative) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return;
        // The mode is masked to 07777, keeping the setuid, setgid and sticky bits, and padded to
        // four octal digits. A folder of 1000:1000 with mode 755 gives "folder 1000:1000 0755".
        QString line = QStringLiteral("%1 %2:%3 %4")
                               .arg(S_ISDIR(st.st_mode) ? QStringLiteral("folder") : S_ISLNK(st.st_mode) ? QStringLiteral("link") : QStringLiteral("file"))
                               .arg(st.st_uid)
                               .arg(st.st_gid)
                               .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        // With inode numbers, two states also differ when an entry was replaced by a new one with
        // the same content.
        if (numbers)
            line += QStringLiteral(" #%1").arg(st.st_ino);
        if (S_ISREG(st.st_mode)) {
            QFile file(path);
            // A file that cannot be read shows the same as an empty one.
            line += QLatin1Char(' ') + QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        state.insert(relative, line);
    };
    // The root goes under "" because the iterator yields only entries below it.
    add(root, QString());
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The +1 drops the separating slash, so `root` must be given without a trailing slash.
        add(path, path.mid(root.size() + 1));
    }
    return state;
}

// Keys keep their leading slash: root /tmp/x and entry /tmp/x/a give "/a". Each value is the
// modification time, followed by a SHA-256 hash for files.
QMap<QString, QString> folderState(const QString& root)
{
    QMap<QString, QString> state;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QString value = info.lastModified().toString(Qt::ISODateWithMs);
        if (info.isFile()) {
            QFile file(info.filePath());
            QCryptographicHash hash(QCryptographicHash::Sha256);
            // "unreadable" keeps a failed read distinct from any hash.
            if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
                value += QLatin1Char(' ') + QString::fromLatin1(hash.result().toHex());
            else
                value += QStringLiteral(" unreadable");
        }
        state.insert(info.filePath().mid(root.size()), value);
    }
    return state;
}

QMap<QString, QByteArray> folderContent(const QString& root, bool modes, QMap<QString, qint64>* times)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString rel = QDir(root).relativeFilePath(info.filePath());
        struct stat st {};
        // lstat runs only when modes or times are wanted; when it fails, the entry gets no time
        // and a plain "folder".
        const bool stated = (modes || times) && ::lstat(QFile::encodeName(info.filePath()).constData(), &st) == 0;
        if (stated && times)
            times->insert(rel, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        // Links are tested first because isDir() follows links, so a link to a folder would
        // otherwise be recorded as a folder.
        if (info.isSymLink()) {
            tree.insert(rel, "link:" + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            // The mode is written in octal without padding: 0700 gives "folder:700".
            tree.insert(rel, modes && stated ? "folder:" + QByteArray::number(st.st_mode & 07777, 8) : QByteArray("folder"));
        } else {
            QFile file(info.filePath());
            tree.insert(rel, "file:" + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>")));
        }
    }
    return tree;
}

// Erases `root` and rebuilds it from `tree`, then sets the saved folder modes and modification
// times.
void layFolderContent(const QMap<QString, QByteArray>& tree, const QString& root, const QMap<QString, qint64>& times)
{
    // (Folders made read-only by an earlier layout are opened again first.)
    QDirIterator open(root, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (open.hasNext())
        ::chmod(QFile::encodeName(open.next()).constData(), 0755);
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    QStringList modeFolders;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        // This matches both "folder" and "folder:<mode>".
        if (it.value().startsWith("folder")) {
            QDir().mkpath(path);
            // The map's order puts parents before children, so prepending puts children first; a
            // parent without search permission would otherwise block the chmod of its children.
            if (it.value().startsWith("folder:"))
                modeFolders.prepend(it.key());  // the deepest first
        } else if (it.value().startsWith("link:")) {
            // mid(5) strips "link:".
            QFile::link(QFile::decodeName(it.value().mid(5)), path);
        } else {
            // The parent is made in case the map has no entry for it.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(it.value().mid(5));
        }
    }
    // Modes are applied only after every entry exists, since a read-only folder would refuse new
    // entries.
    for (const QString& folder : std::as_const(modeFolders))
        ::chmod(QFile::encodeName(root + QLatin1Char('/') + folder).constData(),
                mode_t(tree.value(folder).mid(7).toUInt(nullptr, 8)));
    // The deepest first: an entry's time is set after everything in it.
    for (auto it = times.cend(); it != times.cbegin();) {
        --it;
        // Times for paths absent from `tree` are ignored.
        if (!tree.contains(it.key()))
            continue;
        // Access time is left as it is, and modification time is split back: 2000000005 gives {2,
        // 5}. AT_SYMLINK_NOFOLLOW stamps a link itself, not its target.
        const struct timespec stamps[2] = {{0, UTIME_OMIT}, {time_t(it.value() / 1000000000), long(it.value() % 1000000000)}};
        ::utimensat(AT_FDCWD, QFile::encodeName(root + QLatin1Char('/') + it.key()).constData(), stamps, AT_SYMLINK_NOFOLLOW);
    }
}

// The folder's own names, not those below it, hidden ones included, in sorted order.
QStringList entryNames(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

namespace {

// The names in the folder at `folder`, by their bytes; none when it cannot be read.
QList<QByteArray> namesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // readdir also yields "." and "..", which are left out.
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

// Recursively fills `tree` with each entry below `root`, keyed by its byte path relative to
// `root`; `relative` is empty on the top call.
void readBytesBelow(const QByteArray& root, const QByteArray& relative, bool modes, QMap<QByteArray, qint64>* times,
                    QMap<QByteArray, QByteArray>* tree)
{
    const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative;
    for (const QByteArray& name : namesIn(folder)) {
        const QByteArray rel = relative.isEmpty() ? name : relative + '/' + name;
        const QByteArray path = root + '/' + rel;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (times)
            times->insert(rel, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(4096, '\0');
            // readlink does not add a terminating NUL and returns the byte count, so only n bytes
            // are kept; a failure gives an empty target, and targets over 4096 bytes are cut.
            const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
            tree->insert(rel, "link:" + target.left(n > 0 ? n : 0));
        } else if (S_ISDIR(st.st_mode)) {
            tree->insert(rel, modes ? "folder:" + QByteArray::number(st.st_mode & 07777, 8) : QByteArray("folder"));
            // Because lstat is used, a link to a folder is recorded as a link and never descended
            // into.
            readBytesBelow(root, rel, modes, times, tree);
        } else {
            QByteArray bytes = "file:";
            // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; a file that cannot be
            // opened or read is recorded as "file:" with no content.
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            char block[65536];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, block, sizeof block)) > 0;)
                bytes.append(block, n);
            if (fd >= 0)
                ::close(fd);
            tree->insert(rel, bytes);
        }
    }
}

// Removes `path` with everything below it by the bytes of the names (QDir reads them as text).
void removeBytesBelow(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.constData(), 0755);
        for (const QByteArray& name : namesIn(path))
            removeBytesBelow(path + '/' + name);
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

}  // namespace

QMap<QByteArray, QByteArray> folderBytes(const QString& root, bool modes, QMap<QByteArray, qint64>* times)
{
    QMap<QByteArray, QByteArray> tree;
    readBytesBelow(QFile::encodeName(root), QByteArray(), modes, times, &tree);
    return tree;
}

void layFolderBytes(const QMap<QByteArray, QByteArray>& tree, const QString& root, const QMap<QByteArray, qint64>& times)
{
    const QByteArray top = QFile::encodeName(root);
    // Removal works on name bytes, so names QDir cannot decode are removed too.
    removeBytesBelow(top);
    QDir().mkpath(root);
    QList<QByteArray> modeFolders;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QByteArray path = top + '/' + it.key();
        if (it.value().startsWith("folder")) {
            ::mkdir(path.constData(), 0755);
            if (it.value().startsWith("folder:"))
                modeFolders.prepend(it.key());  // the deepest first
        } else if (it.value().startsWith("link:")) {
            ::symlink(it.value().mid(5).constData(), path.constData());
        } else {
            // writeFileBytes creates any parent folders that are missing.
            writeFileBytes(root, it.key(), it.value().mid(5));
        }
    }
    for (const QByteArray& folder : std::as_const(modeFolders))
        ::chmod((top + '/' + folder).constData(), mode_t(tree.value(folder).mid(7).toUInt(nullptr, 8)));
    // The deepest first: an entry's time is set after everything in it.
    for (auto it = times.cend(); it != times.cbegin();) {
        --it;
        if (!tree.contains(it.key()))
            continue;
        const struct timespec stamps[2] = {{0, UTIME_OMIT}, {time_t(it.value() / 1000000000), long(it.value() % 1000000000)}};
        ::utimensat(AT_FDCWD, (top + '/' + it.key()).constData(), stamps, AT_SYMLINK_NOFOLLOW);
    }
}

void removeFolderBytes(const QString& root)
{
    removeBytesBelow(QFile::encodeName(root));
}

// Creates each intermediate folder, accepting ones that already exist, then writes the file with
// mode 644; a failing mkdir or open returns false.
bool writeFileBytes(const QString& root, const QByteArray& relative, const QByteArray& bytes)
{
    QByteArray path = QFile::encodeName(root);
    const QList<QByteArray> levels = relative.split('/');
    for (qsizetype i = 0; i + 1 < levels.size(); ++i) {
        path += '/' + levels[i];
        if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    path += '/' + levels.last();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A single write is made, so a short write counts as failure; true only when every byte was
    // written and close succeeded.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written;
}

}  // namespace testing
