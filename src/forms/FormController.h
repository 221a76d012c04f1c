#pragma once
// The shared behaviour of an application form, independent of widgets: its life cycle (Load,
// Activate, the save question, closing), the clearing with its presets, the change tracking and the
// per-form rules of FormRules (totals, month count, mirrors, fill-date and unit-nature rules), the
// mineral picker and the region button. The form window forwards the user's actions to it.
#include "forms/FormModel.h"
#include "forms/FormRules.h"
#include "forms/FormServices.h"
#include "forms/MineralTree.h"

#include <QObject>

struct AppState;
namespace core {
class Prompter;
}

class FormController : public QObject {
    Q_OBJECT
public:
    // Cancelled: the question was closed without an answer (Esc, the close box).
    enum class SaveAnswer { NotAsked, No, Saved, SaveFailed, Cancelled };

    FormController(FormModel& model, AppState& state, core::Prompter& prompter, FormServices services,
                   const FormRules& rules, QObject* parent = nullptr);

    FormModel& model() { return m_model; }
    const FormRules& rules() const { return m_rules; }
    const FormServices& services() const { return m_services; }
    int kind() const { return m_model.design().kind; }

    // Load: claims the toolbar, fills the dictionary combos and the mineral tree, empties the form.
    void Load();
    // Activate: takes the toolbar and loads the stored submission pending for this form's kind
    // (AppState::PendingKind), after the save question.
    void Activate();
    // Closing: the save question; false when the close must stop (a Yes whose save did not
    // complete, or the question closed without an answer). Nothing changes then. Otherwise the form's shared state is released and its
    // working manifest deleted.
    bool Unload();
    // Clear_Tab(askSave): false when a Yes to the save question was followed by a save that did not
    // complete, or the question was closed without an answer; the form is then left as it was.
    bool Clear_Tab(bool askSave);

    // The save question, asked only while the form's kind has unsaved changes. Its No throws the
    // edits away, so closing the box (Esc, the close box) answers Cancelled, never No.
    SaveAnswer askSaveQuestion();
    // True for the answers after which the asking action must stop: the save did not complete, or
    // the question was closed without an answer.
    static bool stopsAction(SaveAnswer answer)
    {
        return answer == SaveAnswer::SaveFailed || answer == SaveAnswer::Cancelled;
    }
    // DocChanged of the form's kind = true, SAVE on, SAVETXT and SAVEXML enabled.
    void MarkKindChanged();

    // Recomputes the area outline from the grid and shows its extremes (after every grid change;
    // the save commands call it before saving). False when the grid yields no outline.
    bool refreshExtremes();
    // The sketch page's extreme boxes, each written only when its text differs.
    void showExtremes(const QString& minLon, const QString& maxLon, const QString& minLat, const QString& maxLat);

    // Mineral picker.
    const QVector<forms::MineralTreeNode>& mineralTree() const { return m_tree; }
    void mineralDropDown();                       // shows the tree instead of the combo's list
    void mineralListClicked(int row);             // an entry of the search list was chosen
    void mineralListLostFocus();
    void mineralNodeClicked(int node);            // a tree node was clicked
    void mineralNodeDoubleClicked(int node);      // double click with `node` selected
    void mineralTreeLostFocus();

    // The region button: anchor in twips where the picker opens. Writes the picked code.
    void regionButtonClicked(int anchorTop, int anchorRight);

signals:
    // The view moves the focus to a control (the search list after a search, the tree on drop-down).
    void focusRequested(int slot);

private:
    void onValueChanged(int slot);
    void onGridChanged();
    int slotOf(const ControlRef& r) const { return r.isSet() ? m_model.slot(r.array, r.index) : -1; }
    bool matches(const ControlRef& r, const ControlDesign& c) const { return r.array == c.array && r.index == c.index; }
    void applyFillDateRule();
    void applyChangeContentRule(int comboSlot);
    void setSaveLook(bool changed);
    void fillDictCombos();

    FormModel& m_model;
    AppState& m_state;
    core::Prompter& m_prompter;
    FormServices m_services;
    FormRules m_rules;
    QVector<forms::MineralTreeNode> m_tree;
    bool m_inOptionGroup = false;
    bool m_activating = false;
};
