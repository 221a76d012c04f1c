#pragma once
// SaveText / SaveXml: the two save commands of the main window. Each runs the quick check, picks the
// target (the bound file after "是否覆盖当前文件内容?", or a name from the save dialog), lets the
// submission writer write it, binds it to the kind and marks the kind saved. Both report whether the
// save completed; a cancelled dialog, a refused question, a failed check or a failed write change
// nothing and answer false.
#include <QString>

struct AppState;
class SubmissionService;
class ToolbarModel;
class StatusPanels;
namespace core {
class Prompter;
}

enum class SaveFormat { Text, Xml };

class SaveCommands {
public:
    SaveCommands(AppState& state, core::Prompter& prompter, SubmissionService& submission, ToolbarModel& toolbar,
                 StatusPanels& status);

    bool SaveText() { return save(SaveFormat::Text); }
    bool SaveXml() { return save(SaveFormat::Xml); }
    bool save(SaveFormat format);

    // The extension a save of this format writes ("txt" / "xml"); a chosen name that does not end in
    // it (in any case) gets it appended, so the file's name always tells its format.
    static QString extensionOf(SaveFormat format);
    static QString withExtension(const QString& path, SaveFormat format);

    // What a name chosen in the save dialog of `command` becomes: the text dialog writes a name ending
    // in ".xml" (in any case) as the exchange XML file; otherwise the command's format, with its
    // extension added where the name lacks it (OPEN reads only ".txt" and ".xml" files).
    struct Target {
        QString path;
        SaveFormat format;
    };
    static Target chosenTarget(const QString& chosen, SaveFormat command);

    // The success message of a text save bound to `path`: the storage hint when a folder or file of
    // the path without ".txt" exists, "保存成功!" otherwise. A path without ".txt" (an exchange file
    // written from the text dialog) names no storage folder.
    static QString textSavedMessage(const QString& path);

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    SubmissionService& m_submission;
    ToolbarModel& m_toolbar;
    StatusPanels& m_status;
};
