#pragma once
// What a folder holds, to see that a step left it as it was.
#include <QMap>
#include <QString>

namespace testing {

// Every file and folder below `root` (hidden ones too), by path relative to it, with its last change
// and, for a file, a hash of its bytes.
QMap<QString, QString> folderState(const QString& root);

// What a folder holds, byte for byte: every entry below `root` (hidden ones too) by path relative to
// it, as "file:" and its bytes, "folder", or "link:" and what it names. Empty when there is no folder.
QMap<QString, QByteArray> folderContent(const QString& root);

}  // namespace testing
