/*
 * Empties a form as its rules say: the text boxes of the cleared arrays, then the presets written
 * into them, then the cleared combos, and finally the area grid when the rules ask for it.
 */
#include "forms/FormClearing.h"

#include "area/AreaGrid.h"
#include "forms/FormModel.h"
#include "forms/FormRules.h"

void ClearFormByRules(FormModel& model, const FormRules& rules)
{
    for (const QString& array : rules.clearedTextArrays)
        for (int slot : model.arraySlots(array))
            if (model.controlDesign(slot).kind == ControlKind::TextBox)
                model.setText(slot, QString());
    // Presets come after the text boxes so that the clearing does not wipe them; a preset box the
    // model lacks is skipped.
    for (const PresetRule& preset : rules.presets) {
        const int slot = preset.box.isSet() ? model.slot(preset.box.array, preset.box.index) : -1;
        if (slot < 0)
            continue;
        for (int i = 0; i < preset.assignments.size(); ++i)
            model.setText(slot, i == 0 ? preset.assignments[i]
                                       : model.text(slot) + QLatin1String("\r\n") + preset.assignments[i]);
    }
    for (const QString& array : rules.clearedComboArrays) {
        for (int slot : model.arraySlots(array)) {
            const ControlDesign& d = model.controlDesign(slot);
            if (d.kind != ControlKind::ComboBox)
                continue;
            // An editable combo has its typed text emptied; a list-only combo loses its selection
            // (index -1) instead.
            if (d.has(FlagEditable))
                model.setText(slot, QString());
            else
                model.setListIndex(slot, -1);
        }
    }
    if (rules.resetsGrid)
        if (AreaGrid* grid = model.grid())
            grid->reset();
}
