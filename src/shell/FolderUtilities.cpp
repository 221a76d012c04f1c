#include "shell/FolderUtilities.h"

#include "core/SystemReason.h"
#include "folderreplacement/TreeRemoval.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include <sys/stat.h>

bool MakeDirs(const QString& path, QString* reason)
{
    if (reason)
        reason->clear();
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = path.split(separators);
    if (parts.size() < 2)
        return false;
    QString level = parts.first();
    bool allCreated = true;
    int refusal = 0;  // why the first level that is no folder could not be made
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts.at(i).isEmpty())
            continue;
        level += QLatin1Char('/') + parts.at(i);
        if (::mkdir(QFile::encodeName(level).constData(), 0777) == 0)
            continue;
        const int number = errno;
        allCreated = false;
        const QFileInfo there(level);
        if (refusal != 0 || there.isDir())
            continue;
        // A file (or a link to none) holds the name: mkdir says only that the name is taken.
        refusal = there.exists() || there.isSymLink() ? ENOTDIR : number;
    }
    if (reason && refusal != 0)
        *reason = core::systemReason(refusal);
    return allCreated;
}

bool DeleteFolderTree(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || info.isSymLink())
        return false;
    return core::removeTree(info.absoluteFilePath());
}
