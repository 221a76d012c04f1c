#include "app/SingleCopy.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QWidget>

QString alreadyRunningMessage()
{
    return QStringLiteral("系统已经在运行...");
}

QString otherMachineQuestion(const QString& lockFile, const QString& machine)
{
    return QStringLiteral("锁文件【") + QDir::toNativeSeparators(lockFile)
           + QStringLiteral("】表明系统正在另一台计算机【") + machine
           + QStringLiteral("】上运行,本机上没有运行中的系统。\r\n"
                            "如果那台计算机上的系统已经退出,可以在本机继续启动。是否继续启动?");
}

namespace {

// A lock file as seen at one moment: a file deleted and made again counts as changed.
struct LockFileState {
    bool exists = false;
    QByteArray content;
    QDateTime changed;
    bool operator==(const LockFileState&) const = default;
};

LockFileState lockFileState(const QString& path)
{
    LockFileState state;
    QFile file(path);
    state.exists = file.exists();
    if (file.open(QIODevice::ReadOnly))
        state.content = file.readAll();
    state.changed = QFileInfo(path).fileTime(QFileDevice::FileMetadataChangeTime);
    return state;
}

// Whether a lock file's holder runs on another machine: QLockFile writes the holder's process id,
// its program name, its host name and then the machine's unique id, one a line.
bool namesOtherMachine(const QString& machine, const QByteArray& content)
{
    if (!machine.isEmpty() && machine != QSysInfo::machineHostName())
        return true;
    const QByteArray id = content.split('\n').value(3);
    return !id.isEmpty() && id != QSysInfo::machineUniqueId();
}

// Whether a lock file is this machine's, cut short after its host name (a power cut or a full disk
// while it was written): its host name is this machine's, and the machine id after it has no line
// end, cut inside or missing. QLockFile reads what is left as another machine's (it takes the last
// character of a line for its line end).
bool cutShortOnThisMachine(const QByteArray& content)
{
    const QList<QByteArray> lines = content.split('\n');
    // (A machine of the same host name with another id, as a cloned one, is another machine.)
    return lines.size() >= 3 && lines.size() <= 4 && lines[2] == QSysInfo::machineHostName().toUtf8()
           && (lines.size() == 3 || QSysInfo::machineUniqueId().startsWith(lines[3]));
}

}  // namespace

SingleCopy::SingleCopy(const QString& programFolder)
    : m_folder(programFolder),
      m_lockPath(QDir(programFolder).filePath(lockFileName())),
      m_lock(m_lockPath)
{
    // A running copy's lock never grows stale by age, however long the program runs; only one whose
    // process has ended, or one that names no process (claim()), is taken over.
    m_lock.setStaleLockTime(0);
}

SingleCopy::~SingleCopy() = default;

QString SingleCopy::lockFileName()
{
    return QStringLiteral("Velmora.lock");
}

QString SingleCopy::serverName(const QString& programFolder)
{
    QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("Velmora-") + QString::fromLatin1(hash.left(16));
}

SingleCopy::Claim SingleCopy::claim()
{
    m_otherMachine.clear();
    // Each round ends with the lock taken, its holder named, or a lock file that changed meanwhile
    // (a copy that was starting has written its line, or has ended): that one is looked at again.
    for (int round = 0; round < 4; ++round) {
        if (m_lock.tryLock(0))
            return Claim::Held;
        if (m_lock.error() != QLockFile::LockFailedError)
            return Claim::NoLock;
        qint64 pid = 0;
        QString machine, program;
        if (m_lock.getLockInfo(&pid, &machine, &program)) {
            const LockFileState seen = lockFileState(m_lockPath);
            if (!namesOtherMachine(machine, seen.content))
                return Claim::HeldElsewhere;  // Qt has seen that its holder runs here
            if (!cutShortOnThisMachine(seen.content)) {
                m_otherMachine = machine;
                m_seenLock = seen.content;
                return Claim::HeldOnOtherMachine;
            }
        }
        if (removeIfUnchanged() == Removal::Kept)
            return Claim::HeldElsewhere;
    }
    return Claim::HeldElsewhere;
}

