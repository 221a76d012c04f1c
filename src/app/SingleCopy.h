#pragma once
// One running copy of the program per program folder. The working folders (tempZip) and the error
// list lie in the program folder, and the main window deletes tempZip when it closes: a second copy
// started from the same folder would delete the first one's working manifests and overwrite its
// error list. A lock file in the program folder marks the running copy; a lock left behind by a copy
// that did not end normally (a crash, a kill) is taken over by the next start, and so is one left
// empty, or this machine's cut short anywhere, by a power cut or a full disk. A lock naming another
// host or another machine id (a program folder carried on a removable disk) is taken over when the
// user says so. A lock file, or the file that guards its removal, that is a link was never written by
// a copy: the link goes, never what it leads to; one that is a folder, or anything else that is not a
// plain file (a FIFO, a socket, a device), stops the start, named, and is never opened to read. A lock
// that no running copy keeps but that cannot be taken over, being another user's or on a full disk,
// stops the start too, saying why: only a lock that a running copy keeps says that the program runs.
// A copy whose window has closed and which only finishes its last work before it ends says so, and a
// start meanwhile waits for it to end.
#include "core/Prompter.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

#include <sys/types.h>

class QLocalServer;
class QWidget;

// The message a second start shows before it ends.
QString alreadyRunningMessage();
// The question a start asks when the lock file `lockFile` names the machine `machine` and no copy
// runs on this one.
QString otherMachineQuestion(const QString& lockFile, const QString& machine);
// The message a start shows before it ends when the lock file, or its guard, `path` is a folder.
QString lockIsFolderMessage(const QString& path);
// The same when it is neither a plain file, a link nor a folder (a FIFO, a socket, a device).
QString lockIsNotAFileMessage(const QString& path);
// The message a start shows before it ends when the lock file, or its guard, `path` that no running
// copy is known to keep belongs to the user `owner` and this user may not remove it.
QString othersLockMessage(const QString& path, const QString& owner);
// The same when no running copy keeps the lock file `path` but its disk has no room to take it over.
QString lockWithoutRoomMessage(const QString& path);

class SingleCopy : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Held,
        HeldElsewhere,
        HeldOnOtherMachine,
        NoLock,
        FolderInTheWay,
        NotAFileInTheWay,
        OthersInTheWay,
        NoRoomToTakeOver
    };

    explicit SingleCopy(const QString& programFolder);
    ~SingleCopy() override;

    // Takes the program folder's lock. HeldElsewhere: another running copy holds it.
    // HeldOnOtherMachine: the lock names another machine (otherMachine() says which); whether its copy
    // still runs cannot be seen from here. NoLock: no lock file can be made there (a read-only
    // folder); the program runs as before, unguarded. FolderInTheWay: the lock file or its guard is a
    // folder (inTheWay() says which), which no copy made and none can take. NotAFileInTheWay: the same
    // for one that is not a plain file (a FIFO, a socket, a device); it is not opened.
    // OthersInTheWay: a lock file or guard that no running copy is known to keep, which belongs to
    // another user (owner() says whom) and which this user may not remove (inTheWay() says which).
    // NoRoomToTakeOver: a lock file that no running copy keeps, on a disk with no room to take it over.
    // A lock file or guard that is a link is removed first (the link, never what it leads to).
    // A lock file that names no holder (empty or garbled), or this machine's cut short (its host name
    // and machine id this machine's or a beginning of them with nothing after), is taken over when no
    // live holder keeps it; an empty one only once it has stayed so for settleTime(): a copy that is
    // just starting shows an empty file for a moment.
    Claim claim();
    // Removes a lock that its holder no longer keeps and takes it: Held, or HeldElsewhere when a live
    // holder still keeps it (or another start took it first), or OthersInTheWay or NoRoomToTakeOver.
    Claim takeOver();
    // The host named by the lock file, as the file has it (cut short where the file is).
    QString otherMachine() const { return m_otherMachine; }
    // The lock file or guard that is in the way, when claim() said FolderInTheWay, NotAFileInTheWay,
    // OthersInTheWay or NoRoomToTakeOver.
    QString inTheWay() const { return m_inTheWay; }
    // Whose the lock file or guard in the way is, when claim() said OthersInTheWay.
    uid_t owner() const { return m_owner; }
    // Whether a copy running on this machine from this folder answers.
    bool runningCopyAnswers() const;
    // For the copy that holds the lock: listens for later starts from the same folder and emits
    // frontRequested for each.
    void listen();
    // For a later start: asks the running copy to bring its window to the front. Touches no file of
    // the program folder.
    void askRunningCopyToFront() const;
    // For the copy that holds the lock, once its window has closed and it only finishes its last work
    // (an old storage folder's removal) before it ends: it stops answering calls to the front and
    // tells later starts that it is ending.
    void announceEnding();
    // Whether the copy that holds the lock has said that it is ending.
    bool runningCopyIsEnding() const;
    // Waits, with the busy cursor, until the lock is free and takes it: true, or false when it is still
    // held after `milliseconds`.
    bool waitForLock(int milliseconds);

    // The lock file's name inside the program folder.
    static QString lockFileName();
    // How long an empty lock file must stay unchanged before it is taken over.
    static int settleTime() { return 1500; }
    // How long a start waits for a copy that is ending.
    static int endingWaitTime() { return 30000; }
    // The local server's name: one per program folder.
    static QString serverName(const QString& programFolder);
    // The name an ending copy listens under.
    static QString endingServerName(const QString& programFolder);

signals:
    void frontRequested();

private:
    enum class Removal { Removed, Changed, Kept };
    Removal removeIfUnchanged();
    // Why the lock that this start could not take over stays: HeldElsewhere where a running copy
    // keeps it (or nothing else can be told), OthersInTheWay, NoRoomToTakeOver.
    Claim whyNotTaken();

    QString m_folder;
    QString m_lockPath;
    QLockFile m_lock;
    QString m_otherMachine;
    QByteArray m_seenLock;  // the other machine's lock as claim() found it
    QString m_inTheWay;
    uid_t m_owner = 0;
    QLocalServer* m_server = nullptr;
    QLocalServer* m_endingServer = nullptr;
};

// Lets this copy run when no other copy runs from `programFolder`, and returns its held claim (kept
// until the program ends). A copy that is ending is waited for (endingWaitTime(), with the busy
// cursor). Otherwise tells the user through `prompter` ("系统已经在运行..."), asks the running copy
// to bring its window to the front and returns nullptr: the program then ends with status 0, having
// touched no file of the folder. A lock file or guard that is a folder, or not a plain file, or another
// user's that cannot be taken over, or a lock without room to take it over, is named
// (lockIsFolderMessage, lockIsNotAFileMessage, othersLockMessage, lockWithoutRoomMessage, under
// "错误") and the start ends the same way. A lock naming another machine, with no copy
// answering on this one, asks first whether to start anyway: Yes takes the lock over (unless its
// holder still keeps it); No, or closing the question, ends the same way but without the message.
std::unique_ptr<SingleCopy> ClaimProgramFolder(const QString& programFolder, core::Prompter& prompter);

// Shows a window in front of the others, restored when it was minimized, as far as the platform
// lets a program do so.
void BringToFront(QWidget& window);
