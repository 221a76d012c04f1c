#pragma once
// The program's Prompter: message boxes and file dialogs as widgets. Captions, icons and texts are
// shown exactly as given; the buttons read 是/否, 确定 and 取消. The file dialogs share one remembered
// place (DialogMemory).
#include "core/DialogMemory.h"
#include "core/Prompter.h"

#include <QPointer>
#include <QWidget>

class WidgetPrompter : public core::Prompter {
public:
    explicit WidgetPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    // The window the dialogs are modal to (the main window once it exists).
    void setParent(QWidget* parent) { m_parent = parent; }

    core::MsgAnswer message(const QString& text, const QString& caption, core::MsgIcon icon,
                            core::MsgButtons buttons = core::MsgButtons::Ok,
                            core::EscapeAnswer escape = core::EscapeAnswer::No) override;
    QString openFile(const core::FileDialogRequest& request) override;
    QString saveFile(const core::FileDialogRequest& request) override;
    QString pickFolder(const QString& caption, const QString& startFolder) override;

    const core::DialogMemory& dialogMemory() const { return m_memory; }

private:
    QPointer<QWidget> m_parent;
    core::DialogMemory m_memory;
};
