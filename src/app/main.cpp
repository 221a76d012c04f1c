// Velmora: start-up. Prepares the shared state and shows the main window.
#include "app/ProgramFolder.h"
#include "app/ProgramFolderOwner.h"
#include "app/ProgramStart.h"
#include "app/SingleCopy.h"
#include "folderreplacement/FolderReplacement.h"
#include "shell/views/TabMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Run as root from another user's program folder, the program is that user from here on: it has
    // reached the display, and has touched nothing in the folder yet.
    const OwnerSwitch owner = RunAsProgramFolderOwner();
    // One copy per program folder: a second start says so and ends, touching nothing there. Its
    // questions come before anything else, in the program's look; before them, a program folder whose
    // path is no text is told and ends the start.
    QString folder;
    std::unique_ptr<SingleCopy> copy;
    {
        WidgetPrompter prompter;
        PrepareProgramLook(app);
        if (owner.outcome == OwnerSwitch::Outcome::Failed) {
            prompter.message(ownerSwitchFailedMessage(owner), QStringLiteral("错误"), core::MsgIcon::Critical,
                             core::MsgButtons::Ok);
            return 1;
        }
        folder = FindProgramFolder(prompter);
        if (folder.isEmpty())
            return 1;
        copy = ClaimInProgramLook(app, folder, prompter);
    }
    if (!copy)
        return 0;
    const std::unique_ptr<RunningProgram> program = StartProgram(app, folder);
    if (!program)
        return 1;
    QWidget& window = program->program->window();
    QObject::connect(copy.get(), &SingleCopy::frontRequested, &window, [&window] { BringToFront(window); });
    const int code = app.exec();
    // An old storage folder still being removed is removed whole before the program ends; a start
    // meanwhile waits for that end rather than being told that the program runs.
    copy->announceEnding();
    core::waitForFolderRemovals();
    return code;
}
