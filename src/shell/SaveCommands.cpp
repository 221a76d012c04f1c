/*
 * Implements the two save commands and their helpers. save checks the kind and its input, then
 * picks a target: either the bound file after an overwrite question, or a name from the save
 * dialog that chosenTarget normalizes. It writes through SubmissionService and, on success, binds
 * the path to the kind, shows it in status panel 2, clears DocChanged and switches off SAVE,
 * SAVETXT and SAVEXML. AppState::PendingPath carries the target from the choosing steps to the
 * write and is cleared after the write, whether it succeeded or failed.
 */
#include "shell/SaveCommands.h"

#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/PathUtilities.h"
#include "shell/StatusPanels.h"
#include "shell/SubmissionService.h"
#include "shell/ToolbarModel.h"

#include <QFileInfo>

namespace {

// Removes every ".txt" (any case) until none is left, searching again from the start each time.
QString removeTxtMarks(QString text)
{
    // Searching from the start again also catches a ".txt" formed by joining the text around a
    // removed one: "a.t.txtxt" loses the one at 3 to give "a.txt", which then loses the one at 1
    // to give "a".
    for (int at = text.indexOf(QLatin1String(".txt"), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String(".txt"), 0, Qt::CaseInsensitive))
        text.remove(at, 4);
    return text;
}

}  // namespace

SaveCommands::SaveCommands(AppState& state, core::Prompter& prompter, SubmissionService& submission,
                           ToolbarModel& toolbar, StatusPanels& status)
    : m_state(state), m_prompter(prompter), m_submission(submission), m_toolbar(toolbar), m_status(status)
{
}

QString SaveCommands::extensionOf(SaveFormat format)
{
    return format == SaveFormat::Text ? QStringLiteral("txt") : QStringLiteral("xml");
}

// For a Text save, "report" becomes "report.txt" and "a.doc" becomes "a.doc.txt", while "a.TXT" is
// returned as it is, since the extension is compared without case.
QString SaveCommands::withExtension(const QString& path, SaveFormat format)
{
    const QString ext = extensionOf(format);
    if (GetFileExt(path).compare(ext, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + ext;
}

// Only the text dialog can switch the format: Text with "a.XML" gives {"a.XML", Xml}, but Xml with
// "a.txt" gives "a.txt.xml".
SaveCommands::Target SaveCommands::chosenTarget(const QString& chosen, SaveFormat command)
{
    if (command == SaveFormat::Text && GetFileExt(chosen).compare(extensionOf(SaveFormat::Xml), Qt::CaseInsensitive) == 0)
        return {chosen, SaveFormat::Xml};
    return {withExtension(chosen, command), command};
}

QString SaveCommands::textSavedMessage(const QString& path)
{
    // The hint names the path in upper case; the file system is asked with the path's own letters,
    // since a Linux file system tells upper from lower case.
    const QString folder = removeTxtMarks(path);
    // The test folder != path holds only when the path had a ".txt" to strip, so "/data/app.txt"
    // is checked as "/data/app", and the result is upper-cased only for display.
    if (!folder.isEmpty() && folder != path && QFileInfo::exists(folder))
        return QStringLiteral("保存成功!\r\n可将【") + folder.toUpper()
               + QStringLiteral("】目录(不含)下所有目录和文件刻录成光盘做为电子申报资料上报...");
    return QStringLiteral("保存成功!");
}

bool SaveCommands::save(SaveFormat format)
{
    const int kind = m_state.CurrentKind;
    // This range check guards the indexing of DocPath and DocChanged below.
    if (kind < KindNew || kind > KindCount)
        return false;
    if (!m_submission.CheckCurrentInput(kind))
        return false;
    if (format == SaveFormat::Text && !m_submission.CheckTextWritable(kind))
        return false;

    // Panel 1 is remembered so the text shown while the dialog is open can be put back whatever
    // the dialog returns.
    const QString remembered = m_status.text(1);
    const QString bound = m_state.DocPath[kind];
    // The bound file is offered only when it exists and has this command's extension (compared
    // upper-cased), so a bound "x.xml" leads a text save straight to the dialog.
    if (!bound.isEmpty() && GetFileExt(bound).toUpper() == extensionOf(format).toUpper() && FileExists(bound)) {
        // No picks another file in the save dialog; closing the question (Esc, the close box) stops
        // the save instead of opening yet another dialog.
        const core::MsgAnswer overwrite = m_prompter.askYesNoOrCancel(QStringLiteral("是否覆盖当前文件内容?"));
        if (overwrite == core::MsgAnswer::Cancel)
            return false;
        // A No answer leaves PendingPath empty, which sends the command on to the dialog below.
        if (overwrite == core::MsgAnswer::Yes)
            m_state.PendingPath = bound;
    }

    // This can differ from `format` when the text dialog was given an ".xml" name.
    SaveFormat written = format;
    if (m_state.PendingPath.isEmpty()) {
        core::FileDialogRequest request;
        request.filter = format == SaveFormat::Text ? QStringLiteral("报盘文本文件(*.txt)")
                                                    : QStringLiteral("交换标准文件(*.xml)");
        request.overwritePrompt = false;  // the command asks its own question
        m_status.setText(1, QStringLiteral("形成Quellspar文件..."));
        QString chosen = m_prompter.saveFile(request);
        m_status.setText(1, remembered);
        if (chosen.isEmpty())
            return false;
        const Target target = chosenTarget(chosen, format);
        chosen = target.path;
        written = target.format;
        // The question is asked about the final name after the extension was added, so choosing
        // "a" when "a.txt" exists still asks.
        if (QFileInfo::exists(chosen)
            && !m_prompter.askYesNo(QStringLiteral("文件已经存在,是否覆盖?")))
            return false;
        m_state.PendingPath = chosen;
    }

    const bool saved = written == SaveFormat::Text ? m_submission.SaveSubmissionFile(kind, m_state.PendingPath)
                                                   : m_submission.SaveExchangeXml(kind, m_state.PendingPath);
    // PendingPath is cleared so a later command cannot pick up a path that failed; the binding and
    // DocChanged are left as they were.
    if (!saved) {
        m_state.PendingPath.clear();
        return false;
    }

    m_state.DocPath[kind] = m_state.PendingPath;
    m_status.setText(2, m_state.DocPath[kind]);
    m_state.PendingPath.clear();
    m_state.DocChanged[kind] = false;
    m_toolbar.SetToolButtonState(QStringLiteral("SAVE"), false);
    m_toolbar.setMenuEntryEnabled(QStringLiteral("SAVETXT"), false);
    m_toolbar.setMenuEntryEnabled(QStringLiteral("SAVEXML"), false);

    // The message follows the command, not the format written, so an XML file written from the
    // text dialog reaches textSavedMessage with a path lacking ".txt" and gets the plain "保存成功!".
    if (format == SaveFormat::Xml)
        m_prompter.info(QStringLiteral("保存成功..."));
    else
        m_prompter.info(textSavedMessage(m_state.DocPath[kind]));
    return true;
}
