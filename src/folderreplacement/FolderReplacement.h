#pragma once
// The folder replacement: a folder changes as a whole, or not at all. What it promises:
//  - a program killed at any moment leaves the old folder or the new one, never a mix, and the next
//    start puts right whatever a replacement that did not end left beside it;
//  - what it finds on disk (its own records, leftovers, stamps) is believed only as far as the disk
//    and the entry's owner confirm it; anything else is set aside, told, and never taken;
//  - the user's things come through under their exact names (bytes, never decoded), with their
//    modes, owners, times, ACLs and attributes.
// Its parts, each in a file of its own here:
//   FolderReplacement   the replacement, the swap and the putting right (this file)
//   HeldFolder          the folder judged once: the folder that holds it and the folder itself held
//                       open, which the replacement works on, whatever is put under the name since
//   ReplacementRecord   the records kept beside the folder, and which of them are believed
//   OldFolderSettling   what is found in the old folder after the swap is moved into the new one
//   FolderSteps, TreeRemoval, FolderNames, FreeName, SameBytes
//                       the file steps on open folders, the removal of a tree, a folder's names as
//                       bytes, a free name beside a name, the byte comparison of two files
//   FileAttributes      ACLs and extended attributes carried over
//   SetAsideLeftovers   what could not be settled, set aside and named at every start
//   ProtectedLinks      which links in a folder others may write are followed, and which folders
//                       there this user cannot replace
//   CopyStampFile       the stamps of the copies a store wrote, kept beside the folder
//   EntryPath, DiskKind a path below a folder as bytes; what a disk keeps of its files
//
// A folder of several files changes as a whole: its replacement is built beside it and swapped in
// with one rename, so that a program killed at any point leaves the old folder or the new one, never a
// mix. The folder itself is not changed before the swap. The replacement works on the folder as it was
// judged (HeldFolder.h): its places are reached through the folder that holds it, held open, and what
// it takes is taken from the folder held; another user's link or folder put under the name since makes
// it fail, that entry named with its owner, before anything changes (a swap with it is undone).
//
// Beside the folder F, in the folder that holds it (links resolved), under short names made from a
// hash <h> of F's name:
//   .velmora-<h>.name  F's name, written before the replacement is begun and removed once it ended
//   .velmora-<h>.next  the replacement while it is built (after an exchange, the old folder until it
//                      is removed)
//   .velmora-<h>.old   the old folder, renamed aside where the file system cannot exchange two names
//   .velmora-<h>.known what the replacement knows of the old folder (written before the swap): the
//                      replacement's own folder and the old folder by themselves, what it
//                      took, and what it left out on purpose. Only those go with the old folder; anything
//                      else found there after the swap (written meanwhile) is moved into the new one.
//                      What it keeps aside, and the folder that is kept in, are among them.
//   <name>.未整理N      what a replacement kept aside (keepAside): a new folder of its own, with the next
//                      free N, made before the swap and filled right after it; named as what is set
//                      aside is (SetAsideLeftovers.h) for as long as it stays.
//   .velmora-<h>.stamps the stamps of the copies the store wrote into F (CopyStampFile.h): no leftover,
//                      never set aside or named; it goes with F when F is removed whole.
// The old folder is removed after the swap, off the caller's thread (startFolderRemovals); a removal
// that did not end is finished by putRightReplacements, from the record of what was known.
// putRightReplacements settles what a replacement that did not end left there.
//
// Every POSIX call of it (hard links, renameat2, a removal that never follows a link) is in this
// module only. Each folder made, link, copy piece, rename and removal is a counted file operation (the
// test hooks of FileOperationHooks.h).
#include "folderreplacement/FileAttributes.h"
#include "folderreplacement/OthersEntries.h"
#include "folderreplacement/ReplacementRecord.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct stat;

