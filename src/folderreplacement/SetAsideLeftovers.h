#pragma once
// What the putting right of a storage folder could not settle is set aside under a visible name
// beside it ("<name>.未整理N", or "存储目录.未整理N" where the folder's name record was not valid). The
// user is told when it is set aside, and again at every start and with every store of that folder for
// as long as it stays there. A removal of an old folder runs on a worker thread after the store's
// message: what it sets aside is told when it ends, through the window that listens for it.
#include "folderreplacement/OthersEntries.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace core {

// The running user's leftovers set aside beside the storage folder `folder` (where it really is, links
// resolved; a link not to be followed, ProtectedLinks.h, beside the link), by full path.
QStringList leftoversBeside(const QString& folder);
// Every leftover of the running user set aside in the folder `parent` (links resolved), whichever
// folder's it is, and beside the storage folders its links lead to, by full path.
QStringList leftoversIn(const QString& parent);
// Another user's entries under the names of a replacement's places in the folder `parent` (links
// resolved), and beside the storage folders its links lead to, by full path with their owners: what
// the putting right could neither believe nor set aside (see putRightReplacements). Nothing is settled
// beside them, and their folder cannot be stored, until their owner or an administrator removes them.
// None on a disk that keeps no owner per file.
QList<OthersEntry> othersLeftoversIn(const QString& parent);
// The message naming `paths` (what was set aside under a visible name), then, in its own words,
// `movedIn` (what an old folder held that was written into it between the store's reading of it and its
// removal, moved into the folder; by full path), each once: of each the first 20, then how many in all;
// those moved in under the storage folder they are in, by path below it, in order; then every entry of
// `others`, with its owner and who may remove it. "" when there are none.
QString setAsideMessage(const QStringList& paths, const QStringList& movedIn = {}, const QList<OthersEntry>& others = {});
QString setAsideMessage(const QStringList& paths, const QList<OthersEntry>& others);

// Each time a removal of an old folder begun by startFolderRemovals ends having set something aside or
// moved something in (takeSetAsideNotes holds it), `tell` runs on the thread of `receiver`, queued. Until
// stopTellingSetAside(receiver), which returns once no call for it is being queued.
void tellSetAsideThrough(QObject* receiver, std::function<void()> tell);
void stopTellingSetAside(QObject* receiver);
// Queues the calls above (the removal's thread).
void removalSetAside();

}  // namespace core
