/*
 * Drives one open form without widgets. The constructor subscribes to the model's value changes
 * and the grid's changes. onValueChanged then runs each change through the FormRules: option
 * exclusivity, change marking, mirrors, change content, fill date, months, sums, unit nature and
 * the mineral search. Load, Activate, Clear_Tab and Unload keep the shared AppState and the
 * toolbar in step, and ask the save question before loading over unsaved edits or closing. Rule
 * results are written back with the model's setters, which raise valueChanged again, so one rule's
 * output can trigger further rules until a write changes nothing.
 */
#include "forms/FormController.h"

#include "area/AreaGrid.h"
#include "core/DateText.h"
#include "core/Prompter.h"
#include "core/Trim.h"
#include "forms/DerivedValues.h"
#include "forms/FormClearing.h"
#include "shell/AppState.h"
#include "shell/Dictionary.h"

#include <QScopedValueRollback>

namespace {
// Names of the toolbar buttons and commands handed to the FormServices callbacks.
const QString kSave = QStringLiteral("SAVE");
const QString kSaveTxt = QStringLiteral("SAVETXT");
const QString kSaveXml = QStringLiteral("SAVEXML");
const QString kTab = QStringLiteral("TAB");
const QString kWin = QStringLiteral("WIN");
const QString kPro = QStringLiteral("PRO");
const QString kAnnex = QStringLiteral("annex");
const QString kTest = QStringLiteral("TEST");
}  // namespace

FormController::FormController(FormModel& model, AppState& state, core::Prompter& prompter, FormServices services,
                               const FormRules& rules, QObject* parent)
    : QObject(parent), m_model(model), m_state(state), m_prompter(prompter), m_services(std::move(services)),
      m_rules(rules)
{
    // Every value change, whether typed by the user or written by a rule below, comes back through
    // onValueChanged.
    connect(&m_model, &FormModel::valueChanged, this, &FormController::onValueChanged);
    // A form whose design has no grid control gets no grid connection, so onGridChanged never runs
    // for it.
    if (AreaGrid* grid = m_model.grid())
        connect(grid, &AreaGrid::changed, this, &FormController::onGridChanged);
}

// ---- change tracking and the per-form rules -------------------------------------------------------

void FormController::setSaveLook(bool changed)
{
    // The save button and both save-as commands always follow one flag together.
    m_services.doSetToolButtonState(kSave, changed);
    m_services.doSetCommandEnabled(kSaveTxt, changed);
    m_services.doSetCommandEnabled(kSaveXml, changed);
}

void FormController::MarkKindChanged()
{
    // The handlers run while the form is active, so the current kind is the form's own.
    m_state.DocChanged[kind()] = true;
    setSaveLook(true);
}

void FormController::onGridChanged()
{
    MarkKindChanged();
    // Marking comes first, then the outline is recomputed, so the extreme boxes track every grid
    // edit.
    refreshExtremes();
}

bool FormController::refreshExtremes()
{
    // Both the outline service and at least four extreme boxes are required; otherwise nothing is
    // computed and false is returned.
    if (!m_services.gridOutline || m_rules.extremeBoxes.size() < 4)
        return false;
    QStringList extremes;
    // The service fills the list, which is taken in showExtremes' order: minimum longitude,
    // maximum longitude, minimum latitude, maximum latitude.
    if (!m_services.gridOutline(m_model, extremes) || extremes.size() < 4)
        return false;
    showExtremes(extremes[0], extremes[1], extremes[2], extremes[3]);
    return true;
}

