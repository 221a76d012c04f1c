/*
 * Lays the program and the folders it reads into a temporary program folder, starts it as a child
 * process, and tells when it has taken that folder over. lay() must come first, since launch()
 * runs the copied file. holds() then polls until the lock names the running process and the
 * working folder exists.
 */
#include "ProgramCopy.h"

#include "TestFiles.h"
#include "XDisplay.h"
#include "app/SingleCopy.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace testing {

ProgramCopy::~ProgramCopy()
{
    // Killed and waited for in the destructor body, so the process has ended before any member is
    // destroyed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

bool ProgramCopy::lay()
{
    for (const QString& part : {QStringLiteral("DICT"), QStringLiteral("xmlmb"), QStringLiteral("help"),
                                QStringLiteral("Velmora")})
        if (!folder.seed(part))
            return false;
    const QString program = folder.file(QStringLiteral("Velmora"));
    // Adds the owner's execute bit to the copied file's permissions, so that launch() can run it.
    return QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
}

bool ProgramCopy::launch(QProcess& copy, const XDisplay* display) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (display)
        env = display->programEnvironment(env);
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    copy.start(folder.file(QStringLiteral("Velmora")), {});
    return copy.waitForStarted();
}

bool ProgramCopy::holds(const QProcess& copy) const
{
    // Generous for a loaded machine or a sanitizer build; a start that works ends the wait at once.
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (!deadline.hasExpired()) {
        if (lockNames(copy) && QFileInfo(folder.file(QStringLiteral("tempZip/VLMRNZX"))).isDir())
            return true;
        if (copy.state() != QProcess::Running)
            return false;
        // qWait keeps the event loop turning, so QProcess can see the process end.
        QTest::qWait(50);
    }
    return false;
}

bool ProgramCopy::lockNames(const QProcess& copy) const
{
    const QByteArray lock = readFile(folder.file(SingleCopy::lockFileName()));
    // Only the lock's first line counts: a copy with pid 4242 is named when that line is exactly
    // "4242".
    return copy.state() == QProcess::Running && lock.split('\n').value(0) == QByteArray::number(copy.processId());
}

}  // namespace testing
