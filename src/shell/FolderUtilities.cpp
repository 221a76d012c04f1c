#include "shell/FolderUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool MakeDirs(const QString& path)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = path.split(separators);
    if (parts.size() < 2)
        return false;
    QString level = parts.first();
    bool allCreated = true;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts.at(i).isEmpty())
            continue;
        level += QLatin1Char('/') + parts.at(i);
        if (!QDir().mkdir(level))
            allCreated = false;
    }
    return allCreated;
}

namespace {

const QFileDevice::Permissions kWritable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner;

bool removeTree(const QString& folder)
{
    QDir dir(folder);
    // The folder must be listable and writable for its entries to go.
    QFile::setPermissions(folder, QFile::permissions(folder) | kWritable);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir() && !entry.isSymLink()) {
            if (!removeTree(path))
                return false;
        } else {
            if (!entry.isSymLink())
                QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
            if (!QFile::remove(path))
                return false;
        }
    }
    return QDir().rmdir(folder);
}

}  // namespace

bool DeleteFolderTree(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || info.isSymLink())
        return false;
    return removeTree(info.absoluteFilePath());
}
