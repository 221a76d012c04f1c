#include "shell/HelpPages.h"

#include <QDir>

namespace help {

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
    return QStringLiteral("找不到帮助文件【") + QDir::toNativeSeparators(path) + QStringLiteral("】,无法显示帮助信息...");
}

}  // namespace help
