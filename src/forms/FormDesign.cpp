/*
 * Finds a control by a linear search on array name and index, returning -1 when absent.
 */
#include "forms/FormDesign.h"

int FormDesign::find(const QString& array, int index) const
{
    for (int i = 0; i < controls.size(); ++i)
        if (controls[i].index == index && controls[i].array == array)
            return i;
    return -1;
}
