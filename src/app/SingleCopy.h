#pragma once
// One running copy of the program per program folder. The working folders (tempZip) and the error
// list lie in the program folder, and the main window deletes tempZip when it closes: a second copy
// started from the same folder would delete the first one's working manifests and overwrite its
// error list. A lock file in the program folder marks the running copy; a lock left behind by a copy
// that did not end normally (a crash, a kill) is taken over by the next start.
#include "core/Prompter.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QWidget;

// The message a second start shows before it ends.
QString alreadyRunningMessage();

class SingleCopy : public QObject {
    Q_OBJECT
public:
    enum class Claim { Held, HeldElsewhere, NoLock };

    explicit SingleCopy(const QString& programFolder);
    ~SingleCopy() override;

    // Takes the program folder's lock. HeldElsewhere: another running copy holds it. NoLock: no lock
    // file can be made there (a read-only folder); the program runs as before, unguarded.
    Claim claim();
    // For the copy that holds the lock: listens for later starts from the same folder and emits
    // frontRequested for each.
    void listen();
    // For a later start: asks the running copy to bring its window to the front. Touches no file of
    // the program folder.
    void askRunningCopyToFront() const;

    // The lock file's name inside the program folder.
    static QString lockFileName();
    // The local server's name: one per program folder.
    static QString serverName(const QString& programFolder);

signals:
    void frontRequested();

private:
    QString m_folder;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};

// Lets this copy run when no other copy runs from `programFolder`, and returns its held claim (kept
// until the program ends). Otherwise tells the user through `prompter` ("系统已经在运行..."), asks the
// running copy to bring its window to the front and returns nullptr: the program then ends with
// status 0, having touched no file of the folder.
std::unique_ptr<SingleCopy> ClaimProgramFolder(const QString& programFolder, core::Prompter& prompter);

// Shows a window in front of the others, restored when it was minimized, as far as the platform
// lets a program do so.
void BringToFront(QWidget& window);
