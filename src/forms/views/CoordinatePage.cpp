/*
 * Puts an area grid editor in place of a form window's grid and wires it up. Kind changes go to
 * the controller, and imports repaint the sketch. The services supply its edit menu, and two named
 * buttons read coordinates and calculate blocks.
 */
#include "forms/views/CoordinatePage.h"

#include "area/views/AreaGridView.h"
#include "forms/BlockCountBoxes.h"
#include "forms/views/FormWindow.h"

void AttachCoordinatePage(FormWindow& window, AppState& state, core::Prompter& prompter)
{
    FormModel* model = window.model();
    // A form without a grid gets neither the editor nor the two button handlers.
    if (!model->grid())
        return;
    FormController& controller = window.controller();
    auto* editor = new AreaGridView(model->grid(), state, prompter);
    editor->markKindChanged = [&controller] { controller.MarkKindChanged(); };
    editor->areaImported = [&window] { window.repaintSketch(); };
    editor->popupEditMenu = controller.services().popupEditMenu;
    window.setAreaGridWidget(editor, [editor] { editor->runPendingEditCommand(); });

    window.setButtonHandler(QStringLiteral("ReadC"), [editor] { editor->readCoordinates(); });
    const FormRules* rules = &controller.rules();
    window.setButtonHandler(QStringLiteral("CalcM"), [editor, model, rules] {
        editor->calculateBlocks(
            [model, rules](const std::optional<BlockCounts>& counts) { WriteBlockCountBoxes(*model, *rules, counts); });
    });
}