namespace core {

struct FolderPlaces {
    QString parent;  // the folder that holds it, links resolved
    QString name;    // its own name there
    QString target;  // parent/name
    QString next;
    QString old;
    QString record;
    QString known;
    QString stamps;
};
// The places of the folder's replacement.
FolderPlaces folderPlacesFor(const QString& folder);
// The same where `folder` is taken as it is: a link there is not followed (the links that lead to it
// followed already, as HeldFolder follows them).
FolderPlaces folderPlacesAt(const QString& folder);
// `name` is one of the names a replacement's places have beside a folder (".velmora-<h>.next", ...).
bool isReplacementPlaceName(const QString& name);
// The folder at `path` (a folder, not a link) is one the store may take as a storage folder where a link
// leads to it: it holds a stored manifest (a plain file) or nothing.
bool isStorageFolder(const QString& path);
// The places are a storage folder's, as the store itself takes a linked folder (isStorageFolder);
// where the folder is missing (cut short between two renames), its replacement or its old folder holds
// a stored manifest.
bool isStorageFolderPlace(const FolderPlaces& places);


enum class FolderOutcome {
    Done,
    Failed,
    MountPoint,  // the folder, or a folder in it, is a mount point: it cannot be renamed or linked
    Unreadable,  // an entry of the folder cannot be read (the reason says why)
};

class HeldFolder;

class FolderReplacement {
public:
    // The replacement of `folder`, judged now (HeldFolder.h).
    explicit FolderReplacement(const QString& folder);
    // The replacement of the folder judged before: it works on that very folder and the folder that
    // holds it, whatever stands under its name since.
    explicit FolderReplacement(const HeldFolder& folder);
    // A replacement that was not committed goes.
    ~FolderReplacement();
    FolderReplacement(const FolderReplacement&) = delete;
    FolderReplacement& operator=(const FolderReplacement&) = delete;

    // The replacement being built (reached through the open folder that holds it).
    const QString& path() const { return m_at.next; }

