/*
 * Maps form kinds to help context ids and builds the paths of help pages under the program folder.
 * It also builds the text shown when a page is missing.
 */
#include "shell/HelpPages.h"

#include <QDir>

namespace help {

int contextOfKind(int kind)
{
    switch (kind) {
    case 1:
        return 3110;
    case 2:
    case 3:
    case 4:
        return 3120;
    case 5:
        return 3150;
    case 6:
        return 3135;
    case 7:
        return 3140;
    default:
        // Any kind outside 1-7, for example 0 or 8, falls back to the main window's page.
        return MainWindowContext;
    }
}

QVector<int> contextIds()
{
    // Holds every id contextOfKind can return, plus AttachmentsContext.
    return {3001, 3110, 3120, 3135, 3140, 3150, 3401};
}

QString pagePath(const QString& programFolder, int contextId)
{
    return programFolder + QStringLiteral("/help/") + QString::number(contextId) + QStringLiteral(".htm");
}

QString indexPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("/help/index.htm");
}

QString missingMessage(const QString& path)
{
    // The path is shown with the platform's separators.
    return QStringLiteral("找不到帮助文件【") + QDir::toNativeSeparators(path) + QStringLiteral("】,无法显示帮助信息...");
}

}  // namespace help
