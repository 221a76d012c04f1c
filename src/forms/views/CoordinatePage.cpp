#include "forms/views/CoordinatePage.h"

#include "area/views/AreaGridView.h"
#include "forms/views/FormWindow.h"

void AttachCoordinatePage(FormWindow& window, AppState& state, core::Prompter& prompter)
{
    FormModel* model = window.model();
    if (!model->grid())
        return;
    FormController& controller = window.controller();
    auto* editor = new AreaGridView(model->grid(), state, prompter);
    editor->markKindChanged = [&controller] { controller.MarkKindChanged(); };
    editor->areaImported = [&window] { window.repaintSketch(); };
    editor->popupEditMenu = controller.services().popupEditMenu;
    window.setAreaGridWidget(editor, [editor] { editor->runPendingEditCommand(); });

    window.setButtonHandler(QStringLiteral("ReadC"), [editor] { editor->readCoordinates(); });
    const QVector<ControlRef> boxes = controller.rules().blockCountBoxes;
    window.setButtonHandler(QStringLiteral("CalcM"), [editor, model, boxes] {
        editor->calculateBlocks([model, boxes](const BlockCounts& counts) {
            const int values[] = {counts.Basic, counts.Quarter, counts.Small};
            for (int i = 0; i < boxes.size() && i < 3; ++i)
                model->setText(boxes[i].array, boxes[i].index, QString::number(values[i]));
        });
    });
}
