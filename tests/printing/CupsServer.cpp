/*
 * Runs a private CUPS scheduler for the printing tests and drives it through the CUPS command-line
 * tools. start() looks for cupsd and the client tools and makes a socket folder under /tmp. It
 * then writes cupsd.conf and cups-files.conf into the test folder, exports CUPS_SERVER and
 * CUPS_SERVERROOT, launches cupsd in the foreground and polls lpstat until it answers. Every later
 * call (queues, instances, waiting) goes through client(), which runs one tool against the socket
 * with HOME pointed at the test folder and returns its merged output and exit code. start() must
 * succeed before those calls, and the destructor stops the scheduler before removing the socket
 * folder.
 */
#include "CupsServer.h"

#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>

namespace {

// Owner may do anything, group and others may read and enter (0755), so the user the scheduler
// runs its filters as can reach the folders.
constexpr QFileDevice::Permissions Open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Returns an empty path when the tool is found nowhere, which start() reports as not installed.
QString findTool(const QString& name)
{
    // PATH first, then the sbin folders, which an ordinary user's PATH may leave out and where
    // cupsd and lpadmin may live.
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

}  // namespace

// Made absolute so the paths written into the configuration and passed to cupsd do not depend on
// any process's working folder.
CupsServer::CupsServer(const QString& folder) : m_folder(QDir(folder).absolutePath()) {}

CupsServer::~CupsServer()
{
    // Stops first, so the socket folder is removed only after the scheduler has ended.
    stop();
    if (!m_socketFolder.isEmpty())
        QDir(m_socketFolder).removeRecursively();
}

QString CupsServer::socket() const { return m_socketFolder + QStringLiteral("/cups.sock"); }

// `why` is written on every false return and left untouched on success, so it must not be null.
bool CupsServer::start(QString* why)
{
    const QString cupsd = findTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty()) {
        *why = QStringLiteral("cupsd is not installed");
        return false;
    }
    // All client tools are checked before anything is started, so a missing one fails without
    // leaving a scheduler behind.
    for (const char* tool : {"lpadmin", "lpstat", "lpoptions"}) {
        if (findTool(QLatin1String(tool)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            return false;
        }
    }
    // A second start() reuses the folder made by the first, so socket() keeps returning the same
    // path.
    if (m_socketFolder.isEmpty()) {
        // mkdtemp replaces the six X's in place, so the buffer must be writable; on failure errno
        // says why.
        QByteArray name("/tmp/velmora-cups-XXXXXX");
        if (!::mkdtemp(name.data())) {
            *why = QStringLiteral("no folder for the scheduler's socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_socketFolder = QString::fromLocal8Bit(name);
        // Opened like the test folder, so the scheduler's user can reach the socket inside it.
        QFile::setPermissions(m_socketFolder, Open);
    }
    QDir dir(m_folder);
    // mkpath makes missing parents as well ("spool/tmp" also makes "spool") and succeeds on
    // folders that already exist.
    for (const char* sub : {"conf", "spool/tmp", "cache", "state", "log"})
        dir.mkpath(QLatin1String(sub));
    QFile::setPermissions(m_folder, Open);
    // Only the socket: no network port, no browsing, no web pages; anyone on the machine may add
    // queues and print, as no one else can reach it.
    const QString conf = m_folder + QStringLiteral("/conf/cupsd.conf");
    testing::writeFile(conf, QStringLiteral("Listen %1\n"
                                            "Browsing No\n"
                                            "WebInterface No\n"
                                            "LogLevel debug\n"
                                            "DefaultAuthType None\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                 .arg(socket())
                                 .toUtf8());
    const QString files = m_folder + QStringLiteral("/conf/cups-files.conf");
    testing::writeFile(files, QStringLiteral("ServerRoot %1/conf\n"
                                             "RequestRoot %1/spool\n"
                                             "TempDir %1/spool/tmp\n"
                                             "CacheDir %1/cache\n"
                                             "StateDir %1/state\n"
                                             "ServerKeychain %1/state/ssl\n"
                                             "Printcap %1/state/printcap\n"
                                             "ErrorLog %1/log/error_log\n"
                                             "AccessLog %1/log/access_log\n"
                                             "PageLog %1/log/page_log\n"
                                             "FileDevice Yes\n")
                                  .arg(m_folder)
                                  .toUtf8());

    // Set in the test's own environment, so both the CUPS library inside the test and every tool
    // started later (client() copies the environment) reach this scheduler.
    qputenv("CUPS_SERVER", socket().toLocal8Bit());
    // The system's lpoptions, where lpoptions run as root writes instances, are the scheduler's.
    qputenv("CUPS_SERVERROOT", (m_folder + QStringLiteral("/conf")).toLocal8Bit());
    m_cupsd.setProgram(cupsd);
    // -f keeps cupsd in the foreground so QProcess owns it and can wait on it and end it; -c and
    // -s name the two files just written.
    m_cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), conf, QStringLiteral("-s"), files});
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // Kept in a file so that start() can show it when cupsd ends at once.
    m_cupsd.setStandardOutputFile(m_folder + QStringLiteral("/log/cupsd.out"));
    // Should the test die, the scheduler goes with it.
    m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_cupsd.start();
    // Started only means the program was launched; the socket may not exist yet, hence the polling
    // below.
    if (!m_cupsd.waitForStarted()) {
        *why = QStringLiteral("cupsd did not start: %1").arg(m_cupsd.errorString());
        return false;
    }
    // Ten seconds in all; each round waits at most 50 ms on the process plus the time one lpstat
    // takes.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Waiting on the process is what notices that it ended.
        if (m_cupsd.waitForFinished(50) || m_cupsd.state() != QProcess::Running) {
            *why = QStringLiteral("cupsd ended at once (exit code %1): %2 %3")
                       .arg(m_cupsd.exitCode())
                       .arg(QString::fromLocal8Bit(testing::readFile(m_folder + QStringLiteral("/log/cupsd.out"))),
                            logTail());
            return false;
        }
        int code = -1;
        // The socket file alone is not enough: lpstat -r must also report the scheduler running
        // and exit with 0.
        if (QFileInfo::exists(socket())
            && client(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &code).contains("is running") && code == 0)
            return true;
    }
    *why = QStringLiteral("cupsd did not answer on its socket %1: %2").arg(socket(), logTail());
    // So a scheduler that never answered is not left running.
    stop();
    return false;
}

