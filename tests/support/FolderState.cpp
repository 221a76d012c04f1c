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

}  // namespace testing
