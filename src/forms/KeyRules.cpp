#include "forms/KeyRules.h"

namespace forms {

FieldKeyAction fieldKeyAction(int key, bool multiLine)
{
    FieldKeyAction a;
    if (key == Qt::Key_Escape) {
        a.swallow = true;
        return a;
    }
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
        a.swallow = true;
        break;
    default:
        break;
    }
    return a;
}

}  // namespace forms