void FormController::onValueChanged(int slot)
{
    const ControlDesign& c = m_model.controlDesign(slot);

    // Only a newly checked option acts. Unchecking the siblings raises their changes, but an
    // unchecked option skips this branch, so the clearing does not recurse.
    if (c.kind == ControlKind::Option && m_model.checked(slot)) {
        // One choice per option array: selecting one clears the others.
        for (int other : m_model.arraySlots(c.array))
            if (other != slot && m_model.controlDesign(other).kind == ControlKind::Option)
                m_model.setChecked(other, false);
        // An option array marks the form only when it is listed in optionArrays, but it can still
        // be marked by changeArrays below.
        if (m_rules.optionArrays.contains(c.array))
            MarkKindChanged();
    }

    // changeArrays count every change. enabledChangeArrays count only changes of an enabled
    // control, so a disabled control's change leaves DocChanged as it is.
    if (m_rules.changeArrays.contains(c.array))
        MarkKindChanged();
    else if (m_rules.enabledChangeArrays.contains(c.array) && m_model.enabled(slot))
        MarkKindChanged();

    // A mirror copies the changed control's text to its target, and the target's own change
    // re-enters this handler, so mirrors can chain.
    for (const MirrorRule& r : m_rules.mirrors)
        if (matches(r.source, c))
            if (const int t = slotOf(r.target); t >= 0)
                m_model.setText(t, m_model.text(slot));

    if (m_rules.changeContent && matches(m_rules.changeContent->combo, c))
        applyChangeContentRule(slot);

    // The fill-date rule reruns when its date changes, or, if a condition combo is set, when that
    // combo changes.
    if (m_rules.fillDate
        && (matches(m_rules.fillDate->date, c)
            || (m_rules.fillDate->conditionCombo.isSet() && matches(m_rules.fillDate->conditionCombo, c))))
        applyFillDateRule();

    // A month rule recomputes when either end changes. The target gets prefix +
    // MonthsBetween(from, to) + suffix.
    for (const MonthsRule& r : m_rules.months)
        if (matches(r.from, c) || matches(r.to, c))
            if (const int t = slotOf(r.target); t >= 0)
                m_model.setText(t, r.prefix + forms::MonthsBetween(m_model.text(slotOf(r.from)), m_model.text(slotOf(r.to)))
                                       + r.suffix);

    // A sum rule fires when the changed control is any of its sources. It then reads every
    // source's text in rule order and writes their sumText to the target.
    for (const SumRule& r : m_rules.sums) {
        bool hit = false;
        for (const ControlRef& s : r.sources)
            hit = hit || matches(s, c);
        if (!hit)
            continue;
        QStringList texts;
        for (const ControlRef& s : r.sources)
            texts.append(m_model.text(slotOf(s)));
        if (const int t = slotOf(r.target); t >= 0)
            m_model.setText(t, forms::sumText(texts));
    }

    // The nature combo's entry 0 clears and disables the dependent control. Any other value,
    // including no selection (-1 is not 0), enables it.
    if (m_rules.unitNature && matches(m_rules.unitNature->nature, c)) {
        const int dep = slotOf(m_rules.unitNature->dependent);
        if (dep >= 0) {
            if (m_model.listIndex(slot) == 0) {
                m_model.setListIndex(dep, -1);
                m_model.setEnabled(dep, false);
            } else {
                m_model.setEnabled(dep, true);
            }
        }
    }

    if (m_rules.mineralPicker) {
        const MineralPickerRule& p = *m_rules.mineralPicker;
        const int list = slotOf(p.list);
        // Typing into the combo hides the search list when mineralSearchApplies rejects the text;
        // otherwise the list is refilled with the matches from MineralCodes.
        if (matches(p.combo, c) && list >= 0) {
            const QString typed = m_model.text(slot);
            if (!forms::mineralSearchApplies(typed)) {
                m_model.setVisible(list, false);
            } else {
                const QStringList found = forms::searchMinerals(typed, m_state.MineralCodes);
                // Emptying the items and the selection first leaves the index at -1. The later
                // setListIndex(0) therefore always raises a change, even when row 0 was selected
                // before.
                m_model.setItems(list, {});
                m_model.setListIndex(list, -1);
                m_model.setItems(list, found);
                if (!found.isEmpty()) {
                    m_model.setListIndex(list, 0);  // its click puts the first match into the combo
                    m_model.setVisible(list, true);
                    // With no matches the list keeps its previous visibility and no focus is
                    // requested.
                    emit focusRequested(list);
                }
            }
        } else if (matches(p.list, c) && m_model.listIndex(slot) >= 0) {
            mineralListClicked(m_model.listIndex(slot));
        }
    }
}

// The frame is enabled on every run and disabled again only when the date qualifies. A date that
// stops qualifying therefore leaves the option checked but the frame enabled.
void FormController::applyFillDateRule()
{
    const FillDateRule& r = *m_rules.fillDate;
    const int frame = slotOf(r.frame);
    if (frame >= 0)
        m_model.setEnabled(frame, true);
    // With a condition combo set, the rule stops unless that combo shows conditionIndex, leaving
    // the frame enabled.
    if (r.conditionCombo.isSet()) {
        const int combo = slotOf(r.conditionCombo);
        if (combo < 0 || m_model.listIndex(combo) != r.conditionIndex)
            return;
    }
    const QDate date = core::parseDateText(m_model.text(slotOf(r.date)));
    // Only a valid date strictly after r.after checks the option and disables the frame; an equal
    // date does neither.
    if (!date.isValid() || date <= r.after)
        return;
    if (const int option = slotOf(r.option); option >= 0)
        m_model.setChecked(option, true);
    if (frame >= 0)
        m_model.setEnabled(frame, false);
}

