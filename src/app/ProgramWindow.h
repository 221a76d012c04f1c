#pragma once
// The main window as the program assembles it: TabMain with the real form factory, the submission
// service, the area sketch and every hook a form window gets. main() shows one; the end-to-end tests
// build the same thing offscreen with a scripted prompter.
#include "shell/AppState.h"

#include <memory>

class TabMain;
class SubmissionServiceImpl;
class PrintServiceImpl;
namespace attachments {
class AttachmentServiceImpl;
}
namespace core {
class Prompter;
}

class ProgramWindow {
public:
    ProgramWindow(AppState& state, core::Prompter& prompter);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    TabMain& window();
    SubmissionServiceImpl& submission();
    PrintServiceImpl& print();
    // The attachments subsystem; tests put their own hands in place of its windows.
    attachments::AttachmentServiceImpl& attachments();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
