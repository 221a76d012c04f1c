#pragma once
// A Prompter for tests: answers come from queues filled by the test; every request is recorded.
#include "core/Prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>
#include <optional>

namespace testing {

struct AskedMessage {
    QString text;
    QString caption;
    core::MsgIcon icon;
    core::MsgButtons buttons;
    core::EscapeAnswer escape;
};

class ScriptedPrompter : public core::Prompter {
public:
    // Answers for messages; an empty queue answers with the first button (Ok or Yes). Escape stands
    // for the user closing the box with Esc or its close box: the question's own escape answer.
    QQueue<std::optional<core::MsgAnswer>> answers;
    static constexpr std::nullopt_t Escape = std::nullopt;
    // Runs while a message is shown, before it is answered (e.g. to switch to another program and back).
    std::function<void(const AskedMessage&)> whileShown;
    QQueue<QString> fileAnswers;          // for openFile/saveFile; empty queue = cancelled
    QQueue<QString> folderAnswers;
    QList<AskedMessage> asked;
    QList<core::FileDialogRequest> fileRequests;

    core::MsgAnswer message(const QString& text, const QString& caption, core::MsgIcon icon,
                            core::MsgButtons buttons, core::EscapeAnswer escape) override
    {
        asked.append({text, caption, icon, buttons, escape});
        if (whileShown) {
            const AskedMessage shown = asked.last();  // the hook may ask more
            whileShown(shown);
        }
        if (!answers.isEmpty()) {
            if (const std::optional<core::MsgAnswer> a = answers.dequeue())
                return *a;
            return core::closedBoxAnswer(buttons, escape);
        }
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
    // Every message asked, in order, each after a line "---" but the first.
    QString allTexts() const
    {
        QStringList texts;
        for (const AskedMessage& m : asked)
            texts << m.text;
        return texts.join(QStringLiteral("\n---\n"));
    }
};

}  // namespace testing
