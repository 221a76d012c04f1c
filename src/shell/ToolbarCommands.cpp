/*
 * Routes toolbar buttons, drop-down menu entries and edit-menu items to their commands. It creates
 * and owns one SaveCommands and one SubmissionOpener, which share its state, prompter, services
 * and status panels. Each toolbar or drop-down click first clears PendingPath and PendingKind, so
 * a path left by an earlier command is never loaded by a form's activation. Most commands act on
 * AppState::CurrentKind and return early when that is not a kind.
 */
#include "shell/ToolbarCommands.h"

#include "core/Prompter.h"
#include "shell/AnnexCommand.h"
#include "shell/AppState.h"
#include "shell/AttachmentService.h"
#include "shell/CommandHost.h"
#include "shell/PrintService.h"
#include "shell/SaveCommands.h"
#include "shell/StatusPanels.h"
#include "shell/SubmissionOpener.h"
#include "shell/SubmissionService.h"
#include "shell/ToolbarModel.h"

namespace {
const QString idle = QStringLiteral("待命...");

bool isKind(int kind)
{
    return kind >= KindNew && kind <= KindCount;
}
}  // namespace

int gridEditCommandOfMenuItem(int index)
{
    // Index 3 maps to 0, which does nothing, so indices 4 to 6 give commands 4 to 6; any index
    // outside 0 to 6 also gives 0.
    static const int commands[] = {1, 2, 3, 0, 4, 5, 6};
    if (index < 0 || index > 6)
        return 0;
    return commands[index];
}

// services.submission and services.attachments are dereferenced here, so both must be set before
// construction.
ToolbarCommands::ToolbarCommands(AppState& state, core::Prompter& prompter, ShellServices services,
                                 ToolbarModel& toolbar, StatusPanels& status, CommandHost& host)
    : m_state(state), m_prompter(prompter), m_services(services), m_toolbar(toolbar), m_status(status), m_host(host),
      m_save(new SaveCommands(state, prompter, *services.submission, toolbar, status)),
      m_opener(new SubmissionOpener(state, prompter, *services.submission, *services.attachments, host))
{
}

ToolbarCommands::~ToolbarCommands()
{
    delete m_save;
    delete m_opener;
}

void ToolbarCommands::Toolbar_ButtonClick(const QString& key)
{
    m_state.PendingPath.clear();
    m_state.PendingKind = KindNone;
    // PRO passes even when isOff reports it, because pro() uses that button's state as the on/off
    // mark of the labels, and skipping it would leave the labels impossible to show again.
    if (m_toolbar.isOff(key) && key != QLatin1String("PRO"))
        return;

    // A nonzero kindOfButtonKey is tested first, so kind buttons are handled before the named
    // keys.
    if (const int kind = kindOfButtonKey(key))
        kindButton(kind);
    else if (key == QLatin1String("OPEN"))
        open();
    else if (key == QLatin1String("SAVE"))
        m_save->SaveText();
    else if (key == QLatin1String("TEST"))
        test();
    else if (key == QLatin1String("annex"))
        annex();
    else if (key == QLatin1String("PSET"))
        m_services.print->printerSetup();
    else if (key == QLatin1String("PRO"))
        pro();
    else if (key == QLatin1String("WIN"))
        win();
    else if (key == QLatin1String("EXIT"))
        m_host.closeMainWindow();
    else if (key == QLatin1String("HELP"))
        m_host.showHelpIndex();
}

void ToolbarCommands::ButtonMenuClick(const QString& key)
{
    m_state.PendingPath.clear();
    m_state.PendingKind = KindNone;
    if (key == QLatin1String("SAVETXT"))
        m_save->SaveText();
    else if (key == QLatin1String("SAVEXML"))
        m_save->SaveXml();
    else if (key == QLatin1String("TAB"))
        printMenu(1);
    else if (key == QLatin1String("AREA"))
        printMenu(2);
}

void ToolbarCommands::EditMenuClick(int index)
{
    const int command = gridEditCommandOfMenuItem(index);
    if (command == 0)
        return;
    m_state.GridEditCommand = command;
    const int kind = m_state.CurrentKind;
    // The command is stored for every valid index, but only kinds up to KindGeoSurvey have an area
    // grid to focus.
    if (kind >= KindNew && kind <= KindGeoSurvey)
        m_host.focusKindAreaGrid(kind);
}

// Makes `kind` current and enables the three save entries before saving; a successful SaveText
// switches them off again, while a failed or cancelled one leaves them on.
bool ToolbarCommands::runSaveCommand(int kind)
{
    if (!isKind(kind))
        return false;
    m_state.CurrentKind = kind;
    m_state.PendingPath.clear();
    m_toolbar.SetToolButtonState(QStringLiteral("SAVE"), true);
    m_toolbar.setMenuEntryEnabled(QStringLiteral("SAVETXT"), true);
    m_toolbar.setMenuEntryEnabled(QStringLiteral("SAVEXML"), true);
    return m_save->SaveText();
}

