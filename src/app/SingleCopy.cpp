#include "app/SingleCopy.h"

#include "app/StuckLock.h"
#include "folderreplacement/OthersEntries.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString lockIsFolderMessage(const QString& path)
{
    return QStringLiteral("运行锁文件【") + QDir::toNativeSeparators(path)
           + QStringLiteral("】是一个目录,系统无法启动,请删除或改名后重新运行...");
}

QString lockIsNotAFileMessage(const QString& path)
{
    return QStringLiteral("运行锁文件【") + QDir::toNativeSeparators(path)
           + QStringLiteral("】不是普通文件,系统无法启动,请删除或改名后重新运行...");
}

QString othersLockMessage(const QString& path, const QString& owner)
{
    return QStringLiteral("运行锁文件【") + QDir::toNativeSeparators(path) + QStringLiteral("】属于用户【") + owner
           + QStringLiteral("】,本用户无法接管,系统无法启动,请由其所有者或系统管理员删除后重新运行...");
}

QString lockWithoutRoomMessage(const QString& path)
{
    return QStringLiteral("运行锁文件【") + QDir::toNativeSeparators(path)
           + QStringLiteral("】没有正在运行的系统使用,但所在磁盘已满,没有空间接管它,系统无法启动,"
                            "请在该磁盘上删除或移走一些文件,腾出空间后重新运行...");
}

namespace {

// A lock file, or its guard, that is a symbolic link: QLockFile writes plain files, so no copy made it.
// The link goes, never what it leads to. It is first moved aside under a name of this start's own, so
// that a lock another start has made in its place meanwhile is put back rather than removed.
void removeLink(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return;
    const QByteArray aside = name + ".link-" + QByteArray::number(QCoreApplication::applicationPid()) + '-'
                             + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    if (::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE) != 0) {
        // A file system that cannot rename without replacing: the link is removed where it is.
        if ((errno == EINVAL || errno == ENOSYS) && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(name.constData());
        return;
    }
    if (::lstat(aside.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(aside.constData());
    else
        ::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE);
}

// What stands under a lock file's name, not followed: nothing, a plain file, a folder or anything else
// (a FIFO, a socket, a device, which a start must never open: a FIFO's open waits for a writer for good).
enum class LockEntry { None, File, Folder, Other };

LockEntry lockEntryAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return LockEntry::None;
    return S_ISREG(st.st_mode) ? LockEntry::File : S_ISDIR(st.st_mode) ? LockEntry::Folder : LockEntry::Other;
}

// The bytes of the lock file `path`, read only where it is a plain file when opened.
QByteArray plainFileBytes(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char piece[4096];
        for (ssize_t n = 0; (n = ::read(fd, piece, sizeof piece)) != 0;) {
            if (n < 0 && errno != EINTR)
                break;
            if (n > 0)
                bytes.append(piece, n);
        }
    }
    ::close(fd);
    return bytes;
}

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
    state.exists = QFile::exists(path);
    state.content = plainFileBytes(path);
    state.changed = QFileInfo(path).fileTime(QFileDevice::FileMetadataChangeTime);
    return state;
}

// What a lock file says of the machine its holder runs on. QLockFile writes the holder's process id,
// its program name, its host name, the machine's unique id and its boot id, each followed by a line
// end; a power cut or a full disk while it is written leaves any beginning of that. A host name or
// machine id cut short (no line end after it) is this machine's when it is a beginning of this
// machine's; QLockFile reads it without its last character (taken for the line end) and would judge
// by what the cut left of it.
struct LockMachine {
    bool other = false;  // another host or another machine id
    bool whole = false;  // the machine id's line end is there: QLockFile reads the lock as written
    QString host;        // the host name as the file has it, cut or whole
};

LockMachine lockMachine(const QByteArray& content)
{
    const QList<QByteArray> lines = content.split('\n');
    const auto differs = [&lines](int line, const QByteArray& thisMachines) {
        if (line >= lines.size())
            return false;  // cut before this line
        return line + 1 < lines.size() ? lines[line] != thisMachines : !thisMachines.startsWith(lines[line]);
    };
    LockMachine machine;
    machine.other = differs(2, QSysInfo::machineHostName().toUtf8()) || differs(3, QSysInfo::machineUniqueId());
    machine.whole = lines.size() > 4;
    machine.host = QString::fromUtf8(lines.value(2));
    return machine;
}

// What a start makes of a lock file that it cannot take at once.
enum class LockSays {
    NoHolder,      // nothing QLockFile can read (empty, as a copy that has just made it, or garbled), or
                   // this machine's cut short: removed when no live holder keeps it
    HeldHere,      // this machine's, whole: QLockFile has judged its holder
    OtherMachine,  // another host or another machine id: whether its copy runs cannot be seen here
};

