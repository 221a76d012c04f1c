#pragma once
// Settling the old folder once its replacement is in place: what the replacement knew of it (taken, or
// left out on purpose) goes; anything else (written into it after it was listed, or carried on purpose:
// a file or a folder with everything below it) is moved into the folder in place. The user's latest
// bytes win: a file is moved over what stands under its name only where that is the very copy the
// replacement took, unchanged since; else it goes under a free name, and is told. A file taken by a
// copy that looks as it was taken but holds other bytes than the copy (written again within the disk's
// time tick, or while it was read) is the user's latest too: the original is never older than its copy.
// A file the user deleted or renamed in the folder while it was replaced stays deleted or renamed.
// What the replacement kept aside goes into the kept folder, under its path there, first, whatever it is
// now (one the user changed meanwhile too): it never comes into the folder in place. Nor does a file
// that is, under another name, one file with what the folder in place holds where the replacement took
// it, or with what the kept folder holds: it is there already.
// Every step is taken through open folders, never following a link, never leaving the old folder's
// device.
#include "folderreplacement/ReplacementRecord.h"

#include <QStringList>

#include <sys/types.h>

namespace core {

struct Settling {
    int oldFolder = -1;   // the old folder, open
    int intoFolder = -1;  // the folder in place, open
    const KnownRecord* known = nullptr;
    bool remove = false;     // what was known goes (else it stays for the removal: right after the swap)
    bool byNumbers = false;  // file numbers can be believed (the disk was not mounted anew since)
    dev_t device = 0;        // the old folder's
    QList<EntryPath>* told = nullptr;  // what was moved in and is to be told, by path in the folder in place
    bool* stopped = nullptr;      // set when a test hook stopped a step
    int keptFolder = -1;          // the folder what was kept aside goes into, open; -1 for none
    QList<EntryPath>* keptAway = nullptr;  // what was moved there, by path
};

// True when everything was settled (with `remove`, the old folder is then empty). Once nothing kept
// aside is left in the old folder, each folder of the kept folder gets its final mode: that of the
// folder in place it lies in (else of the old folder's), private until then.
bool settleOldFolder(const Settling& settling);

// The open folder `folder` is the replacement the record was written for: by itself (below), else by
// the files written into it anew where the record names any (or, where the user changed a stored
// document since, by the stored manifest and the material list as written and holding none of the files
// left out of it as they were), else by its own number (`self`), or, where that changed with the disk,
// by holding none of the files left out of it as they were and either a file it took under its own name
// as it was taken, what it carried and the folders it made for that, or nothing at all.
bool isRecordedReplacement(int folder, const struct stat& self, const KnownRecord& known);
// The open folder `folder` is that replacement by itself, whatever it holds: by its number where the
// disk keeps file numbers (the replacement took a file by a hard link), and by its birth time where the
// disk gives one; false where neither can tell.
bool isReplacementBySelf(int folder, const struct stat& self, const KnownRecord& known);
// The open folder `folder` is the folder the replacement replaced (or the removal of a whole folder
// removes), by itself as above: its number and birth time as the record holds them.
bool isOldFolderBySelf(int folder, const struct stat& self, const KnownRecord& known);

}  // namespace core
