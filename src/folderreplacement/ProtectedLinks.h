#pragma once
// Links and folders of other users in a folder that others may write (a 申报附件 a team shares), taken
// as the kernel's protected links (fs.protected_symlinks) take them. Another user's link under a storage
// folder's name could lead a store into the user's other storage folder, or into a folder of its own
// that it may change once the user's documents are in it, and the putting right and the naming of
// leftovers into another user's folder: such a link is not followed. A folder under a storage folder's
// name that the running user may not replace (another user's, in a folder with the sticky bit, is never
// adopted) stops a store before anything changes.
// A disk that keeps no owner per file (FAT, exFAT, NTFS, FUSE) shows every file as the mounter's: no
// owner is asked there (whoever may write there may change the files anyway).
#include "folderreplacement/OthersEntries.h"

#include <QString>

#include <optional>

namespace core {

// Why the link at `link` is not to be followed: the entry in the way, with its owner. The link, and
// each link it leads to, must belong to the running user or to root (run as root, also to the owner
// of the folder that holds `link`, whose folder root works over); the folder it leads to (where that
// is missing, the folder that would hold it) must belong to the owner of `link`, the running user or
// root (run as root, to the owner of `link` only, unless that is root). Nothing where it may be
// followed, or where `link` is no link.
std::optional<OthersEntry> refusedLink(const QString& link);
inline bool mayFollowLink(const QString& link) { return !refusedLink(link); }

// Why the running user may not replace the folder at `folder` (links not followed): it belongs to
// another user, and the folder that holds it has the sticky bit (also where it is the running user's,
// who could replace it; run as root, unless it is the owner of the folder that holds it), or the
// running user may not write there. The folder with its owner; nothing where it can be replaced, or
// where there is no folder.
std::optional<OthersEntry> unreplaceableFolder(const QString& folder);
// The same for an entry of any kind at `entry` (a file the program writes anew by renaming over it).
std::optional<OthersEntry> unreplaceableEntry(const QString& entry);

}  // namespace core
