#pragma once
// The program as main() assembles it, offscreen, for end-to-end tests: a temporary program folder
// with the dictionary, the exchange templates and the help pages, the start-up, and the main window
// with the real forms and services, answered by a scripted prompter.
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "app/ProgramWindow.h"
#include "shell/AppState.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class FormModel;
class FormWindow;
class AreaGridView;
class TabMain;

namespace e2e {

class Program {
public:
    Program();
    ~Program();

    // False when the folder could not be seeded or the start-up failed.
    bool started() const { return m_started; }
    QString folder() const { return m_folder.path(); }
    QString file(const QString& name) const { return m_folder.file(name); }

    TabMain& main();
    ProgramWindow& program() { return *m_program; }
    // The open new-grant form, or nullptr.
    FormWindow* newForm();
    // The open form of a kind, or nullptr.
    FormWindow* form(int kind);
    FormModel& model();
    AreaGridView* gridView();

    // Deletes the windows closed so far, as the event loop would.
    static void settle();

    AppState state;
    testing::ScriptedPrompter prompter;

private:
    testing::TempProgramFolder m_folder;
    std::unique_ptr<ProgramWindow> m_program;
    bool m_started = false;
};

// Every value a user sees on a form: text boxes and combos by "array(index)", options and check
// boxes by their checked state, and the grid's data rows as "grid(row)".
QMap<QString, QString> snapshot(const FormModel& model);
// The entries that differ between two snapshots, one line each, for a readable failure.
QStringList differences(const QMap<QString, QString>& before, const QMap<QString, QString>& after);

// Fills the fields of a complete application of the new-grant form or a form of the change family
// through the form's model, the mineral through the form's picker.
void fillCompleteApplication(FormWindow& form);

// NEW, then a complete application with its area and block counts: it passes the full check. False
// when the program did not start or no form came up.
bool openCompleteApplication(Program& p);

// Types the cells of the area into the grid editor as a user does: a key on the grid opens the
// editor, Enter commits and moves on.
void typeArea(AreaGridView& view, const QVector<std::array<QString, 2>>& points);

// Clicks a push button of the form by its control array name (e.g. "CalcM").
bool clickFormButton(FormWindow& form, const QString& array);

}  // namespace e2e
