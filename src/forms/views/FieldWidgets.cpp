#include "forms/views/FieldWidgets.h"

#include "forms/KeyRules.h"

#include <QKeyEvent>

void FieldLineEdit::keyPressEvent(QKeyEvent* e)
{
    const forms::FieldKeyAction a = forms::fieldKeyAction(e->key(), false);
    if (!a.swallow)
        QLineEdit::keyPressEvent(e);
    else
        e->accept();
    if (a.move != 0)
        focusNextPrevChild(a.move > 0);
}

void FieldTextEdit::keyPressEvent(QKeyEvent* e)
{
    const forms::FieldKeyAction a = forms::fieldKeyAction(e->key(), true);
    if (a.swallow) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void PickerCombo::showPopup()
{
    if (replacesPopup)
        emit dropDown();
    else
        QComboBox::showPopup();
}

void PickerList::focusOutEvent(QFocusEvent* e)
{
    QListWidget::focusOutEvent(e);
    emit focusLost();
}

void PickerTree::focusOutEvent(QFocusEvent* e)
{
    QTreeWidget::focusOutEvent(e);
    emit focusLost();
}
