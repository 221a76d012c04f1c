#pragma once
// The program's own windows beside the main window (the error list, the help): they open centred over
// the main window, kept on its screen, and Esc closes them.
#include <QRect>

class QWidget;

// The place of a window of `size` centred over `over`, moved inside `screen` where it would leave it.
QRect centredOver(const QRect& over, const QSize& size, const QRect& screen);

// Esc closes the window.
void closeOnEscape(QWidget* window);

// Shows the window in front; a window not yet showing is first centred over its parent's window.
void showOverParent(QWidget* window);
