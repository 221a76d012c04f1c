#pragma once
// Counts of the main window's child windows (the seven application forms and the hidden focus
// form), worked out from flags the main window passes, so the rules need no window.
#include "shell/AppState.h"

#include <QList>

// True when more than two child windows are loaded. While an application form is being unloaded, the
// form itself and the focus form count, so the answer is true exactly when another form stays open.
bool MoreThanTwoChildForms(int loadedChildWindows);
// The same over the loaded-flags of the child windows (one flag per child window).
bool MoreThanTwoChildForms(const QList<bool>& childWindowLoaded);

// The number of kinds whose FormLoaded flag is set, minus one: called by a form after setting its
// own flag, it is the number of other open application forms (the form's cascade step).
int OpenFormsBeforeThis(const AppState& state);
