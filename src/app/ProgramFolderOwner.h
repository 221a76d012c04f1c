#pragma once
// A run as root (sudo) from a program folder that another user owns: everything the program writes
// there (the lock, the working folders, the error list, the storage folders with their documents,
// records and stamps) must stay that user's, or the owner's next start and store are refused by files
// of root's. So the program runs as that owner: right after it has reached the display (as root, so
// that the window comes up whichever X authority file the run was given), before it opens or writes
// anything in the program folder, it takes the owner's groups and user for good and checks that root
// cannot be regained. A program folder of root's, and a run that is not root's, are left as they are.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

struct OwnerSwitch {
    enum class Outcome { Kept, Switched, Failed };
    Outcome outcome = Outcome::Kept;
    QByteArray folder;  // the program folder, as the disk gives it
    uid_t owner = 0;
    QString reason;  // why the switch failed, in the program's words
};

// Where the program runs as root and its folder (the executable's) belongs to another user, becomes
// that user: the groups of the owner's account (or, for a user number without an account, none but the
// folder's group), then the group, then the user. Failed, with the reason, where any step fails or
// root could still be regained; the caller then tells the user and ends without touching the folder.
OwnerSwitch RunAsProgramFolderOwner();
// The same for the program folder `folder` (its path as the disk gives it).
OwnerSwitch RunAsOwnerOf(const QByteArray& folder);

// The message for a switch that failed.
QString ownerSwitchFailedMessage(const OwnerSwitch& failed);