// Each checked kind option whose word is missing from the content is put in front, joined by 、,
// and the combo's change-type name is then appended. Example: content "X", checked word "A", name
// "B" gives "A、X" and then "A、X、B".
void FormController::applyChangeContentRule(int comboSlot)
{
    const ChangeContentRule& r = *m_rules.changeContent;
    const int content = slotOf(r.content);
    if (content < 0)
        return;
    for (const KindWord& k : r.kindWords) {
        const int option = slotOf(k.option);
        if (option < 0 || !m_model.checked(option) || m_model.text(content).contains(k.word))
            continue;
        const QString kept = core::trimBlanks(m_model.text(content));
        m_model.setText(content, kept.isEmpty() ? k.word : k.word + QStringLiteral("、") + kept);
    }
    // An empty name adds nothing. contains() is a substring test, so a name that appears inside a
    // longer entry also counts as present.
    const QString name = forms::changeTypeName(m_model.text(comboSlot));
    if (name.isEmpty() || m_model.text(content).contains(name))
        return;
    const QString kept = core::trimBlanks(m_model.text(content));
    m_model.setText(content, kept.isEmpty() ? name : kept + QStringLiteral("、") + name);
}

void FormController::showExtremes(const QString& minLon, const QString& maxLon, const QString& minLat,
                                  const QString& maxLat)
{
    // Boxes beyond four are ignored; with fewer rule boxes only those present are written.
    const QString texts[4] = {minLon, maxLon, minLat, maxLat};
    for (int i = 0; i < 4 && i < m_rules.extremeBoxes.size(); ++i)
        if (const int s = slotOf(m_rules.extremeBoxes[i]); s >= 0)
            m_model.setText(s, texts[i]);  // the model raises a change only for a different text
}

// ---- life cycle ---------------------------------------------------------------------------------

FormController::SaveAnswer FormController::askSaveQuestion()
{
    // With no unsaved changes for this kind nothing is asked, and NotAsked lets every caller go
    // on.
    if (!m_state.DocChanged[kind()])
        return SaveAnswer::NotAsked;
    // The question and a Yes act on this form, whichever form set the toolbar last.
    m_state.CurrentKind = kind();
    setSaveLook(true);
    const core::MsgAnswer answer = m_prompter.askYesNoOrCancel(
        QStringLiteral("[") + m_model.design().caption + QStringLiteral("]已经发生改变,保存吗?"));
    if (answer == core::MsgAnswer::Cancel)
        return SaveAnswer::Cancelled;
    if (answer != core::MsgAnswer::Yes)
        return SaveAnswer::No;
    // Yes runs the kind's save command, and its result picks Saved or SaveFailed. Only SaveFailed
    // and Cancelled stop callers.
    return m_services.doRunSaveCommand(kind()) ? SaveAnswer::Saved : SaveAnswer::SaveFailed;
}

bool FormController::Clear_Tab(bool askSave)
{
    // Without askSave the form is cleared unconditionally, as Load does.
    if (askSave && stopsAction(askSaveQuestion()))
        return false;

    ClearFormByRules(m_model, m_rules);

    // Reset after the clearing, because the clearing's change handling has just marked the kind
    // changed.
    m_state.DocChanged[kind()] = false;
    setSaveLook(false);
    return true;
}

void FormController::fillDictCombos()
{
    // Each combo or list box with a dictionary category gets that general code list, with codes as
    // item data. The selection is dropped first, so the text is emptied.
    for (int s = 0; s < m_model.controlCount(); ++s) {
        const ControlDesign& c = m_model.controlDesign(s);
        if (c.dictCategory == 0 || (c.kind != ControlKind::ComboBox && c.kind != ControlKind::ListBox))
            continue;
        const CodeList list = FillCodeList(m_state.GeneralCodes, qint16(c.dictCategory));
        m_model.setListIndex(s, -1);
        m_model.setItems(s, list.items, list.codes);
    }
    // Fixed lists are filled after the dictionary lists, so a control named in both ends with the
    // fixed items.
    for (const FixedListRule& r : m_rules.fixedLists)
        if (const int s = slotOf(r.combo); s >= 0) {
            m_model.setListIndex(s, -1);
            m_model.setItems(s, r.items);
        }
}

