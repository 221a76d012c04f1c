/*
 * Helps tests read and write whole files, leave a socket's file behind, and run an outside tool,
 * keeping a null output for a tool that never ran.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing {

QByteArray readFile(const QString& path, const QByteArray& whenUnreadable)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return whenUnreadable;
    return f.readAll();
}

bool makeSocketFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the name and a terminating zero, which the zeroed address supplies;
    // a name that fills the array is refused.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);  // the socket's file stays
    return bound;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write returns false and may leave part of the bytes in the file.
    return f.write(bytes) == bytes.size();
}

QByteArray runTool(const QString& program, const QStringList& args, int* exitCode, const QByteArray& input)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return {};
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    // No time limit: the wait lasts as long as the tool runs.
    p.waitForFinished(-1);
    if (exitCode)
        *exitCode = p.exitCode();
    QByteArray out = p.readAllStandardOutput();
    // Turned non-null, so a null result means only that the tool was missing or did not start.
    if (out.isNull())
        out = QByteArray("");
    return out;
}

}  // namespace testing
