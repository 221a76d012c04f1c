#pragma once
// Entries of another user's that stand in the way of a store: each named with its owner, and the user
// told who may take them away (in a folder with the sticky bit only their owner or an administrator
// can).
#include <QList>
#include <QString>

#include <sys/types.h>

namespace core {

struct OthersEntry {
    QString path;  // as it is to be shown (a name that is no UTF-8 already written as \xNN)
    uid_t owner = 0;
};

// The owner's account name, or its number where it has none.
QString ownerText(uid_t owner);
// Every entry on a line of its own, "<path>(<owner>)" (the first 20, then how many), then who must
// remove them.
QString othersEntriesReason(const QList<OthersEntry>& entries);

}  // namespace core
