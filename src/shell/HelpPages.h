#pragma once
// The help pages in the program folder: one HTML page per help context id under help/, and an index.
#include <QString>
#include <QVector>

namespace help {

constexpr int MainWindowContext = 3001;
constexpr int AttachmentsContext = 3401;

// The help context id of the form of a kind: 3110 new grant, 3120 change, extension and retention,
// 3150 geological survey, 3135 transfer, 3140 cancellation; 3001 (the main window) otherwise.
int contextOfKind(int kind);
// The context ids that have a page.
QVector<int> contextIds();

// program folder + "/help/<id>.htm"
QString pagePath(const QString& programFolder, int contextId);
// program folder + "/help/index.htm"
QString indexPath(const QString& programFolder);
// The message shown when a help page is missing.
QString missingMessage(const QString& path);

}  // namespace help
