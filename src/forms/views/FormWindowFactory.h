#pragma once
// Creates the application form windows for the main window.
#include "forms/FormServices.h"
#include "shell/views/ApplicationForm.h"

#include <functional>

struct AppState;
namespace core {
class Prompter;
}

class FormWindowFactory : public ApplicationFormFactory {
public:
    // `services` gives the hooks for the form of a kind (the main window's toolbar, status bar,
    // save command, loader, region picker, manifest, help).
    FormWindowFactory(AppState& state, core::Prompter& prompter, std::function<FormServices(int kind)> services);

    // The form of a kind from the form catalog; nullptr for a kind that has no form.
    ApplicationForm* create(int kind, QMdiArea* area) override;

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    std::function<FormServices(int)> m_services;
};
