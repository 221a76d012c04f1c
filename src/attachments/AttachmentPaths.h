#pragma once
// Names and paths of the attachment module: the working manifest and its template, the stored-link
// form "Local:\\name", the check that a name read from a manifest is one harmless path component,
// and the small path helpers GetPathTail and GetPathFolder.
#include <QString>

struct AppState;

namespace attachments {

// The eight characters that lead a link to a stored copy: L o c a l : \ \.
extern const QString StoredLinkPrefix;
// The name of the stored manifest in a storage folder.
extern const QString StoredManifestName;
// The name of the material list file in a storage folder.
extern const QString MaterialListName;
// The free material whose entries the user adds, renames and deletes.
extern const QString OtherMaterialName;

// True when the name can stand as one file or folder name inside a folder: not empty, not "." or "..",
// no "/", "\" or ":", no control character.
bool IsSafeNameComponent(const QString& name);
// True when the name is short enough for one file or folder name of the file system: at most 255
// bytes in the encoding of file names.
bool FitsFileNameLimit(const QString& name);

// True when the link names a stored copy ("Local:\\" and a name).
bool IsStoredLink(const QString& link);
// The stored name of a stored link (from its ninth character); "" for any other link.
QString StoredNameOf(const QString& link);

// The text after the last occurrence of the separator (found ignoring case); the whole text when it
// does not occur.
QString GetPathTail(const QString& text, const QString& separator);
// The path up to and including its last separator ("/" or "\"); "" when it holds none.
QString GetPathFolder(const QString& path);

// tempZip/<KindKey>/<KindKey>.xml of the kind; "" for a kind outside 1..7.
QString WorkingManifestPath(const AppState& state, int kind);
// xmlmb/<KindKey>.xml of the kind; "" for a kind outside 1..7.
QString ManifestTemplatePath(const AppState& state, int kind);

// The folder that the stored links of the kind's working manifest name: the storage folder the
// manifest was taken from, else the storage folder of the annex context.
QString StoredLinkFolder(const AppState& state, int kind);

// The file a link of a material names: a stored link resolved in the material's sub-folder of
// StoredLinkFolder, any other link as it is. "" for an empty link, and for a stored link whose
// material or stored name is not a safe name component.
QString ResolveLink(const AppState& state, int kind, const QString& link, const QString& materialName);

// The title of an entry the user added, numbered: 其他新增材料n.
QString AddedEntryTitle(int number);
// True for a title of that form (any number).
bool IsAddedEntryTitle(const QString& title);

}  // namespace attachments
