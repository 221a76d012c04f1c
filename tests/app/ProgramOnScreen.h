#pragma once
// The real program (a ProgramCopy) on an X display of a test's own, driven as a user drives it: its
// main window awaited, 打开 clicked and a stored manifest's path pasted into the dialog, 附件 clicked and
// 保 存 pressed in the attachment manager. No key reaches the toolbar from an open form, so the
// toolbar's buttons are clicked where the program lays them out (layoutOf, in a test that has applied
// the program's look).
#include <QPoint>
#include <QString>

#include <functional>

class TabMain;

namespace testing {
class ProgramCopy;
class XDisplay;
}  // namespace testing

namespace e2e {

class ProgramOnScreen {
public:
    // What the program calls its windows and where its toolbar's buttons are.
    struct Layout {
        QString mainTitle;
        QString managerTitle;
        QPoint openButton;
        QPoint annexButton;
    };
    // The layout of the main window `main` of the program's own classes, with the manager's title.
    static Layout layoutOf(TabMain& main, const QString& managerTitle);

    ProgramOnScreen(testing::XDisplay& display, testing::ProgramCopy& copy, Layout layout)
        : m_display(display), m_copy(copy), m_layout(std::move(layout))
    {
    }

    // Waits until `done` holds while the program shows nothing but its main window; "" when it did,
    // else what came instead.
    QString waitFor(const std::function<bool()>& done, const QString& what) const;
    // Waits for a window of the program titled `title`; its id, 0 after a message in `fault`.
    quint64 window(const QString& title, QString* fault) const;
    // Starts the program (the copy's process) on the display; "" once its main window is there.
    QString start();
    // 打开, the stored manifest at `path` pasted and the kind confirmed; "" once it is open.
    QString open(const QString& path);
    // 附件, then 保 存 in the manager; "" when the manager came up and the key was pressed.
    QString annexAndStore();

private:
    testing::XDisplay& m_display;
    testing::ProgramCopy& m_copy;
    Layout m_layout;
};

}  // namespace e2e