LockSays judge(const QLockFile& lock, const QByteArray& content)
{
    qint64 pid = 0;
    QString host, program;
    if (!lock.getLockInfo(&pid, &host, &program))
        return LockSays::NoHolder;
    const LockMachine machine = lockMachine(content);
    if (machine.other)
        return LockSays::OtherMachine;
    return machine.whole ? LockSays::HeldHere : LockSays::NoHolder;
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

QString SingleCopy::endingServerName(const QString& programFolder)
{
    return serverName(programFolder) + QStringLiteral("-ending");
}

SingleCopy::Claim SingleCopy::claim()
{
    m_otherMachine.clear();
    m_inTheWay.clear();
    for (const QString& path : {m_lockPath, m_lockPath + QStringLiteral(".rmlock")}) {
        removeLink(path);
        const LockEntry entry = lockEntryAt(path);
        if (entry == LockEntry::Folder || entry == LockEntry::Other) {
            m_inTheWay = path;
            return entry == LockEntry::Folder ? Claim::FolderInTheWay : Claim::NotAFileInTheWay;
        }
    }
    // Each round ends with the lock taken, its holder named, or a lock file that changed meanwhile
    // (a copy that was starting has written its line, or has ended): that one is looked at again.
    for (int round = 0; round < 4; ++round) {
        // Another machine's lock is judged before QLockFile may take it for a stale one of this
        // machine's: it reads a cut line one character short, and takes another host name with this
        // machine's id for this machine.
        LockFileState seen = lockFileState(m_lockPath);
        if (!seen.exists || judge(m_lock, seen.content) != LockSays::OtherMachine) {
            if (m_lock.tryLock(0))
                return Claim::Held;
            if (m_lock.error() != QLockFile::LockFailedError)
                return Claim::NoLock;
            seen = lockFileState(m_lockPath);
        }
        switch (judge(m_lock, seen.content)) {
        case LockSays::OtherMachine:
            m_otherMachine = lockMachine(seen.content).host;
            m_seenLock = seen.content;
            return Claim::HeldOnOtherMachine;
        case LockSays::HeldHere:
            return whyNotTaken();  // Qt has judged its holder, and has not taken it over
        case LockSays::NoHolder:
            break;
        }
        if (removeIfUnchanged() == Removal::Kept)
            return whyNotTaken();
    }
    return Claim::HeldElsewhere;
}

// A lock file that names no holder: a power cut or a full disk left it empty or garbled, or a copy is
// just starting. Or one of this machine's, cut short, whose copy may still run here. It is removed only
// through QLockFile, which first takes the lock that a live holder keeps for its whole run. QLockFile
// makes the file, locks it and only then writes its line, in one write: an empty file may be a copy's
// that has not locked it yet, so it is removed only once it has stayed the same for settleTime(); a
// file with anything in it is held by its writer while that runs.
SingleCopy::Removal SingleCopy::removeIfUnchanged()
{
    // The name QLockFile's own removal of a dead copy's lock uses: one start removes at a time.
    QLockFile guard(m_lockPath + QStringLiteral(".rmlock"));
    if (!guard.tryLock(3 * settleTime()))  // another start is deciding about the same file
        return Removal::Kept;
    // The file may have been replaced while this start waited for the guard.
    const LockFileState first = lockFileState(m_lockPath);
    if (!first.exists || judge(m_lock, first.content) != LockSays::NoHolder)
        return Removal::Changed;
    if (first.content.isEmpty()) {
        const QDeadlineTimer settled(settleTime());
        while (!settled.hasExpired()) {
            QThread::msleep(50);
            if (lockFileState(m_lockPath) != first)
                return Removal::Changed;
        }
    }
    return m_lock.removeStaleLockFile() ? Removal::Removed : Removal::Kept;
}

SingleCopy::Claim SingleCopy::whyNotTaken()
{
    const QString guard = m_lockPath + QStringLiteral(".rmlock");
    const stucklock::Use lock = stucklock::use(m_lockPath);
    if (lock == stucklock::Use::Kept || stucklock::use(guard) == stucklock::Use::Kept)
        return Claim::HeldElsewhere;
    for (const QString& path : {m_lockPath, guard})
        if (const qint64 owner = stucklock::othersOwner(path); owner >= 0) {
            m_inTheWay = path;
            m_owner = uid_t(owner);
            return Claim::OthersInTheWay;
        }
    if (lock == stucklock::Use::Free && stucklock::diskFull(m_folder)) {
        m_inTheWay = m_lockPath;
        return Claim::NoRoomToTakeOver;
    }
    return Claim::HeldElsewhere;
}

SingleCopy::Claim SingleCopy::takeOver()
{
    bool removed = true;
    {
        QLockFile guard(m_lockPath + QStringLiteral(".rmlock"));
        if (!guard.tryLock(3 * settleTime()))  // another start is deciding about the same file
            return whyNotTaken();
        // Only the lock the user was asked about; one written since is another start's.
        const LockFileState now = lockFileState(m_lockPath);
        if (now.exists && now.content != m_seenLock)
            return Claim::HeldElsewhere;
        removed = !now.exists || m_lock.removeStaleLockFile();
    }
    // Told once this start has let its guard go: held, the guard would pass for a running copy's.
    if (!removed)
        return whyNotTaken();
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

void SingleCopy::announceEnding()
{
    if (m_endingServer)
        return;
    // There is no window left to call to the front.
    if (m_server)
        m_server->close();
    m_endingServer = new QLocalServer(this);
    const QString name = endingServerName(m_folder);
    QLocalServer::removeServer(name);
    if (!m_endingServer->listen(name))
        return;  // a later start then says that the program runs, as it did before
    connect(m_endingServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_endingServer->nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
        }
    });
}

