#pragma once
// How a test that watches the windows of a program it started reads them, and tells a window that
// is a fault from one on its way. Windows are listed first and read one by one after: a window that
// was closing when it was listed may be gone by the time it is read.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace testing {

// Where the windows a program shows are listed and read: its X display, or a script in a test.
class WindowLister {
public:
    virtual ~WindowLister() = default;
    // The windows the process `pid` shows, as listed at this moment.
    virtual QList<quint64> listWindows(qint64 pid) const = 0;
    // The window's name; nothing when it cannot be read.
    virtual std::optional<QString> windowName(quint64 window) const = 0;
    // Lets a moment pass, long enough for a window that was closing to be gone.
    virtual void letAMomentPass() const = 0;
};

struct ShownWindow {
    quint64 id = 0;
    QString title;
};

// The windows the process shows, with their names. A window whose name cannot be read has gone.
QList<ShownWindow> shownWindows(const WindowLister& lister, qint64 pid);

// The titles of the windows the process shows when one of them is not titled as one of `expected` and
// is still there a moment later, named; empty when it shows no such window. A window that was closing
// when it was listed (a dialog just answered) is gone by then, or cannot be read, or has no name.
QStringList showsUnexpected(const WindowLister& lister, qint64 pid, const QStringList& expected);

}  // namespace testing
