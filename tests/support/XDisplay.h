#pragma once
// An X display of a test's own (Xvfb) on which the real program shows its windows, and xdotool to
// find them and press keys in them as a user would. No window manager runs there.
#include "WindowWatch.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// In a test function: the test is skipped where Xvfb or xdotool cannot be found, and fails under CI
// (CI=true), where scripts/setup.sh has installed them.
#define VELMORA_REQUIRE_X_DISPLAY()                                                                  \
    do {                                                                                             \
        if (const QStringList missing_ = ::testing::XDisplay::missingTools(); !missing_.isEmpty()) { \
            const QString why_ = QStringLiteral("needs ") + missing_.join(QStringLiteral(", "))       \
                                 + QStringLiteral(" (scripts/setup.sh installs them)");               \
            if (qgetenv("CI") == "true")                                                             \
                QFAIL(qPrintable(why_));                                                             \
            QSKIP(qPrintable(why_));                                                                 \
        }                                                                                            \
    } while (false)

namespace testing {

class XDisplay : public WindowLister {
public:
    // The tools this needs that cannot be found (Xvfb, xdotool), by name.
    static QStringList missingTools();

    XDisplay() = default;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay() override;

    // Starts the server on a free display number; false when it does not come up.
    bool start();
    // The display's name, such as ":3", for the DISPLAY variable.
    QString name() const { return m_name; }
    // `env` for a Qt program shown on this display.
    QProcessEnvironment programEnvironment(QProcessEnvironment env) const;

    struct Window {
        quint64 id = 0;
        QString title;
        QSize size;
    };
    // Waits until the process `pid` shows a window titled `title`; its id is 0 when none came before
    // `deadline` or the process ended (`running` says whether it still runs).
    Window waitForWindow(qint64 pid, const QString& title, const QDeadlineTimer& deadline,
                         const std::function<bool()>& running) const;
    // Gives the window the keyboard and presses `keys` there, one after another (xdotool key names
    // such as "Return", "Tab", "Escape").
    bool pressKeys(quint64 window, const QStringList& keys) const;
    // Gives the window the keyboard and pastes `text` there with Ctrl+V over what it held (Ctrl+A),
    // as a path is pasted into a file dialog. Keys typed one by one would need the key map changed for
    // each Chinese character, which a busy program may read too late. The text is offered on the
    // clipboard by this test program run again with offerOnClipboard(); true once the paste took it.
    bool pasteText(quint64 window, const QString& text) const;
    // A test whose main() starts with this runs as the owner of the clipboard when pasteText() starts
    // it so: it offers the text until it has been taken, and ends; its exit code then. Nothing when the
    // program was started otherwise.
    static std::optional<int> offerOnClipboard(int argc, char** argv);
    // Clicks the left mouse button at `at`, a point of the window.
    bool click(quint64 window, const QPoint& at) const;
    // The titles of the windows the process `pid` shows, for a message that says what came up instead.
    QStringList windowTitles(qint64 pid) const;

    QList<quint64> listWindows(qint64 pid) const override;
    std::optional<QString> windowName(quint64 window) const override;
    void letAMomentPass() const override;

private:
    // Gives the window the keyboard and waits until the server says it has it.
    bool focus(quint64 window) const;
    // Runs xdotool on this display; its output, or a null array when it failed.
    QByteArray xdotool(const QStringList& args) const;

    QProcess m_server;
    QString m_name;
};

}  // namespace testing
