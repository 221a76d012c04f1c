/*
 * Keeps one ControlState per design control in design order, so a slot indexes both the design and
 * the state. The constructor seeds each state from the design's flags and captions and builds an
 * array#index lookup. The setters write only real changes. They emit valueChanged for text,
 * selection or checked, and stateChanged for enabled, visible or items.
 */
#include "forms/FormModel.h"

#include "area/AreaGrid.h"

namespace {
// A plain control's index -1 gives "#-1", so it never collides with an indexed control of the same
// array, e.g. "Kn1TxT#3".
QString keyOf(const QString& array, int index) { return array + QLatin1Char('#') + QString::number(index); }
}

FormModel::FormModel(const FormDesign& design, QObject* parent) : QObject(parent), m_design(design)
{
    m_state.resize(m_design.controls.size());
    for (int i = 0; i < m_design.controls.size(); ++i) {
        const ControlDesign& c = m_design.controls[i];
        ControlState& s = m_state[i];
        s.enabled = !c.has(FlagDisabled);
        s.visible = !c.has(FlagHiddenOnScreen);
        s.checked = c.has(FlagChecked);
        // Combos and list boxes start with empty text, which comes only from a selection or typed
        // text.
        if (c.kind == ControlKind::TextBox || c.kind == ControlKind::Label || c.kind == ControlKind::Frame
            || c.kind == ControlKind::Option || c.kind == ControlKind::CheckBox || c.kind == ControlKind::Button)
            s.text = c.caption;
        m_byKey.insert(keyOf(c.array, c.index), i);
        // Only the first grid control creates an AreaGrid, which the model owns as its QObject
        // child.
        if (c.kind == ControlKind::Grid && !m_grid)
            m_grid = new AreaGrid(this);
    }
}

FormModel::~FormModel() = default;

int FormModel::slot(const QString& array, int index) const { return m_byKey.value(keyOf(array, index), -1); }

int FormModel::slotByLabel(const QString& label) const
{
    for (int i = 0; i < m_design.controls.size(); ++i)
        if (m_design.controls[i].label == label)
            return i;
    return -1;
}

QString FormModel::text(const QString& array, int index) const
{
    const int s = slot(array, index);
    return s < 0 ? QString() : m_state[s].text;
}

void FormModel::setText(int slot, const QString& text)
{
    ControlState& s = m_state[slot];
    // An equal text raises nothing, which is what ends chains of rules writing the same values
    // back.
    if (s.text == text)
        return;
    s.text = text;
    emit valueChanged(slot);
}

void FormModel::setText(const QString& array, int index, const QString& text)
{
    const int s = slot(array, index);
    if (s >= 0)
        setText(s, text);
}

void FormModel::setItems(int slot, const QStringList& items, const QVector<qint32>& itemData)
{
    ControlState& s = m_state[slot];
    s.items = items;
    s.itemData = itemData;
    emit stateChanged(slot);
    // stateChanged goes out first. A selection beyond the new items then falls to -1, which
    // empties the text and raises valueChanged.
    if (s.listIndex >= items.size())
        setListIndex(slot, -1);
}

void FormModel::setListIndex(int slot, int index)
{
    ControlState& s = m_state[slot];
    // Any index out of range, below -1 included, becomes -1. Example: with 3 items, index 5 gives
    // -1 and empty text.
    if (index < -1 || index >= s.items.size())
        index = -1;
    const QString text = index >= 0 ? s.items[index] : QString();
    // Index and text are both compared, so reselecting the same row after the text was typed over
    // still restores the entry's text and emits.
    if (s.listIndex == index && s.text == text)
        return;
    s.listIndex = index;
    s.text = text;
    emit valueChanged(slot);
}

qint32 FormModel::itemData(int slot, int item) const
{
    const ControlState& s = m_state[slot];
    // An item without a code reads as 0.
    return (item >= 0 && item < s.itemData.size()) ? s.itemData[item] : 0;
}

void FormModel::setChecked(int slot, bool checked)
{
    ControlState& s = m_state[slot];
    if (s.checked == checked)
        return;
    s.checked = checked;
    emit valueChanged(slot);
}

void FormModel::setEnabled(int slot, bool enabled)
{
    ControlState& s = m_state[slot];
    if (s.enabled == enabled)
        return;
    s.enabled = enabled;
    emit stateChanged(slot);
}

void FormModel::setVisible(int slot, bool visible)
{
    ControlState& s = m_state[slot];
    if (s.visible == visible)
        return;
    s.visible = visible;
    emit stateChanged(slot);
}

QVector<int> FormModel::arraySlots(const QString& array) const
{
    QVector<int> out;
    for (int i = 0; i < m_design.controls.size(); ++i)
        if (m_design.controls[i].array == array)
            out.append(i);
    // Sorted by index regardless of design order, so a plain control (-1) comes first.
    std::sort(out.begin(), out.end(),
              [this](int a, int b) { return m_design.controls[a].index < m_design.controls[b].index; });
    return out;
}
