#pragma once
// What a folder holds, to see that a step left it as it was.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace testing {

// Every file and folder below `root` (hidden ones too), by path relative to it, with its last change
// and, for a file, a hash of its bytes.
QMap<QString, QString> folderState(const QString& root);
// Every entry at and below `root` (hidden ones too), by path relative to it ("" for the root): its kind,
// owner, group and mode, with `numbers` its file number too, and a file's bytes. Empty when there is
// no such entry.
QMap<QString, QString> ownedState(const QString& root, bool numbers = false);

// What a folder holds, byte for byte: every entry below `root` (hidden ones too) by path relative to
// it, as "file:" and its bytes, "folder" (with `modes`, "folder:" and its mode in octal), or "link:" and
// what it names. Empty when there is no folder. With `times`, the last change of every entry (links
// not followed) goes there too, in nanoseconds, by the same path.
QMap<QString, QByteArray> folderContent(const QString& root, bool modes = false, QMap<QString, qint64>* times = nullptr);
// Lays out `tree` (as folderContent gives it) below `root`, which is emptied first, as a disk mounted
// anew would show it: every file gets another number; folders get their modes once everything is in
// them, and each entry its last change from `times` where it has one.
void layFolderContent(const QMap<QString, QByteArray>& tree, const QString& root, const QMap<QString, qint64>& times = {});

// The names in `folder`, hidden ones included, sorted.
QStringList entryNames(const QString& folder);

// folderContent by the very bytes of every name (which need not be text): "file:" and its bytes,
// "folder" (with `modes`, "folder:" and its mode in octal), or "link:" and what it names, by path
// relative to `root`; with `times`, the last change of every entry by the same path.
QMap<QByteArray, QByteArray> folderBytes(const QString& root, bool modes = false, QMap<QByteArray, qint64>* times = nullptr);
// layFolderContent by the very bytes of every name: lays out `tree` (as folderBytes gives it) below
// `root`, which is emptied first.
void layFolderBytes(const QMap<QByteArray, QByteArray>& tree, const QString& root, const QMap<QByteArray, qint64>& times = {});
// Removes `root` with everything below it, by the bytes of every name (QDir reads names as text and
// cannot remove those that are not).
void removeFolderBytes(const QString& root);
// Writes `bytes` as the file `relative` (a path of bytes, its folders made) below `root`.
bool writeFileBytes(const QString& root, const QByteArray& relative, const QByteArray& bytes);

}  // namespace testing