// The toolbar and the lists are set up and the grid reset before Clear_Tab(false). The clearing
// therefore runs on filled combos and leaves DocChanged false.
void FormController::Load()
{
    m_state.CurrentKind = kind();
    m_state.FormLoaded[kind()] = true;
    setSaveLook(false);
    m_services.doSetCommandEnabled(kTab, true);
    m_services.doSetToolButtonState(kWin, true);
    m_services.doSetToolButtonState(kPro, m_rules.proOn);
    fillDictCombos();
    // Built once per load; the node numbers passed to the mineral handlers index into this vector.
    m_tree = forms::FillMineralTree(m_state.MineralClasses, m_state.MineralCodes);
    if (AreaGrid* grid = m_model.grid())
        grid->reset();
    Clear_Tab(false);
}

void FormController::Activate()
{
    // The area activates its window again when the user comes back from another program, also while
    // a question of this activation is open: that activation loads nothing and asks nothing.
    if (m_activating)
        return;
    // The flag is restored when Activate leaves by any path, so only nested activations are
    // skipped.
    const QScopedValueRollback<bool> activating(m_activating, true);
    const int k = kind();
    m_state.CurrentKind = k;
    if (m_state.PendingKind == k && !m_state.PendingPath.isEmpty()) {
        // The file is taken before anything is asked, so it is loaded at most once.
        const QString path = m_state.PendingPath;
        m_state.PendingPath.clear();
        m_state.PendingKind = KindNone;
        // A Yes whose save does not complete, or a question closed without an answer, keeps the
        // unsaved form: nothing is loaded over it.
        if (!stopsAction(askSaveQuestion())) {
            m_services.doSetStatusText(1, m_rules.loadingStatus);
            // Kept so that a refused file restores whatever flag the partial load's change
            // handling set.
            const bool changedBefore = m_state.DocChanged[k];
            if (m_services.doLoadSubmission(m_model, k, path)) {
                // On success the path becomes the form's document, and the loaded values count as
                // saved even though loading raised change handling.
                m_state.DocPath[k] = path;
                m_state.DocChanged[k] = false;
            } else {
                // A refused file leaves the form as it was, its unsaved changes included: marking it
                // saved would let the next close discard them without the save question.
                m_prompter.error(QStringLiteral("文件格式不正确,提取数据不完整..."), QStringLiteral("错误"));
                m_state.DocChanged[k] = changedBefore;
            }
        }
    }
    // Follows the kind's flag after any load, so it is on when a refused file kept unsaved
    // changes.
    setSaveLook(m_state.DocChanged[k]);
    m_services.doSetCommandEnabled(kTab, true);
    m_services.doSetToolButtonState(kWin, true);
    m_services.doSetToolButtonState(kPro, m_rules.proOn);
    m_services.doSetStatusText(1, m_rules.editingStatus);
    m_services.doSetStatusText(2, m_state.DocPath[k]);
    m_services.doSetKindButtonPressed(m_rules.kindButton, true);
    m_services.doSetToolButtonState(kAnnex, m_rules.hasAnnex);
    m_services.doSetToolButtonState(kTest, true);
}

bool FormController::Unload()
{
    const int k = kind();
    m_state.CurrentKind = k;
    // A stopped close returns before anything is released.
    if (stopsAction(askSaveQuestion()))
        return false;
    m_services.doSetKindButtonPressed(m_rules.kindButton, false);
    m_state.DocPath[k].clear();
    m_state.FormLoaded[k] = false;
    m_services.doSetStatusText(1, QStringLiteral("待命..."));
    m_services.doSetStatusText(2, QString());
    // Same effect as setSaveLook(false), written out with the rest of the toolbar shutdown.
    m_services.doSetToolButtonState(kSave, false);
    m_services.doSetCommandEnabled(kSaveTxt, false);
    m_services.doSetCommandEnabled(kSaveXml, false);
    m_services.doSetCommandEnabled(kTab, false);
    m_services.doSetToolButtonState(kWin, false);
    m_services.doSetToolButtonState(kPro, false);
    // Only forms with an annex switch that button off here; Activate sets it to hasAnnex on every
    // activation.
    if (m_rules.hasAnnex)
        m_services.doSetToolButtonState(kAnnex, false);
    m_services.doSetToolButtonState(kTest, false);
    m_state.AnnexFolder.clear();
    // Only now is the close certain: the working manifest goes, and always this kind's own.
    if (m_rules.deletesManifestOnClose)
        m_services.doDeleteKindManifest(k);
    // The current kind is cleared only when no other form remains open.
    if (!m_services.doAnotherFormOpen())
        m_state.CurrentKind = KindNone;
    return true;
}

