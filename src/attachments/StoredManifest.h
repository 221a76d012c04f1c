#pragma once
// Checks of a manifest that came from a storage folder or is about to be stored: every name that
// becomes part of a path (the root's text name, each material name, each standard file name, each
// stored name) must be one harmless path component.
#include <QString>
#include <QtGlobal>

namespace attachments {

class XmlDocument;

// The root's second attribute in document order ("" when it has fewer than two).
QString RootTextName(const XmlDocument& doc);

// True when a name of the manifest cannot stand as a path component; the first such name goes to
// `name`. With `withRoot`, the root's text name is checked too.
bool FindUnsafeName(const XmlDocument& doc, bool withRoot, QString* name);

// The message refusing a manifest because of that name.
QString UnsafeNameMessage(const QString& manifestPath, const QString& name);

// The largest stored manifest a store reads; a bigger one counts as unreadable.
constexpr qint64 StoredManifestLimit = qint64(64) << 20;
// Reads the stored manifest "VLMRN.xck" of the storage folder `folder` as a store believes it: a plain
// file (a link under that name is no stored manifest) of at most StoredManifestLimit bytes that loads
// as a manifest whose names are safe. False otherwise: the store then goes by its records alone.
bool ReadStoredManifest(const QString& folder, XmlDocument& doc);

// True when `path` names an existing regular file that lies inside `folder` (links resolved), so that
// reading or deleting it never reaches outside the folder.
bool IsFileInsideFolder(const QString& path, const QString& folder);

}  // namespace attachments
