/*
 * Pure key rules with no state: the form's key handlers call fieldKeyAction for text boxes and
 * typedCharacterDiscarded for typing-free combos, then act on the result.
 */
#include "forms/KeyRules.h"

namespace forms {

FieldKeyAction fieldKeyAction(int key, bool multiLine, bool swallows)
{
    FieldKeyAction a;
    if (key == Qt::Key_Escape) {
        a.swallow = swallows;
        return a;
    }
    // Up, Down and Enter stay with a multi-line box; only Esc, above, is handled there.
    if (multiLine)
        return a;
    switch (key) {
    case Qt::Key_Up:
        a.move = -1;
        break;
    case Qt::Key_Down:
        a.move = 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        a.move = 1;
        a.swallow = swallows;
        break;
    default:
        break;
    }
    return a;
}

bool typedCharacterDiscarded(int key, const QString& text)
{
    // Keys that type no text, such as arrows and function keys, are never discarded.
    if (text.isEmpty())
        return false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        return true;
    }
}

}  // namespace forms
