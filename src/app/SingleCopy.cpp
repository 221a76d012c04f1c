#include "app/SingleCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

QString alreadyRunningMessage()
{
    return QStringLiteral("系统已经在运行...");
}

SingleCopy::SingleCopy(const QString& programFolder)
    : m_folder(programFolder), m_lock(QDir(programFolder).filePath(lockFileName()))
{
    // A running copy's lock never grows stale by age, however long the program runs; only one whose
    // process has ended is taken over.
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
    if (m_lock.tryLock(0))
        return Claim::Held;
    return m_lock.error() == QLockFile::LockFailedError ? Claim::HeldElsewhere : Claim::NoLock;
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