    // Records the folder's name and makes the empty replacement. The folder that holds it must exist;
    // what an earlier replacement left beside the folder must have been put right
    // (putRightReplacements): while it is there, Failed (another user's entry there named, with its
    // owner); so is another user's entry put under the folder's name since it was judged (named by the
    // folder's path, with its owner). MountPoint where the folder is mounted on its own (the reason
    // says where that mount is read-only). Reasons never name the folder but there.
    FolderOutcome open(QString* error = nullptr);
    // Makes the folder `relative` in the replacement, with the levels above it.
    bool makeFolder(const EntryPath& relative, QString* error = nullptr);
    // Takes the entry `from` of the folder (relative to it) into the replacement as `to`: a file or a
    // link by a hard link, or, where the file system has none, a link made again as a link (never
    // followed); a folder with everything below it. An entry taken before is taken again only when it
    // changed since (another file under its name, other bytes). MountPoint: it lies on another file
    // system; Unreadable: it, or a folder in it, cannot be read. A folder taken keeps its mode, dates,
    // ACLs and extended attributes.
    // A file that cannot be hard-linked is never copied (a copy read while another program writes the
    // file would hold bytes never written): it is carried, left where it is and moved into the new
    // folder right after the swap, keeping its owner, mode and ACLs; so is what a link or a folder made
    // anew could not be like (another user's, a group this user is not in, an ACL or attribute that
    // cannot be set), a folder with everything below it. Failed, with the system's reason
    // ("只读文件系统", "不是普通文件", ...; an entry below `from` named, or its folder where the reason
    // holds alike for all it holds), when an entry can neither be linked nor moved: what the removal of
    // the old folder could not take from its folder (an immutable or append-only entry or folder), or,
    // where there are no hard links, a FIFO, socket or device; MountPoint where that folder is a
    // read-only mount of its own. What another user's entry keeps where it is (a folder of another
    // user's this user cannot write, with what it holds, or cannot carry; another user's entry in a
    // folder with the sticky bit) is no failure here: every such entry is named, with its owner, by the
    // commit, which it makes fail.
    // A file carried is known by the name its folder lists for it, which is what the old folder is
    // settled by: on a disk that ignores letter case, `from` may name it in another case. So the
    // removal of the old folder never takes a file the new folder is to hold.
    FolderOutcome take(const EntryPath& from, const EntryPath& to, QString* error = nullptr);
    // The entry `from` of the folder (relative to it; a folder with everything below it) is left out of
    // the replacement on purpose: it goes with the old folder, unless it changes before the swap. One
    // the removal could not take from its folder makes the commit fail (see take), as does one that
    // another user's entry keeps there.
    void leaveOut(const EntryPath& from);
    // The file `from` of the folder (relative to it) is kept, but never in the folder: it is left out of
    // the replacement (as leaveOut) and, right after the swap, moved by one rename into a new folder
    // beside the folder, "<name>.未整理N" with the next free N (never one that is there), under the same
    // path, whatever it holds then: it never comes into the new folder. The commit makes that folder
    // (private until it is filled, then each of its folders with the mode of the folder it lies in here)
    // and records it, with what goes there, before the swap: at every moment, a kill included, the file
    // has its name in the folder, in the old folder the record names, or in the kept folder, and
    // putRightReplacements ends what a kill cut short.
    void keepAside(const EntryPath& from);
    // After a commit: the folder what was kept aside went into (full path; "" where nothing went), and
    // what went there, by path in it.
    const QString& keptFolder() const { return m_keptFolder; }
    const QList<EntryPath>& keptAway() const { return m_keptAway; }
    // Copies the file `source` (from anywhere; a link is followed) into the replacement as `to`, synced
    // to the disk. A source that changed while it was copied (its size or times) is copied again, and
    // refused ("文件在复制期间被修改") when it changed on every try; one that is no plain file (a FIFO,
    // a socket, a device) is refused ("不是普通文件") without waiting on it. A copy that fails leaves
    // nothing.
    bool copyIn(const QString& source, const EntryPath& to, QString* error = nullptr);
    // Writes a new file of the replacement, synced to the disk.
    bool writeIn(const EntryPath& to, const QByteArray& bytes, QString* error = nullptr);
    // Removes the folder `relative` of the replacement when it holds nothing (one that cannot go stays);
    // false only where the program is to stop there (the test hooks).
    bool removeEmptyFolder(const EntryPath& relative, QString* error = nullptr);
    // The replacement holds an entry `relative` (not followed), or will hold it once carried in.
    bool holds(const EntryPath& relative) const;
    // Gives each folder of the replacement the mode, then the ACLs and extended attributes, of the folder
    // it replaces (a read-only one is made so now, once filled; a folder taken keeps its dates too), and
    // syncs every folder. A folder that replaces another user's is made as this user makes any folder
    // (never more open than that; run as root, it gets that user's mode and owner). An ACL or user.* attribute that cannot be given: false, with the reason.
    bool sync(QString* error = nullptr);
    // Records what is known of the folder, swaps the replacement in (one exchange of the two names where
    // the file system has it, else the folder renamed aside and the replacement renamed to its name),
    // syncs the folder that holds them, and moves what the old folder holds that is not known (written
    // since it was listed) into the new one (movedIn()), with what is carried. The rest of the old
    // folder is left for startFolderRemovals. Done: the replacement is in place. Failed or MountPoint:
    // the folder is as it was (Failed before anything is written where an entry left out could not be
    // removed, named with its reason, or where entries of other users keep entries where they are, as
    // they are now (one removed since is none; one renamed since, by the name it was taken again by),
    // or where another user's entry was put under the folder's name since it was judged, up to the
    // swap itself (a swap with it is undone): each of those in `others` when given, by path relative
    // to the folder ("" the folder itself), else named in the reason with its owner). Where nothing
    // had the name, the replacement gets it only while nothing has it.
    FolderOutcome commit(QString* error = nullptr, QList<OthersEntry>* others = nullptr);
    // What commit moved from the old folder into the new one, by path relative to it there.
    const QList<EntryPath>& movedIn() const { return m_movedIn; }
    // Links of other users taken into the replacement, with their owners, by path relative to it (none
    // run as root, or on a disk that keeps no owner per file).
    QList<OthersEntry> othersLinks() const { return m_othersLinks.values(); }
    // The replacement goes; the folder stays as it is.
    void discard();

private:
    // How a folder of the replacement is to look: as the folder it replaces.
    struct Look {
        unsigned mode = 0;
        unsigned owner = 0;
        unsigned group = 0;
        bool keepTimes = false;  // a folder of the user's, taken as it is
        qint64 accessed = 0;
        qint64 modified = 0;
        FileAttributes attributes;  // its ACLs and extended attributes
        QString attributesUnread;   // why they could not be read, if so
    };

