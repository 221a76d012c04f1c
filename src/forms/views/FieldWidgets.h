#pragma once
// The editing widgets of the form pages with the field keys of the application forms, and the
// mineral picker's combo, list and tree, which report their drop-down and focus losses.
#include "forms/views/InputBoxes.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

// Single-line field box: Up moves to the previous field, Down and Enter to the next; Enter and Esc
// are swallowed unless `swallowsKeys` is false.
class FieldLineEdit : public BoxLineEdit {
    Q_OBJECT
public:
    explicit FieldLineEdit(QWidget* parent = nullptr) : BoxLineEdit(parent) {}
    bool swallowsKeys = true;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Multi-line field box: Esc is swallowed; the other keys keep their editing meaning.
class FieldTextEdit : public BoxTextEdit {
    Q_OBJECT
public:
    explicit FieldTextEdit(QWidget* parent = nullptr) : BoxTextEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A combo that may show something else in place of its own list, and may take no typing (typed
// characters are discarded, in its own text box too; the arrow keys and the mouse still choose).
// It has the input boxes' edge.
class PickerCombo : public QComboBox {
    Q_OBJECT
public:
    explicit PickerCombo(QWidget* parent = nullptr) : QComboBox(parent) {}
    bool replacesPopup = false;
    void setDiscardsTyping(bool discard);

signals:
    void dropDown();

public:
    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_discardsTyping = false;
};

class PickerList : public QListWidget {
    Q_OBJECT
public:
    explicit PickerList(QWidget* parent = nullptr) : QListWidget(parent) {}
signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

class PickerTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit PickerTree(QWidget* parent = nullptr) : QTreeWidget(parent) {}
signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* e) override;
};