// A lock file that names no holder: a power cut or a full disk left it empty, or a copy is just
// starting (QLockFile makes the file, locks it and only then writes its line). Or one of this
// machine's, cut short after its host name, whose copy may still run here. Only a file that stays
// the same for settleTime() is removed, and only through QLockFile, which first takes the lock that
// a live holder keeps for its whole run.
SingleCopy::Removal SingleCopy::removeIfUnchanged()
{
    // The name QLockFile's own removal of a dead copy's lock uses: one start removes at a time.
    QLockFile guard(m_lockPath + QStringLiteral(".rmlock"));
    if (!guard.tryLock(3 * settleTime()))  // another start is deciding about the same file
        return Removal::Kept;
    // The file may have been replaced while this start waited for the guard.
    const LockFileState first = lockFileState(m_lockPath);
    qint64 pid = 0;
    QString machine, program;
    if (!first.exists || (m_lock.getLockInfo(&pid, &machine, &program) && !cutShortOnThisMachine(first.content)))
        return Removal::Changed;
    const QDeadlineTimer settled(settleTime());
    while (!settled.hasExpired()) {
        QThread::msleep(50);
        if (lockFileState(m_lockPath) != first)
            return Removal::Changed;
    }
    return m_lock.removeStaleLockFile() ? Removal::Removed : Removal::Kept;
}

SingleCopy::Claim SingleCopy::takeOver()
{
    {
        QLockFile guard(m_lockPath + QStringLiteral(".rmlock"));
        if (!guard.tryLock(3 * settleTime()))  // another start is deciding about the same file
            return Claim::HeldElsewhere;
        // Only the lock the user was asked about; one written since is another start's.
        const LockFileState now = lockFileState(m_lockPath);
        if (now.exists && (now.content != m_seenLock || !m_lock.removeStaleLockFile()))
            return Claim::HeldElsewhere;
    }
    if (m_lock.tryLock(0))
        return Claim::Held;
    return m_lock.error() == QLockFile::LockFailedError ? Claim::HeldElsewhere : Claim::NoLock;
}

bool SingleCopy::runningCopyAnswers() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_folder));
    if (!socket.waitForConnected(1000))
        return false;
    socket.disconnectFromServer();
    return true;
}

void SingleCopy::listen()
{
    if (m_server)
        return;
    m_server = new QLocalServer(this);
    const QString name = serverName(m_folder);
    // Only the lock's holder listens, so a name left behind is a dead copy's.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name))
        return;  // the window then just cannot be called to the front
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
            emit frontRequested();
        }
    });
}

void SingleCopy::askRunningCopyToFront() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_folder));
    if (socket.waitForConnected(1000))
        socket.disconnectFromServer();
}

std::unique_ptr<SingleCopy> ClaimProgramFolder(const QString& programFolder, core::Prompter& prompter)
{
    auto copy = std::make_unique<SingleCopy>(programFolder);
    switch (copy->claim()) {
    case SingleCopy::Claim::Held:
        copy->listen();
        return copy;
    case SingleCopy::Claim::NoLock:
        return copy;
    case SingleCopy::Claim::HeldOnOtherMachine:
        if (copy->runningCopyAnswers())
            break;
        if (prompter.message(otherMachineQuestion(QDir(programFolder).filePath(SingleCopy::lockFileName()),
                                                  copy->otherMachine()),
                             QStringLiteral("提示"), core::MsgIcon::Question, core::MsgButtons::YesNo)
            != core::MsgAnswer::Yes)
            return nullptr;  // No, Esc or the close box: nothing more to say
        if (const SingleCopy::Claim taken = copy->takeOver(); taken != SingleCopy::Claim::HeldElsewhere) {
            if (taken == SingleCopy::Claim::Held)
                copy->listen();
            return copy;
        }
        break;  // its holder still keeps it
    case SingleCopy::Claim::HeldElsewhere:
        break;
    }
    prompter.message(alreadyRunningMessage(), QStringLiteral("提示"), core::MsgIcon::Information,
                     core::MsgButtons::Ok);
    copy->askRunningCopyToFront();
    return nullptr;
}

void BringToFront(QWidget& window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}