void ToolbarCommands::kindButton(int kind)
{
    // A loaded form is only focused, so its contents are not loaded again.
    if (m_state.FormLoaded[kind])
        m_host.focusKindForm(kind);
    else
        m_host.openKindForm(kind);
}

void ToolbarCommands::open()
{
    core::FileDialogRequest request;
    // Besides the two files of the original dialog, the stored manifest of a storage folder.
    request.filter = QStringLiteral("报盘文本文件(*.txt);;交换标准文件(*.xml);;存储的申报资料(VLMRN.xck)");
    // No start given: the dialog starts with the file last chosen in any file dialog (DialogMemory).
    const QString chosen = m_prompter.openFile(request);
    // A cancelled dialog empties panel 1.
    if (chosen.isEmpty()) {
        m_status.setText(1, QString());
        return;
    }
    m_opener->OpenSubmissionFile(chosen);
}

void ToolbarCommands::test()
{
    const int kind = m_state.CurrentKind;
    if (!isKind(kind))
        return;
    // The full report runs only after the quick check passes, since that check has already shown
    // its own message.
    if (!m_services.submission->CheckCurrentInput(kind))
        return;
    m_state.LastErrorReport = m_services.submission->WriteErrorReport(kind);
    if (!m_state.LastErrorReport.isEmpty())
        m_host.showErrorList(m_state.LastErrorReport, m_services.submission->errorListPath());
    else
        m_prompter.info(QStringLiteral("检查通过..."));
}

void ToolbarCommands::annex()
{
    const int kind = m_state.CurrentKind;
    if (!isKind(kind))
        return;
    const AnnexContext context =
        makeAnnexContext(m_state.programFolder, kind, m_host.kindCoverText(kind, 0),
                         m_host.kindCoverText(kind, annexApplicantIndex(kind)), today());
    // The context is applied to the state before its message is checked, so the state changes even
    // when the manager is not shown.
    applyAnnexContext(m_state, context);
    if (!context.message.isEmpty()) {
        m_prompter.message(context.message, QStringLiteral("提示"), core::MsgIcon::Exclamation);
        return;
    }
    m_services.attachments->showManager();
}

void ToolbarCommands::pro()
{
    const bool show = !m_state.ShowPointLabels;
    m_toolbar.SetToolButtonState(QStringLiteral("PRO"), show);
    m_state.ShowPointLabels = show;
    const int kind = m_state.CurrentKind;
    // Only kinds up to KindGeoSurvey have a sketch to repaint; the flag changes for every kind.
    if (kind >= KindNew && kind <= KindGeoSurvey)
        m_host.repaintKindSketch(kind);
}

void ToolbarCommands::win()
{
    const int kind = m_state.CurrentKind;
    if (!isKind(kind))
        return;
    // A clear whose save question ended in an incomplete save leaves the form and its binding alone.
    if (!m_host.clearKindForm(kind))
        return;
    // The binding and panel 2 are emptied only after clearKindForm has succeeded.
    m_state.DocPath[kind].clear();
    m_status.setText(2, QString());
    m_state.PendingPath.clear();
}

void ToolbarCommands::printMenu(int mode)
{
    // With no printer installed, neither mode runs; mode 1 (the form) also needs a current kind,
    // while mode 2 (the area chart) does not.
    if (m_state.PrinterCount == 0) {
        m_prompter.error(QStringLiteral("没有安装任何打印机，无法执行打印操作..."));
        return;
    }
    if (mode == 1 && !isKind(m_state.CurrentKind))
        return;
    m_status.setText(1, mode == 1 ? QStringLiteral("打印输出申请表单...") : QStringLiteral("打印输出区块图表..."));
    m_state.PrintMode = mode;
    m_services.print->showPageSelection();
    // After form printing, TAB, WIN and PRO are switched off.
    if (mode == 1) {
        m_toolbar.setMenuEntryEnabled(QStringLiteral("TAB"), false);
        m_toolbar.SetToolButtonState(QStringLiteral("WIN"), false);
        m_toolbar.SetToolButtonState(QStringLiteral("PRO"), false);
    }
    // Panel 1 returns to the idle text once the page selection has returned.
    m_status.setText(1, idle);
}

QString unavailableFormMessage(int kind)
{
    // kindWord supplies the kind's name placed inside 【】.
    return QStringLiteral("暂不提供【%1】申请表,无法打开...").arg(kindWord(kind));
}
