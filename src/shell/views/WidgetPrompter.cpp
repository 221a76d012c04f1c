#include "shell/views/WidgetPrompter.h"

#include "core/FileFilter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The dialogs get case-blind filters (core::caseBlindFilter) and show each entry's label alone.
constexpr QFileDialog::Options kLabelsOnly = QFileDialog::HideNameFilterDetails;

QMessageBox::Icon boxIcon(core::MsgIcon icon)
{
    switch (icon) {
    case core::MsgIcon::Critical:
        return QMessageBox::Critical;
    case core::MsgIcon::Question:
        return QMessageBox::Question;
    case core::MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case core::MsgIcon::Information:
        return QMessageBox::Information;
    case core::MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

core::MsgAnswer WidgetPrompter::message(const QString& text, const QString& caption, core::MsgIcon icon,
                                        core::MsgButtons buttons, core::EscapeAnswer escape)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, m_parent);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (buttons) {
    case core::MsgButtons::Ok:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case core::MsgButtons::OkCancel:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    case core::MsgButtons::YesNo:
        yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        if (escape == core::EscapeAnswer::Cancel) {
            // Esc and the close box press an unseen button of their own, so they are not a No.
            cancel = box.addButton(QString(), QMessageBox::RejectRole);
            cancel->hide();
            box.setEscapeButton(cancel);
        } else {
            box.setEscapeButton(no);
        }
        break;
    case core::MsgButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    }
    box.setDefaultButton(ok ? ok : yes);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return core::MsgAnswer::Yes;
    if (clicked && clicked == no)
        return core::MsgAnswer::No;
    if (clicked && clicked == ok)
        return core::MsgAnswer::Ok;
    // Closed otherwise (Esc, the close box): the escape answer the question was asked with.
    return core::closedBoxAnswer(buttons, escape);
}

QString WidgetPrompter::openFile(const core::FileDialogRequest& request)
{
    const QString start = m_memory.startPath(request, core::DialogMemory::Dialog::Open);
    const QString chosen = QFileDialog::getOpenFileName(m_parent, request.caption, start,
                                                        core::caseBlindFilter(request.filter), nullptr, kLabelsOnly);
    m_memory.remember(chosen);
    return chosen;
}

QString WidgetPrompter::saveFile(const core::FileDialogRequest& request)
{
    QFileDialog::Options options = kLabelsOnly;
    if (!request.overwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    const QString start = m_memory.startPath(request, core::DialogMemory::Dialog::Save);
    const QString chosen = QFileDialog::getSaveFileName(m_parent, request.caption, start,
                                                        core::caseBlindFilter(request.filter), nullptr, options);
    m_memory.remember(chosen);
    return chosen;
}

QString WidgetPrompter::pickFolder(const QString& caption, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, startFolder);
}