    // A file or folder of the folder carried into the new folder: moved there (as `to`) right after the
    // swap.
    struct Carried {
        EntryPath to;
        KnownFile signature;
    };
    // A folder of the folder as this user may change it.
    struct FolderAccess {
        unsigned owner = 0;
        unsigned mode = 0;
        QString refusal;  // why entries cannot be removed from it or moved out of it; "" when they can
        bool whole = false;       // its refusal holds for all it holds alike (a read-only disk, a flag)
        bool mountPoint = false;  // it is a mount point (its refusal says so)
        bool others = false;      // its refusal is that it is another user's
    };
    // What keeps an entry from being taken: the entry itself, or its folder (named once for all it
    // holds), a mount point or not.
    enum class FixedBy { Entry, Folder, MountPoint };

    FolderOutcome takeEntry(const EntryPath& from, const EntryPath& to, const EntryPath& top, QString* error);
    void lookLike(const EntryPath& relative, const QByteArray& source, bool keepTimes);
    void carry(const EntryPath& from, const EntryPath& to, const KnownFile& signature);
    // The entry `from` of the folder by the name its folder lists for it (see listedName).
    EntryPath listedAs(const EntryPath& from);
    // The entry `relative` of the folder, and of the replacement, by full path.
    QByteArray inFolder(const EntryPath& relative) const;
    QByteArray inNext(const EntryPath& relative) const;
    // Why the entry `from` of the folder (as `st`) could neither be removed from its folder by the
    // removal of the old folder nor moved out of it; a folder carried (`moved`) needs its own write
    // permission too (for its ".."). "" when it can. Where the cause is an entry of another user's (`from`
    // or its folder), that entry and its owner in `others`.
    QString whyFixed(const EntryPath& from, const struct stat& st, bool moved, FixedBy* by = nullptr,
                     std::optional<OthersEntry>* others = nullptr);
    // The entry `from` named with `why` (`bare`: only `why`, where the caller names the entry), or its
    // folder where that is the cause.
    static QString fixedNamed(const EntryPath& from, const struct stat& st, const QString& why, FixedBy by, bool bare);
    bool writeKnown(QString* error);
    // Chooses the kept folder's name and makes it, once recorded (writeKnown); false where it cannot be.
    bool chooseKeptFolder(QString* error);
    bool makeKeptFolder(QString* error);

    // Another user's entry under the folder's name that is not the folder judged: named, with its
    // owner, in the reason; false where there is none.
    bool putUnderName(QString* error);

