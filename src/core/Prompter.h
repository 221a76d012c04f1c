#pragma once
// Every message box, question and file dialog of the program goes through a Prompter. The program
// uses the widget implementation (shell/views/WidgetPrompter); tests use a scripted one that
// answers from a queue and records what was asked.
#include <QString>
#include <QStringList>

namespace core {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    QString caption;
    QString filter;        // Qt filter text, e.g. "报盘文件 (*.txt)"
    QString startFolder;
    QString fileName;      // initial name (save) or empty
    bool overwritePrompt = false;  // let the dialog itself ask before overwriting
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgAnswer message(const QString& text, const QString& caption, MsgIcon icon,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // An empty result means the dialog was cancelled.
    virtual QString openFile(const FileDialogRequest& request) = 0;
    virtual QString saveFile(const FileDialogRequest& request) = 0;
    virtual QString pickFolder(const QString& caption, const QString& startFolder) = 0;

    // Shorthands for the common forms.
    void info(const QString& text, const QString& caption = QStringLiteral("提示"))
    {
        message(text, caption, MsgIcon::Information);
    }
    void error(const QString& text, const QString& caption = QStringLiteral("错误"))
    {
        message(text, caption, MsgIcon::Critical);
    }
    bool askYesNo(const QString& text, const QString& caption = QStringLiteral("提示"),
                  MsgIcon icon = MsgIcon::Question)
    {
        return message(text, caption, icon, MsgButtons::YesNo) == MsgAnswer::Yes;
    }
};

}  // namespace core
