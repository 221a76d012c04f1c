/*
 * Gives the form's field boxes and picker widgets their key handling. The forms rules turn each
 * key into a swallow-or-move decision. The combo can hand its drop-down to a signal or drop typed
 * input, and the list and tree announce losing focus.
 */
#include "forms/views/FieldWidgets.h"

#include "forms/KeyRules.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

void FieldLineEdit::keyPressEvent(QKeyEvent* e)
{
    const forms::FieldKeyAction a = forms::fieldKeyAction(e->key(), false, swallowsKeys);
    if (!a.swallow)
        BoxLineEdit::keyPressEvent(e);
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
    BoxTextEdit::keyPressEvent(e);
}

void PickerCombo::showPopup()
{
    if (replacesPopup)
        emit dropDown();
    else
        QComboBox::showPopup();
}

void PickerCombo::setDiscardsTyping(bool discard)
{
    m_discardsTyping = discard;
    // The filter goes on the combo and, when it is editable, on its line edit too, since typed
    // characters reach that line edit directly; passing false leaves the filters installed but
    // inert.
    installEventFilter(this);
    if (lineEdit())
        lineEdit()->installEventFilter(this);
}

bool PickerCombo::eventFilter(QObject* watched, QEvent* e)
{
    if (m_discardsTyping) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (forms::typedCharacterDiscarded(k->key(), k->text()))
                return true;
        } else if (e->type() == QEvent::InputMethod) {
            // A committed input method string is composed text, so a non-empty one is dropped like
            // a typed character; updates that commit nothing pass through.
            if (!static_cast<QInputMethodEvent*>(e)->commitString().isEmpty())
                return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

void PickerCombo::paintEvent(QPaintEvent* e)
{
    QComboBox::paintEvent(e);
    paintInputEdge(*this);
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
