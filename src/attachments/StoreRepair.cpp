#include "attachments/StoreRepair.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace attachments {

namespace {

// The temporary file an earlier version's atomic write left: "." + the target's name + "." + random
// letters, beside a target that still holds its previous file.
bool isEarlierWriteLeftover(const QDir& dir, const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^\\.(.+)\\.[A-Za-z0-9]{6,}$"));
    const QRegularExpressionMatch match = re.match(name);
    return match.hasMatch() && QFileInfo(dir.filePath(match.captured(1))).isFile();
}

void repairOne(const QString& path, const QString& label, QStringList& restored)
{
    const QDir dir(path);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (file.isSymLink())
            continue;
        const QString name = file.fileName();
        const core::TemporaryName temporary = core::parseTemporaryName(name);
        if (!temporary.temporary) {
            if (isEarlierWriteLeftover(dir, name))
                QFile::remove(file.filePath());
            continue;
        }
        if (temporary.purpose == core::TemporaryPurpose::Write) {
            QFile::remove(file.filePath());  // the write never reached its target
            continue;
        }
        // A staged document goes back to its own name while that is free.
        const QString back = dir.filePath(temporary.targetName);
        if (temporary.targetName.isEmpty() || QFileInfo::exists(back) || QFileInfo(back).isSymLink())
            continue;
        if (core::renameFileDurably(file.filePath(), back))
            restored << label + temporary.targetName;
    }
}

}  // namespace

QStringList RepairInterruptedStore(const QString& folder)
{
    QStringList restored;
    const QFileInfo top(folder);
    if (folder.isEmpty() || !top.isDir())
        return restored;
    repairOne(folder, QString(), restored);
    for (const QFileInfo& sub : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!sub.isSymLink())
            repairOne(sub.filePath(), sub.fileName() + QLatin1Char('/'), restored);
    }
    return restored;
}

}  // namespace attachments