void CupsServer::stop()
{
    // Returns at once when nothing runs, so stop() may be called before start() or twice.
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    // SIGTERM first so cupsd can shut down; after ten seconds it is killed and given five more to
    // go.
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

bool CupsServer::addQueue(const QString& name, const QString& ppd, const QString& output, QString* why)
{
    int code = -1;
    // A job that fails is dropped rather than stopping the queue, so a waiting test ends at once.
    const QByteArray answer =
        client(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file://") + output,
                QStringLiteral("-P"), ppd, QStringLiteral("-o"), QStringLiteral("printer-error-policy=abort-job")},
               &code);
    // `why` is written only on refusal, and holds lpadmin's output as it is.
    if (code != 0)
        *why = QString::fromLocal8Bit(answer);
    return code == 0;
}

bool CupsServer::removeQueue(const QString& name)
{
    int code = -1;
    // Only the exit code counts; lpadmin's output is dropped.
    client(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}, &code);
    return code == 0;
}

// Gives the instance its own media option and then moves the file lpoptions wrote to where the
// test's CUPS library reads it.
bool CupsServer::addInstance(const QString& queue, const QString& instance, QString* why)
{
    int code = -1;
    const QByteArray answer = client(QStringLiteral("lpoptions"),
                                     {QStringLiteral("-p"), queue + QLatin1Char('/') + instance,
                                      QStringLiteral("-o"), QStringLiteral("media=A4")},
                                     &code);
    if (code != 0) {
        *why = QString::fromLocal8Bit(answer);
        return false;
    }
    // An instance is kept only with an option of its own (A4, as the queues' jobs ask for anyway).
    // lpoptions keeps instances in its user's file (HOME is the scheduler's folder for the tools);
    // the CUPS library of the test reads them from the configuration folder's.
    const QString written = m_folder + QStringLiteral("/.cups/lpoptions");
    const QString system = m_folder + QStringLiteral("/conf/lpoptions");
    // QFile::rename does not replace an existing file, so the old one is removed first.
    QFile::remove(system);
    if (!QFile::rename(written, system)) {
        *why = QStringLiteral("lpoptions wrote no %1").arg(written);
        return false;
    }
    return true;
}

bool CupsServer::waitUntilDone(const QString& name)
{
    // Polls every 100 ms for at most a minute.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        int code = -1;
        // lpstat -o prints one line per unfinished job of the queue; only empty output with exit
        // code 0 counts as done, so a failing lpstat keeps the loop waiting.
        const QByteArray pending = client(QStringLiteral("lpstat"), {QStringLiteral("-o"), name}, &code);
        if (code == 0 && pending.trimmed().isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString CupsServer::logTail() const
{
    const QByteArray log = testing::readFile(m_folder + QStringLiteral("/log/error_log"));
    QList<QByteArray> lines = log.split('\n');
    // Errors and what the filters said, not the scheduler's chatter.
    QStringList kept;
    // "E " starts the scheduler's error lines; lines containing "[Job " carry what each job's
    // filters said.
    for (const QByteArray& line : lines)
        if (line.startsWith("E ") || line.contains("[Job "))
            kept.append(QString::fromLocal8Bit(line));
    return kept.mid(qMax(0, kept.size() - 30)).join(QLatin1Char('\n'));
}

QByteArray CupsServer::client(const QString& tool, const QStringList& arguments, int* exitCode) const
{
    // One blocking process per call, its standard error merged into the output that is returned.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Nothing a tool keeps for its user (lpoptions run by another user than root) lands in the user's home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_folder);
    p.setProcessEnvironment(env);
    // "-h" with the socket comes before the caller's arguments, so every tool speaks to this
    // scheduler whatever the environment says.
    p.start(findTool(tool), QStringList{QStringLiteral("-h"), socket()} + arguments);
    // A tool that does not start, or runs longer than 30 seconds, is killed and reported as exit
    // code -1 with empty output.
    if (!p.waitForStarted() || !p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        *exitCode = -1;
        return {};
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAll();
}
