#include "FolderState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace testing {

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
        const bool stated = (modes || times) && ::lstat(QFile::encodeName(info.filePath()).constData(), &st) == 0;
        if (stated && times)
            times->insert(rel, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        if (info.isSymLink()) {
            tree.insert(rel, "link:" + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            tree.insert(rel, modes && stated ? "folder:" + QByteArray::number(st.st_mode & 07777, 8) : QByteArray("folder"));
        } else {
            QFile file(info.filePath());
            tree.insert(rel, "file:" + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>")));
        }
    }
    return tree;
}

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
        if (it.value().startsWith("folder")) {
            QDir().mkpath(path);
            if (it.value().startsWith("folder:"))
                modeFolders.prepend(it.key());  // the deepest first
        } else if (it.value().startsWith("link:")) {
            QFile::link(QFile::decodeName(it.value().mid(5)), path);
        } else {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(it.value().mid(5));
        }
    }
    for (const QString& folder : std::as_const(modeFolders))
        ::chmod(QFile::encodeName(root + QLatin1Char('/') + folder).constData(),
                mode_t(tree.value(folder).mid(7).toUInt(nullptr, 8)));
    // The deepest first: an entry's time is set after everything in it.
    for (auto it = times.cend(); it != times.cbegin();) {
        --it;
        if (!tree.contains(it.key()))
            continue;
        const struct timespec stamps[2] = {{0, UTIME_OMIT}, {time_t(it.value() / 1000000000), long(it.value() % 1000000000)}};
        ::utimensat(AT_FDCWD, QFile::encodeName(root + QLatin1Char('/') + it.key()).constData(), stamps, AT_SYMLINK_NOFOLLOW);
    }
}

}  // namespace testing
