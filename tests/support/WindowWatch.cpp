/*
 * Reads a process's windows through a WindowLister, then looks a second time after a pause, so
 * that a window that was closing is not taken for a fault.
 */
#include "WindowWatch.h"

namespace testing {

QList<ShownWindow> shownWindows(const WindowLister& lister, qint64 pid)
{
    QList<ShownWindow> shown;
    for (const quint64 window : lister.listWindows(pid))
        if (const std::optional<QString> name = lister.windowName(window))
            shown.append({window, *name});
    return shown;
}

QStringList showsUnexpected(const WindowLister& lister, qint64 pid, const QStringList& expected)
{
    QList<quint64> unexpected;
    for (const ShownWindow& window : shownWindows(lister, pid))
        if (!expected.contains(window.title))
            unexpected << window.id;
    if (unexpected.isEmpty())
        return {};
    lister.letAMomentPass();
    QStringList titles;
    bool stays = false;
    for (const ShownWindow& window : shownWindows(lister, pid)) {
        titles << window.title;
        // Only a window already unexpected at the first look counts, and only while it still has a
        // title outside `expected`.
        stays = stays
                || (unexpected.contains(window.id) && !window.title.isEmpty() && !expected.contains(window.title));
    }
    return stays ? titles : QStringList();
}

}  // namespace testing