    std::unique_ptr<HeldFolder> m_held;
    FolderPlaces m_places;  // as shown
    FolderPlaces m_at;      // the same, reached through the open folder that holds them
    qulonglong m_device = 0;  // the device of the folder that holds it
    bool m_open = false;
    QHash<EntryPath, KnownFile> m_taken;  // by name in the replacement: the entry as it was taken
    // What is known of the folder, by path relative to it: the files and links taken or left out
    // (with whether one was taken under its own name), and the folders looked through.
    QHash<EntryPath, KnownFile> m_known;
    QSet<EntryPath> m_knownFolders;
    QHash<EntryPath, Look> m_looks;  // by folder of the replacement
    QSet<EntryPath> m_written;       // the files written or copied into the replacement anew
    QHash<EntryPath, Carried> m_carried;  // by path in the folder
    QHash<EntryPath, EntryPath> m_tookAs;  // taken by a hard link under another name: from -> to
    QHash<EntryPath, QList<QByteArray>> m_listed;  // the names of a folder of the folder, sorted, as last listed
    QHash<EntryPath, FolderAccess> m_access;  // by folder of the folder
    QMap<EntryPath, QString> m_fixed;  // what is left out and could not be removed, with why, by path
    // What another user's entry (named, with its owner) keeps from being taken or removed, by path.
    QMap<EntryPath, OthersEntry> m_others;
    KnownRecord m_record;            // what was recorded before the swap
    QList<EntryPath> m_movedIn;
    bool m_keepsOwners = true;  // the disk keeps an owner per file
    QMap<EntryPath, OthersEntry> m_othersLinks;  // by path in the replacement
    QSet<EntryPath> m_keepAside;     // what is to go into the kept folder, by path in the folder
    QString m_keptFolder;            // the kept folder, once chosen (as shown)
    QString m_keptAt;                // the same, reached through the open folder that holds it
    bool m_keptMade = false;         // and made by this replacement
    QList<EntryPath> m_keptAway;
};

// Why a FIFO, a socket or a device is not copied or taken as a file ("不是普通文件").
QString notPlainFileReason();

// Starts the removals of old folders that commits left, on a worker thread.
void startFolderRemovals();
// Waits until every removal of an old folder has ended (one not started yet runs here).
void waitForFolderRemovals();

// Removes the folder as a whole: renamed aside first, so that a program killed meanwhile leaves it
// whole or gone (what is left aside goes at the next putRightReplacements). A folder that is, or holds,
// a mount point is left as it is (MountPoint).
FolderOutcome removeFolderWhole(const QString& folder, QString* error = nullptr);

// Settles, in `parent`, what replacements that did not end left, believing their records only as far
// as they check out (ReplacementRecord.h): a replacement beside its folder that was not swapped in goes;
// where the folder is missing, a replacement becomes the folder when the old one waits aside with its
// record (the gap between two renames), and goes itself when there is neither an old folder nor a
// record (a first replacement cut short). An old folder left beside its swapped-in replacement is
// settled as the commit would have (OldFolderSettling.h). Whatever cannot be so settled (a record that
// does not check out, a folder in place that is a link, an entry that cannot be moved) is never removed:
// it is set aside whole under a visible name (takeSetAsideNotes). A link under these names goes (the
// link itself, never what it names). Only the running user's own is believed: anything else under
// these names (another user's, a record others may write) is set aside where it can be, and nothing
// beside that folder is settled while it stays (othersLeftoversIn names it, with its owner). A leftover
// folder of another owner is ours only where it is, by its own number or birth time, the replacement
// or the old folder our record names (a run as root over a user's folder leaves them the user's). On a
// disk that keeps no owner per file no owner is asked. A link in `parent` is followed only to a storage folder:
// one that holds a stored manifest (a plain file) or nothing, or, where it is missing, whose replacement
// or old folder holds one; and only as the kernel's protected links are (ProtectedLinks.h): never
// another user's link, nor a link to another user's folder. Nothing else is read or removed (the
// stamps beside a folder are left as they are; they go with a folder whose removal it ends, and a
// write of them a kill cut short goes). Waits for the removals running first.
void putRightReplacements(const QString& parent);

// What a putting right or a removal could not settle and set aside under a visible name beside the
// folder ("<name>.未整理1"), then what it moved into the folder from an old one (written there during a
// store), by full path, since the last call: to be told to the user.
QStringList takeSetAsideNotes();
// The message that tells them, with `alsoSetAside` among what was set aside and `others` (another
// user's entries that could not be set aside) last ("" when there is nothing to tell; setAsideMessage).
// What a removal begun by startFolderRemovals sets aside or moves in is also told when it ends
// (SetAsideLeftovers.h).
QString takeSetAsideMessage(const QStringList& alsoSetAside = {}, const QList<OthersEntry>& others = {});

}  // namespace core
