/*
 * Drives a separately launched copy of the program through the X display, as a user would.
 * layoutOf records the main window's title and the screen points of two toolbar buttons, taken
 * from a window in this process. The steps below click those points, paste text and press keys in
 * windows found by title. Each step returns an empty string on success, or a text saying what went
 * wrong.
 */
#include "ProgramOnScreen.h"

#include "ProgramCopy.h"
#include "XDisplay.h"
#include "shell/views/TabMain.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace e2e {

ProgramOnScreen::Layout ProgramOnScreen::layoutOf(TabMain& main, const QString& managerTitle)
{
    Layout layout;
    layout.mainTitle = main.windowTitle();
    layout.managerTitle = managerTitle;
    // The points are in the main window's coordinates; if either button is not found, both points
    // keep their default values.
    const auto* open = main.findChild<QToolButton*>(u"OPEN"_s);
    const auto* annex = main.findChild<QToolButton*>(u"annex"_s);
    if (open && annex) {
        layout.openButton = open->mapTo(&main, open->rect().center());
        layout.annexButton = annex->mapTo(&main, annex->rect().center());
    }
    return layout;
}

QString ProgramOnScreen::waitFor(const std::function<bool()>& done, const QString& what) const
{
    // Generous for a loaded machine or a sanitizer build; what comes ends the wait at once.
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    // The look timer starts expired, so the first pass checks for unexpected windows at once and
    // then every 250 ms; done() is polled every 20 ms.
    QDeadlineTimer look(0);
    while (!deadline.hasExpired()) {
        if (done())
            return QString();
        if (m_copy.process.state() != QProcess::Running)
            return what + u": the program ended"_s;
        if (look.hasExpired()) {
            const QStringList titles = testing::showsUnexpected(m_display, m_copy.process.processId(), {m_layout.mainTitle});
            if (!titles.isEmpty())
                return what + u": the program shows "_s + titles.join(u", "_s);
            look.setRemainingTime(250);
        }
        QTest::qWait(20);
    }
    return what + u": not within two minutes"_s;
}

quint64 ProgramOnScreen::window(const QString& title, QString* fault) const
{
    QProcess& process = m_copy.process;
    const testing::XDisplay::Window found = m_display.waitForWindow(
        process.processId(), title, QDeadlineTimer(std::chrono::minutes(2)), [&process] {
            // waitForFinished(0) refreshes the process state without waiting, so the search stops
            // as soon as the program has ended.
            process.waitForFinished(0);
            return process.state() == QProcess::Running;
        });
    if (!found.id)
        *fault = u"no window titled "_s + title + u" came up; the program shows "_s
                 + m_display.windowTitles(process.processId()).join(u", "_s);
    return found.id;
}

QString ProgramOnScreen::start()
{
    QString fault;
    if (!m_copy.launch(m_copy.process, &m_display))
        return u"the program did not start"_s;
    // Success is an empty string, meaning the main window came up within the window wait.
    return window(m_layout.mainTitle, &fault) ? QString() : fault;
}

QString ProgramOnScreen::open(const QString& path)
{
    // Open once the stored manifest is the working manifest again.
    const QString working = m_copy.folder.file(u"tempZip/VLMRNXL/VLMRNXL.xml"_s);
    // The manifest's modification time before opening is the mark: opening counts as done once the
    // file has been written again.
    const QDateTime before = QFileInfo(working).lastModified();
    QString fault;
    const quint64 main = window(m_layout.mainTitle, &fault);
    if (!main || !m_display.click(main, m_layout.openButton))
        return fault.isEmpty() ? u"打开 was not clicked"_s : fault;
    const quint64 dialog = window(u"打开"_s, &fault);
    if (!dialog)
        return fault;
    if (!m_display.pasteText(dialog, path) || !m_display.pressKeys(dialog, {u"Return"_s}))
        return u"the path was not pasted"_s;
    // The kind is confirmed with 是, the default answer.
    const quint64 question = window(u"选择"_s, &fault);
    if (!question || !m_display.pressKeys(question, {u"Return"_s}))
        return fault;
    return waitFor([&] { return QFileInfo(working).lastModified() != before; }, u"opening "_s + path);
}

QString ProgramOnScreen::annexAndStore()
{
    QString fault;
    const quint64 main = window(m_layout.mainTitle, &fault);
    // The toolbar button is clicked at the point layoutOf recorded. A failed click with no fault
    // from the window search gets its own message.
    if (!main || !m_display.click(main, m_layout.annexButton))
        return fault.isEmpty() ? u"附件 was not clicked"_s : fault;
    const quint64 manager = window(m_layout.managerTitle, &fault);
    if (!manager)
        return fault;
    // 保 存 is the first button of the manager and has the keyboard when it opens.
    if (!m_display.pressKeys(manager, {u"space"_s}))
        return u"保 存 was not pressed"_s;
    return QString();
}

}  // namespace e2e
