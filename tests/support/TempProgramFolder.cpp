/*
 * Copies a file, or every file below a folder, from the built program folder into the temporary
 * one, making parent folders first.
 */
#include "TempProgramFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testing {

bool TempProgramFolder::seed(const QString& relative) const
{
    const QString from = QStringLiteral(VELMORA_PROGRAM_FOLDER) + QLatin1Char('/') + relative;
    const QString to = file(relative);
    QFileInfo info(from);
    if (info.isFile()) {
        QDir().mkpath(QFileInfo(to).path());
        return QFile::copy(from, to);
    }
    if (!info.isDir())
        return false;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString src = it.next();
        // A source ".../DICT/sub/x" keeps its tail "/sub/x" below `to`.
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).path());
        // Each file is tried after a failure too.
        ok = QFile::copy(src, dst) && ok;
    }
    return ok;
}

}  // namespace testing
