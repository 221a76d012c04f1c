#pragma once
// A folder judged once. Its name is resolved once (the links that lead to it followed then, as
// folderPlacesFor follows them), the folder that holds it is opened then, and so is the folder itself
// where there is one: what a store checks is what it works on. The places beside the folder (its
// replacement, records and stamps) are reached through the open folder that holds it, never by its path
// again, and what the folder holds through the open folder itself; so a link or folder that another
// user puts under the name since leads nothing anywhere else, and is seen (putUnderName) before
// anything changes. (A descriptor is reached by path as /proc/self/fd/<n> names it, so that the
// file steps, which take paths, work on the open folders; without /proc, by the paths resolved once.)
#include "folderreplacement/EntryPath.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/OthersEntries.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace core {

class HeldFolder {
public:
    explicit HeldFolder(const QString& folder);

    // The places as resolved, by path: what is shown to the user.
    const FolderPlaces& places() const { return m_places; }
    // The same places, reached through the open folder that holds them.
    const FolderPlaces& at() const { return m_at; }
    // The entry `relative` of the folder held (the folder itself for ""), reached through the open
    // folder; where there was no folder when it was judged, through the name in the open folder that
    // holds it.
    QByteArray inFolder(const EntryPath& relative) const;
    // There was a real folder under the name when it was judged.
    bool hadFolder() const;

    // What another user put under the name since it was judged, in place of the folder held or where
    // there was none (a link, a folder, a file): that entry, by the path shown, with its owner. A folder
    // of the running user's own is no such entry (the user's doing, as what is written into the folder
    // meanwhile); nor is the name emptied since. `own`, when given, is set where the running user's own
    // link or file stands there now instead. `standsAt`, when given: where what stood under the name
    // stands now (a path: the name it was renamed or exchanged to).
    std::optional<OthersEntry> putUnderName(bool* own = nullptr, const QByteArray& standsAt = QByteArray()) const;
    // Both hold the same folder that holds it, the same name, and under it the same entry (or none).
    bool sameAs(const HeldFolder& other) const;

private:
    struct Held;
    FolderPlaces m_places;
    FolderPlaces m_at;
    std::shared_ptr<const Held> m_held;
};

}  // namespace core
