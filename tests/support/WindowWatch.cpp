#include "WindowWatch.h"

namespace testing {

QList<ShownWindow> shownWindows(const WindowLister& lister, qint64 pid)
{
    QList<ShownWindow> shown;
    for (const quint64 window : lister.listWindows(pid))
        shown.append({window, lister.windowName(window).value_or(QString())});
    return shown;
}

QStringList showsUnexpected(const WindowLister& lister, qint64 pid, const QStringList& expected)
{
    QStringList titles;
    bool unexpected = false;
    for (const ShownWindow& window : shownWindows(lister, pid)) {
        titles << window.title;
        unexpected = unexpected || !expected.contains(window.title);
    }
    return unexpected ? titles : QStringList();
}

}  // namespace testing
