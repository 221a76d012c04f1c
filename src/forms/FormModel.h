#pragma once
// The live state of every control of one open form. Writers, loaders, checks and printing read and
// write the model only; the view mirrors it. Setting a value from code raises the same change
// notification as a user edit, and only when the value really changes.
#include "forms/FormDesign.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class AreaGrid;

struct ControlState {
    QString text;         // text of a text box / combo / caption of a label
    QStringList items;    // list entries of a combo or list box
    QVector<qint32> itemData;  // code per list entry (ItemData), same length as items when used
    int listIndex = -1;   // selected entry, -1 none
    bool checked = false; // option / check box value
    bool enabled = true;
    bool visible = true;  // the control's own flag (not its page's)
};

class FormModel : public QObject {
    Q_OBJECT
public:
    explicit FormModel(const FormDesign& design, QObject* parent = nullptr);
    ~FormModel() override;

    const FormDesign& design() const { return m_design; }
    int controlCount() const { return int(m_state.size()); }

    // Lookups; -1 when absent.
    int slot(const QString& array, int index = -1) const;
    int slotByLabel(const QString& label) const;  // first control whose field label matches exactly

    const ControlDesign& controlDesign(int slot) const { return m_design.controls[slot]; }
    const ControlState& state(int slot) const { return m_state[slot]; }

    // Value access. Text of a combo is the selected entry's text (or typed text for an editable one).
    QString text(int slot) const { return m_state[slot].text; }
    QString text(const QString& array, int index) const;
    void setText(int slot, const QString& text);
    void setText(const QString& array, int index, const QString& text);

    void setItems(int slot, const QStringList& items, const QVector<qint32>& itemData = {});
    void setListIndex(int slot, int index);  // also sets the text to the entry (or "" for -1)
    int listIndex(int slot) const { return m_state[slot].listIndex; }
    qint32 itemData(int slot, int item) const;

    void setChecked(int slot, bool checked);
    bool checked(int slot) const { return m_state[slot].checked; }
    void setEnabled(int slot, bool enabled);
    bool enabled(int slot) const { return m_state[slot].enabled; }
    void setVisible(int slot, bool visible);
    bool visible(int slot) const { return m_state[slot].visible; }

    // Slots of one control array, ordered by index.
    QVector<int> arraySlots(const QString& array) const;

    // The area grid of the form, or nullptr for forms without one.
    AreaGrid* grid() const { return m_grid; }

signals:
    // A value (text, selection, checked) changed — from the user or from code.
    void valueChanged(int slot);
    // Enabled, visible or list items changed.
    void stateChanged(int slot);

private:
    FormDesign m_design;
    QVector<ControlState> m_state;
    QHash<QString, int> m_byKey;
    AreaGrid* m_grid = nullptr;
};
