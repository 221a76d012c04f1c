#pragma once
// The main window's command dispatch: Toolbar_ButtonClick (a toolbar button), the button-menu click
// (SAVETXT, SAVEXML, TAB, AREA) and the edit menu (grid commands). Every click first empties
// PendingPath; a click on an off button is ignored, PRO excepted.
#include <QDate>
#include <QString>

#include <functional>

struct AppState;
class SubmissionService;
class PrintService;
class AttachmentService;
class CommandHost;
class ToolbarModel;
class StatusPanels;
class SaveCommands;
class SubmissionOpener;
namespace core {
class Prompter;
}

struct ShellServices {
    SubmissionService* submission = nullptr;
    PrintService* print = nullptr;
    AttachmentService* attachments = nullptr;
};

class ToolbarCommands {
public:
    ToolbarCommands(AppState& state, core::Prompter& prompter, ShellServices services, ToolbarModel& toolbar,
                    StatusPanels& status, CommandHost& host);
    ~ToolbarCommands();

    void Toolbar_ButtonClick(const QString& key);
    void ButtonMenuClick(const QString& key);
    // Edit menu item 0..6 (3 is the separator).
    void EditMenuClick(int index);

    // The SAVE command run for a form's save question: the form of `kind` becomes current and SAVE is
    // switched on first. True only when the save completed.
    bool runSaveCommand(int kind);

    SaveCommands& saveCommands() { return *m_save; }
    SubmissionOpener& opener() { return *m_opener; }

    // Today, for the attachment context; tests replace it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

private:
    void kindButton(int kind);
    void open();
    void test();
    void annex();
    void pro();
    void win();
    void printMenu(int mode);

    AppState& m_state;
    core::Prompter& m_prompter;
    ShellServices m_services;
    ToolbarModel& m_toolbar;
    StatusPanels& m_status;
    CommandHost& m_host;
    SaveCommands* m_save;
    SubmissionOpener* m_opener;
};

// The grid command of an edit menu item (1 append, 2 insert, 3 delete, 4 cut, 5 copy, 6 paste; 0 none).
int gridEditCommandOfMenuItem(int index);

// The message of a kind button (or an opened file) whose application form this version lacks.
QString unavailableFormMessage(int kind);
