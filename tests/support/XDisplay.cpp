#include "XDisplay.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace testing {

namespace {

const char offerArgument[] = "--offer-on-clipboard";
const char offeredLine[] = "offered\n";

}  // namespace

QStringList XDisplay::missingTools()
{
    QStringList missing;
    for (const QString& tool : {QStringLiteral("Xvfb"), QStringLiteral("xdotool")})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    return missing;
}

XDisplay::~XDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

bool XDisplay::start()
{
    // The server picks a free display number itself and writes it on the given descriptor.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                            // Not reset when the last client leaves: a program
                                            // connecting meanwhile would be refused.
                                            QStringLiteral("-noreset"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1024x768x24")});
    if (!m_server.waitForStarted())
        return false;
    // Generous for a loaded machine; a server that comes up ends the wait at once.
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    QByteArray number;
    while (!number.endsWith('\n')) {
        if (deadline.hasExpired() || m_server.state() != QProcess::Running)
            return false;
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

QProcessEnvironment XDisplay::programEnvironment(QProcessEnvironment env) const
{
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), m_name);
    // No session bus here: unset, libdbus would fork from Qt's D-Bus thread to launch one for the
    // display, and under the sanitizers such a child can hang before it runs anything. An address
    // of no known kind fails at once and starts nothing.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    // Under the sanitizers: leaks of the system libraries the X platform loads are not the program's.
    QString leaks = env.value(QStringLiteral("LSAN_OPTIONS"));
    if (!leaks.isEmpty())
        leaks += QLatin1Char(':');
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               leaks + QStringLiteral("suppressions=" VELMORA_TEST_SUPPORT_DIR "/XDisplayLeaks.supp"));
    return env;
}

QByteArray XDisplay::xdotool(const QStringList& args) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    const QByteArray out = tool.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

XDisplay::Window XDisplay::waitForWindow(qint64 pid, const QString& title, const QDeadlineTimer& deadline,
                                         const std::function<bool()>& running) const
{
    while (!deadline.hasExpired() && running()) {
        for (const ShownWindow& shown : shownWindows(*this, pid)) {
            if (shown.title != title)
                continue;
            Window window{shown.id, shown.title, {}};
            // WIDTH=... and HEIGHT=... lines.
            const QByteArray geometry = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                                 QString::number(shown.id)});
            for (const QByteArray& line : geometry.split('\n')) {
                if (line.startsWith("WIDTH="))
                    window.size.setWidth(line.mid(6).toInt());
                else if (line.startsWith("HEIGHT="))
                    window.size.setHeight(line.mid(7).toInt());
            }
            return window;
        }
        QThread::msleep(50);
    }
    return {};
}

bool XDisplay::focus(quint64 window) const
{
    // Without a window manager nothing hands the keyboard to a new window: give it, and wait until the
    // server says it has it, so the keys cannot go elsewhere.
    const QString id = QString::number(window);
    if (xdotool({QStringLiteral("windowfocus"), id}).isNull())
        return false;
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (xdotool({QStringLiteral("getwindowfocus")}).trimmed() != id.toLatin1()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool XDisplay::pressKeys(quint64 window, const QStringList& keys) const
{
    if (!focus(window))
        return false;
    for (const QString& key : keys)
        if (xdotool({QStringLiteral("key"), key}).isNull())
            return false;
    return true;
}

bool XDisplay::pasteText(quint64 window, const QString& text) const
{
    QProcess owner;
    owner.setProcessEnvironment(programEnvironment(QProcessEnvironment::systemEnvironment()));
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    owner.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(offerArgument), text});
    // Generous for a loaded machine or a sanitizer build; each step that works ends its wait at once.
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    QByteArray said;
    while (!said.contains(offeredLine) && !deadline.hasExpired() && owner.state() != QProcess::NotRunning) {
        owner.waitForReadyRead(100);
        said += owner.readAllStandardOutput();
    }
    const bool taken = said.contains(offeredLine)
                       && pressKeys(window, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v")})
                       && owner.waitForFinished(120000) && owner.exitStatus() == QProcess::NormalExit
                       && owner.exitCode() == 0;
    if (owner.state() != QProcess::NotRunning) {
        owner.kill();
        owner.waitForFinished();
    }
    return taken;
}

std::optional<int> XDisplay::offerOnClipboard(int argc, char** argv)
{
    if (argc != 3 || qstrcmp(argv[1], offerArgument) != 0)
        return std::nullopt;
    QGuiApplication app(argc, argv);
    // The paste has the text once it has been handed over: the owner goes a moment later.
    class Offer : public QMimeData {
    public:
        bool offered = false;

    protected:
        QVariant retrieveData(const QString& type, QMetaType preferred) const override
        {
            if (offered)
                QTimer::singleShot(200, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            return QMimeData::retrieveData(type, preferred);
        }
    };
    auto* offer = new Offer;
    offer->setText(QString::fromLocal8Bit(argv[2]));
    QGuiApplication::clipboard()->setMimeData(offer);
    offer->offered = true;
    std::fputs(offeredLine, stdout);
    std::fflush(stdout);
    // Not taken at all: the owner does not stay.
    QTimer::singleShot(std::chrono::minutes(2), &app, [] { QCoreApplication::exit(1); });
    return app.exec();
}

bool XDisplay::click(quint64 window, const QPoint& at) const
{
    return focus(window)
           && !xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                        QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")})
                   .isNull();
}

QStringList XDisplay::windowTitles(qint64 pid) const
{
    QStringList titles;
    for (const ShownWindow& shown : shownWindows(*this, pid))
        titles << shown.title;
    return titles;
}

QList<quint64> XDisplay::listWindows(qint64 pid) const
{
    QList<quint64> windows;
    const QByteArray ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(pid)});
    for (const QByteArray& id : ids.split('\n'))
        if (!id.trimmed().isEmpty())
            windows << id.trimmed().toULongLong();
    return windows;
}

std::optional<QString> XDisplay::windowName(quint64 window) const
{
    // xdotool fails on a window that has gone since it was listed.
    const QByteArray name = xdotool({QStringLiteral("getwindowname"), QString::number(window)});
    if (name.isNull())
        return std::nullopt;
    return QString::fromUtf8(name.trimmed());
}

void XDisplay::letAMomentPass() const
{
    // Generous for a loaded machine or a sanitizer build: a window that stays is a fault all the same.
    QTest::qWait(2000);
}

}  // namespace testing
