#pragma once
// Finding a push button of a window by its text, as a user finds it.
#include <QPushButton>
#include <QWidget>

namespace testing {

inline QPushButton* button(QWidget& window, const QString& text)
{
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace testing