// ---- mineral picker and region button -------------------------------------------------------------

void FormController::mineralDropDown()
{
    // The tree takes the search list's place: the list is hidden and the tree is shown and
    // focused.
    if (!m_rules.mineralPicker)
        return;
    const int list = slotOf(m_rules.mineralPicker->list);
    const int tree = slotOf(m_rules.mineralPicker->tree);
    if (list >= 0)
        m_model.setVisible(list, false);
    if (tree >= 0) {
        m_model.setVisible(tree, true);
        emit focusRequested(tree);
    }
}

void FormController::mineralListClicked(int row)
{
    if (!m_rules.mineralPicker)
        return;
    const int list = slotOf(m_rules.mineralPicker->list);
    const int combo = slotOf(m_rules.mineralPicker->combo);
    // The row must lie within the list's current items; anything else is ignored.
    if (list < 0 || combo < 0 || row < 0 || row >= m_model.state(list).items.size())
        return;
    // A first call only selects the row, and that change calls back with the row already selected.
    // The second call writes the trimmed entry into the combo and hides the list.
    if (m_model.listIndex(list) != row) {
        m_model.setListIndex(list, row);  // its change comes back here with the new row
        return;
    }
    m_model.setText(combo, core::trimBlanks(m_model.state(list).items[row]));
    m_model.setVisible(list, false);
}

void FormController::mineralListLostFocus()
{
    if (m_rules.mineralPicker)
        if (const int list = slotOf(m_rules.mineralPicker->list); list >= 0)
            m_model.setVisible(list, false);
}

void FormController::mineralNodeClicked(int node)
{
    if (!m_rules.mineralPicker || node < 0 || node >= m_tree.size())
        return;
    if (m_tree[node].parent < 0)
        return;  // a class only opens or closes
    // A single click on a mineral only previews it in the combo, and the tree stays open.
    if (const int combo = slotOf(m_rules.mineralPicker->combo); combo >= 0)
        m_model.setText(combo, m_tree[node].text);
}

void FormController::mineralNodeDoubleClicked(int node)
{
    if (!m_rules.mineralPicker || node < 0 || node >= m_tree.size())
        return;
    const int combo = slotOf(m_rules.mineralPicker->combo);
    // The double click confirms only the node whose text a click has already put in the combo; any
    // other text leaves the tree open.
    if (combo < 0 || m_model.text(combo) != m_tree[node].text)
        return;
    if (const int tree = slotOf(m_rules.mineralPicker->tree); tree >= 0)
        m_model.setVisible(tree, false);
    // The text equals the combo's, so no change is raised, which is why MarkKindChanged records
    // the pick explicitly.
    m_model.setText(combo, m_tree[node].text);
    MarkKindChanged();
}

void FormController::mineralTreeLostFocus()
{
    if (m_rules.mineralPicker)
        if (const int tree = slotOf(m_rules.mineralPicker->tree); tree >= 0)
            m_model.setVisible(tree, false);
}

void FormController::regionButtonClicked(int anchorTop, int anchorRight)
{
    if (!m_rules.regionButton)
        return;
    // The result fields are reset before the picker opens, so an earlier pick is never taken
    // again.
    m_state.PickerResult = 0;
    m_state.PickerAnchorTop = anchorTop;
    m_state.PickerAnchorRight = anchorRight;
    m_state.PickedRegionCode.clear();
    const QString returned = m_services.doPickRegion();
    // A PickerResult of 1 takes the code stored in AppState, even if empty. Otherwise the returned
    // text is used, and an empty return writes nothing.
    const QString code = m_state.PickerResult == 1 ? m_state.PickedRegionCode : returned;
    if (m_state.PickerResult != 1 && returned.isEmpty())
        return;
    if (const int field = slotOf(m_rules.regionButton->field); field >= 0)
        m_model.setText(field, code);
}
