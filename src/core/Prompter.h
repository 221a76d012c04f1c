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

// What a Yes/No question answers when the user closes it without choosing (Esc or the close box).
// A question whose No throws the user's work away (the save question before a close, a clearing or a
// load) asks with Cancel: closing the box then stops the action and leaves everything as it was.
// Elsewhere closing the box counts as No. Other button sets answer as their own escape button does:
// Ok for Ok, Cancel for OkCancel and YesNoCancel.
enum class EscapeAnswer { No, Cancel };

// The answer of a box closed without choosing.
inline MsgAnswer closedBoxAnswer(MsgButtons buttons, EscapeAnswer escape)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
        return escape == EscapeAnswer::Cancel ? MsgAnswer::Cancel : MsgAnswer::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
        break;
    }
    return MsgAnswer::Cancel;
}

struct FileDialogRequest {
    QString caption;
    // Qt filter text, e.g. "报盘文本文件(*.txt)": labels shown as written, patterns matched in any
    // letter case (core/FileFilter.h).
    QString filter;
    QString startFolder;
    QString fileName;      // initial name (save) or empty
    bool overwritePrompt = false;  // let the dialog itself ask before overwriting
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgAnswer message(const QString& text, const QString& caption, MsgIcon icon,
                              MsgButtons buttons = MsgButtons::Ok, EscapeAnswer escape = EscapeAnswer::No) = 0;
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
    // A Yes/No question that closing the box answers with Cancel: Yes, No or Cancel.
    MsgAnswer askYesNoOrCancel(const QString& text, const QString& caption = QStringLiteral("提示"),
                               MsgIcon icon = MsgIcon::Question)
    {
        return message(text, caption, icon, MsgButtons::YesNo, EscapeAnswer::Cancel);
    }
};

}  // namespace core
