#pragma once
// Counts the Enter and Esc presses that reach a widget (those its children did not take).
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

class KeySpy : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                ++presses;
        }
        return false;
    }
};
