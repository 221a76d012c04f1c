/*
 * Looks up control arrays by name. The exact name is tried first; failing that, resolve supplies
 * the spelling of the first form control whose array name matches when case is ignored.
 */
#include "submission/FormArrays.h"

#include "forms/FormModel.h"

namespace {

QString resolve(const FormModel& model, const QString& array)
{
    // An array counts as present under the exact name if element 0 has a slot or the array has any
    // slots. When no control matches even ignoring case, the name is returned unchanged, so later
    // lookups give empty or -1.
    if (model.slot(array, 0) >= 0 || !model.arraySlots(array).isEmpty())
        return array;
    for (const ControlDesign& c : model.design().controls)
        if (c.array.compare(array, Qt::CaseInsensitive) == 0)
            return c.array;
    return array;
}

}  // namespace

QVector<int> ArraySlots(const FormModel& model, const QString& array)
{
    return model.arraySlots(resolve(model, array));
}

int ArraySlot(const FormModel& model, const QString& array, int index)
{
    const int exact = model.slot(array, index);
    return exact >= 0 ? exact : model.slot(resolve(model, array), index);
}

QString ArrayText(const FormModel& model, const QString& array, int index)
{
    const int slot = ArraySlot(model, array, index);
    return slot < 0 ? QString() : model.text(slot);
}
