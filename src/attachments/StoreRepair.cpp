#include "attachments/StoreRepair.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace attachments {

namespace {

// The temporary file an earlier version's atomic write left: "." + the target's name + "." + a random
// number in base 36 (one to seven of 0-9 and a-z), beside a target that still holds its previous file.
// In the folder itself only the files a store writes there had such writes.
bool isEarlierWriteLeftover(const QDir& dir, const QString& name, bool topFolder)
{
    static const QRegularExpression re(QStringLiteral("^\\.(.+)\\.[0-9a-z]{1,7}$"));
    const QRegularExpressionMatch match = re.match(name);
    if (!match.hasMatch())
        return false;
    const QString target = match.captured(1);
    if (topFolder && target != QStringLiteral("VLMRN.xck") && target != QStringLiteral("材料清单.txt")
        && !target.endsWith(QStringLiteral("申请登记书.txt")))
        return false;
    return QFileInfo(dir.filePath(target)).isFile();
}

// `name`, or "stem (n).ext" for the first n from 2 whose name is free (no file of the folder has it in
// any letter case: the disc's reader sees one name) and within the length a name may have; "" when none
// is.
QString freeNameFor(const QDir& dir, const QString& name)
{
    QSet<QString> taken;
    for (const QString& other : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        taken.insert(other.toCaseFolded());
    if (!taken.contains(name.toCaseFolded()))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2; n < 1000; ++n) {
        const QString candidate = stem + QStringLiteral(" (%1)").arg(n) + extension;
        if (candidate.toUtf8().size() > 255)
            return QString();
        if (!taken.contains(candidate.toCaseFolded()))
            return candidate;
    }
    return QString();
}

void repairOne(const QString& path, const QString& label, bool topFolder, QStringList& restored)
{
    const QDir dir(path);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (file.isSymLink())
            continue;
        const QString name = file.fileName();
        const core::TemporaryName temporary = core::parseTemporaryName(name);
        if (!temporary.temporary) {
            if (isEarlierWriteLeftover(dir, name, topFolder))
                QFile::remove(file.filePath());
            continue;
        }
        if (temporary.purpose == core::TemporaryPurpose::Write) {
            QFile::remove(file.filePath());  // the write never reached its target
            continue;
        }
        // A staged document goes back to its own name while that is free; when another document took
        // it meanwhile, to the first free name "name (n).ext", so that nothing stays hidden.
        if (temporary.targetName.isEmpty())
            continue;
        const QString back = freeNameFor(dir, temporary.targetName);
        if (!back.isEmpty() && core::renameFileDurably(file.filePath(), dir.filePath(back)))
            restored << label + back;
    }
}

}  // namespace

QStringList RepairInterruptedStore(const QString& folder, const QStringList& materials)
{
    QStringList restored;
    const QFileInfo top(folder);
    if (folder.isEmpty() || !top.isDir())
        return restored;
    repairOne(folder, QString(), true, restored);
    QStringList seen;
    for (const QString& material : materials) {
        if (material.isEmpty() || material.contains(QLatin1Char('/')) || material.contains(QLatin1Char('\\'))
            || material == QStringLiteral(".") || material == QStringLiteral("..") || seen.contains(material))
            continue;
        seen << material;
        const QFileInfo sub(QDir(folder).filePath(material));
        if (sub.isDir() && !sub.isSymLink())
            repairOne(sub.filePath(), material + QLatin1Char('/'), false, restored);
    }
    return restored;
}

}  // namespace attachments
