/*
 * Fills the block-count boxes named by the rules with the basic, quarter and small counts, in that
 * order, or empties them when there are no counts.
 */
#include "forms/BlockCountBoxes.h"

#include "forms/FormModel.h"

void WriteBlockCountBoxes(FormModel& model, const FormRules& rules, const std::optional<BlockCounts>& counts)
{
    const QVector<ControlRef>& boxes = rules.blockCountBoxes;
    const int values[] = {counts ? counts->Basic : 0, counts ? counts->Quarter : 0, counts ? counts->Small : 0};
    // Only the first three boxes are written, and unset ones are skipped.
    for (int i = 0; i < boxes.size() && i < 3; ++i)
        if (boxes[i].isSet())
            model.setText(boxes[i].array, boxes[i].index, counts ? QString::number(values[i]) : QString());
}