bool SingleCopy::runningCopyIsEnding() const
{
    QLocalSocket socket;
    socket.connectToServer(endingServerName(m_folder));
    if (!socket.waitForConnected(1000))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleCopy::waitForLock(int milliseconds)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QDeadlineTimer deadline(milliseconds);
    bool taken = false;
    while (!(taken = m_lock.tryLock(0)) && m_lock.error() == QLockFile::LockFailedError && !deadline.hasExpired()) {
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QGuiApplication::restoreOverrideCursor();
    return taken;
}

namespace {

// A lock that no running copy keeps and that stays (OthersInTheWay, NoRoomToTakeOver), told as what it is.
void tellWhyNotTaken(SingleCopy::Claim claim, const SingleCopy& copy, core::Prompter& prompter)
{
    const QString text = claim == SingleCopy::Claim::OthersInTheWay
                             ? othersLockMessage(copy.inTheWay(), core::ownerText(copy.owner()))
                             : lockWithoutRoomMessage(copy.inTheWay());
    prompter.message(text, QStringLiteral("错误"), core::MsgIcon::Critical, core::MsgButtons::Ok);
}

}  // namespace

std::unique_ptr<SingleCopy> ClaimProgramFolder(const QString& programFolder, core::Prompter& prompter)
{
    auto copy = std::make_unique<SingleCopy>(programFolder);
    switch (const SingleCopy::Claim claim = copy->claim()) {
    case SingleCopy::Claim::Held:
        copy->listen();
        return copy;
    case SingleCopy::Claim::NoLock:
        return copy;
    case SingleCopy::Claim::FolderInTheWay:
        prompter.message(lockIsFolderMessage(copy->inTheWay()), QStringLiteral("错误"), core::MsgIcon::Critical,
                         core::MsgButtons::Ok);
        return nullptr;
    case SingleCopy::Claim::NotAFileInTheWay:
        prompter.message(lockIsNotAFileMessage(copy->inTheWay()), QStringLiteral("错误"), core::MsgIcon::Critical,
                         core::MsgButtons::Ok);
        return nullptr;
    case SingleCopy::Claim::OthersInTheWay:
    case SingleCopy::Claim::NoRoomToTakeOver:
        tellWhyNotTaken(claim, *copy, prompter);
        return nullptr;
    case SingleCopy::Claim::HeldOnOtherMachine:
        if (copy->runningCopyAnswers())
            break;
        if (prompter.message(otherMachineQuestion(QDir(programFolder).filePath(SingleCopy::lockFileName()),
                                                  copy->otherMachine()),
                             QStringLiteral("提示"), core::MsgIcon::Question, core::MsgButtons::YesNo)
            != core::MsgAnswer::Yes)
            return nullptr;  // No, Esc or the close box: nothing more to say
        switch (const SingleCopy::Claim taken = copy->takeOver()) {
        case SingleCopy::Claim::Held:
            copy->listen();
            return copy;
        case SingleCopy::Claim::OthersInTheWay:
        case SingleCopy::Claim::NoRoomToTakeOver:
            tellWhyNotTaken(taken, *copy, prompter);
            return nullptr;
        case SingleCopy::Claim::HeldElsewhere:
            break;  // its holder still keeps it
        default:
            return copy;  // no lock can be made there: the program runs unguarded, as before
        }
        break;
    case SingleCopy::Claim::HeldElsewhere:
        // A copy whose window has closed, finishing its last work: the start goes on once it has ended.
        if (copy->runningCopyIsEnding() && copy->waitForLock(SingleCopy::endingWaitTime())) {
            copy->listen();
            return copy;
        }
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
