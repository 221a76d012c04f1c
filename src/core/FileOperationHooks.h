#pragma once
// Test hooks of the file writes: stop a write at any of its steps as if the program had been killed
// there, or let a disk sync fail with a chosen reason.
#include <QString>

#include <functional>

namespace core {
// The n-th file operation from now (1 = the next) fails as if the program had stopped there: it
// returns failure with the reason "interrupted" and leaves the disk exactly as it is at that point
// (no clean-up of the temporary file, as a killed program would leave it). 0 switches it off.
// Counted operations: opening a temporary file, each write of a piece, the file sync, the rename, the
// folder sync (in writeFileAtomically / copyFileAtomically / renameFileDurably); and each folder made,
// link, rename and removal of a folder replacement (FolderReplacement).
void interruptFileOperationAt(int n);
// Operations counted since the last interruptFileOperationAt call, for tests that sweep n.
int fileOperationsSoFar();
// Called before each counted operation: the disk is then as a program killed at that point would
// leave it, for a test to keep a copy of. An empty function switches it off.
void setFileOperationObserver(std::function<void()> observer);

// While `on`, a hard link fails as on a file system that has none (exFAT, FAT).
void refuseHardLinks(bool on);
// While `on`, exchanging two folders in one rename fails as on a file system that cannot (exFAT, a
// network file system), and so does a rename that must not replace (a network file system).
void refuseFolderExchange(bool on);

// The next folder sync (of the folder that holds a renamed file) fails with `reason`.
void failNextFolderSync(const QString& reason);
// The next sync of a written file fails with `reason`.
void failNextFileSync(const QString& reason);

namespace hooks {
// Counts one file operation; true (with `error` set to "interrupted") when it is the one to stop at.
bool interruptedHere(QString* error);
// True (with `error` set to the reason) when a failure of this kind of sync was asked for; takes the request.
bool folderSyncFailureTaken(QString* error);
bool fileSyncFailureTaken(QString* error);
bool hardLinksRefused();
bool folderExchangeRefused();
}
}
