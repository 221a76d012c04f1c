/*
 * Counts child windows from loaded-flags the main window passes, for the close and cascade rules.
 */
#include "shell/ChildWindows.h"

bool MoreThanTwoChildForms(int loadedChildWindows)
{
    return loadedChildWindows > 2;
}

bool MoreThanTwoChildForms(const QList<bool>& childWindowLoaded)
{
    return MoreThanTwoChildForms(int(childWindowLoaded.count(true)));
}

int OpenFormsBeforeThis(const AppState& state)
{
    int loaded = 0;
    for (int kind = 1; kind <= KindCount; ++kind)
        if (state.FormLoaded[kind])
            ++loaded;
    // The calling form has already set its own flag, so that form is excluded. With no flag set
    // the result is -1.
    return loaded - 1;
}
