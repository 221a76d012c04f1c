/*
 * Helpers for tool windows: placing a rectangle centred over another and pushed back onto the
 * screen, closing a window on Esc through an event filter, and showing a window over its parent's
 * window.
 */
#include "shell/views/ToolWindowPlacement.h"

#include <QScreen>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

QRect centredOver(const QRect& over, const QSize& size, const QRect& screen)
{
    QRect r(QPoint(), size);
    r.moveCenter(over.center());
    if (screen.isValid()) {
        // Right and bottom are clamped before left and top, so a window larger than the screen
        // ends at the screen's left and top edges.
        r.moveRight(std::min(r.right(), screen.right()));
        r.moveBottom(std::min(r.bottom(), screen.bottom()));
        r.moveLeft(std::max(r.left(), screen.left()));
        r.moveTop(std::max(r.top(), screen.top()));
    }
    return r;
}

namespace {

// Esc that reaches the window, from itself or from a child that leaves it unused, closes it.
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget* window) : QObject(window), m_window(window) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Other events return false and go on as usual; returning true consumes the Esc.
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape)
            return false;
        m_window->close();
        return true;
    }

private:
    QWidget* m_window;
};

}  // namespace

void closeOnEscape(QWidget* window)
{
    // The filter is parented to the window, so it is deleted with it.
    window->installEventFilter(new EscapeCloses(window));
}

void showOverParent(QWidget* window)
{
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // Only a window that is not yet shown is placed, so an open one keeps its position; with no
    // screen the empty QRect skips clamping.
    if (parent && !window->isVisible()) {
        const QScreen* screen = parent->screen();
        window->setGeometry(centredOver(parent->frameGeometry(), window->size(),
                                        screen ? screen->availableGeometry() : QRect()));
    }
    window->show();
    window->raise();
    window->activateWindow();
}
