#pragma once
// The help pages in the program folder: one HTML page per help context id under help/, and an index.
#include <QString>

namespace help {

constexpr int MainWindowContext = 3001;

// program folder + "/help/<id>.htm"
QString pagePath(const QString& programFolder, int contextId);
// program folder + "/help/index.htm"
QString indexPath(const QString& programFolder);
// The message shown when a help page is missing.
QString missingMessage(const QString& path);

}  // namespace help
