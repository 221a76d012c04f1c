#pragma once
// The clearing of an application form as its rules describe it: the form's Clear_Tab without the
// save question and the toolbar. The form itself and the loader of stored submissions both use it.
class FormModel;
struct FormRules;

// Empties the rules' text arrays (in their order, each in index order, disabled boxes included),
// writes the presets, clears the combo arrays (an editable combo gets the empty text, a list loses
// its selection) and resets the grid. Every change raises the control's own change handling.
void ClearFormByRules(FormModel& model, const FormRules& rules);
