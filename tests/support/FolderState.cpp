#include "FolderState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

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

QMap<QString, QByteArray> folderContent(const QString& root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString rel = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            tree.insert(rel, "link:" + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            tree.insert(rel, "folder");
        } else {
            QFile file(info.filePath());
            tree.insert(rel, "file:" + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>")));
        }
    }
    return tree;
}

}  // namespace testing
