#pragma once
// A Prompter for tests: answers come from queues filled by the test; every request is recorded.
#include "core/Prompter.h"

#include <QList>
#include <QQueue>

namespace testing {

struct AskedMessage {
    QString text;
    QString caption;
    core::MsgIcon icon;
    core::MsgButtons buttons;
};

class ScriptedPrompter : public core::Prompter {
public:
    QQueue<core::MsgAnswer> answers;      // for messages; Ok/Yes-less default: first button
    QQueue<QString> fileAnswers;          // for openFile/saveFile; empty queue = cancelled
    QQueue<QString> folderAnswers;
    QList<AskedMessage> asked;
    QList<core::FileDialogRequest> fileRequests;

    core::MsgAnswer message(const QString& text, const QString& caption, core::MsgIcon icon,
                            core::MsgButtons buttons) override
    {
        asked.append({text, caption, icon, buttons});
        if (!answers.isEmpty())
            return answers.dequeue();
        switch (buttons) {
        case core::MsgButtons::Ok:
        case core::MsgButtons::OkCancel:
            return core::MsgAnswer::Ok;
        default:
            return core::MsgAnswer::Yes;
        }
    }
    QString openFile(const core::FileDialogRequest& r) override
    {
        fileRequests.append(r);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString saveFile(const core::FileDialogRequest& r) override
    {
        fileRequests.append(r);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString pickFolder(const QString&, const QString&) override
    {
        return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
    }
    QString lastText() const { return asked.isEmpty() ? QString() : asked.last().text; }
};

}  // namespace testing
