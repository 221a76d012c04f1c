#pragma once
// The quick input check before a save, the full check and the attachment store: the area grid's
// end marker and regions, then the date and number fields of the form, stopping at the first fault
// with one message box.
#include <QString>

struct AppState;
class FormModel;
namespace core {
class Prompter;
}

// The check of the form of state.CurrentKind (`model` is that form). False after one message; false
// without a message when CurrentKind is not 1..7.
bool CheckCurrentInput(const AppState& state, const FormModel& model, core::Prompter& prompter);

// The check of the form of one kind.
bool CheckFormInput(int kind, const FormModel& model, core::Prompter& prompter);

bool CheckNewTabInput(const FormModel& model, core::Prompter& prompter);
bool CheckChangTabInput(const FormModel& model, core::Prompter& prompter);
bool CheckChangTab1Input(const FormModel& model, core::Prompter& prompter);
bool CheckChangTab2Input(const FormModel& model, core::Prompter& prompter);
bool CheckDrawAreaInput(const FormModel& model, core::Prompter& prompter);
bool CheckCessTabInput(const FormModel& model, core::Prompter& prompter);
bool CheckDelTabInput(const FormModel& model, core::Prompter& prompter);
