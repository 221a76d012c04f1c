/*
 * Builds the annex command's attachment context from the form's project name and applicant, then
 * copies it into AppState. An incomplete context carries a message in place of a folder.
 */
#include "shell/AnnexCommand.h"

#include "shell/AppState.h"
#include "shell/StatusPanels.h"
#include "shell/TextUtilities.h"

int annexApplicantIndex(int kind)
{
    // The geological-survey form keeps its survey unit in KnData(2); every other kind keeps the
    // applicant in KnData(1).
    return kind == KindGeoSurvey ? 2 : 1;
}

AnnexContext makeAnnexContext(const QString& programFolder, int kind, const QString& project,
                              const QString& applicant, const QDate& today)
{
    AnnexContext c;
    c.date = longDateText(today);
    c.kindWord = kindWord(kind);
    c.project = project;
    c.applicant = applicant;
    // Both texts must be non-empty; a text of spaces still counts.
    if (!project.isEmpty() && !applicant.isEmpty()) {
        // For example, kind 1 and project "A/B" give "<programFolder>/申报附件/新立(" followed by
        // SafeFileName("A/B") and ")".
        c.folder = programFolder + QStringLiteral("/申报附件/") + c.kindWord + QLatin1Char('(') + SafeFileName(project)
                   + QLatin1Char(')');
    } else if (kind == KindGeoSurvey) {
        c.message = QStringLiteral("请先完整填写【项目名称】和【勘查单位】信息后,执行此操作...");
    } else {
        c.message = QStringLiteral("请先完整填写【项目名称】和【申请人】信息后,执行此操作...");
    }
    return c;
}

void applyAnnexContext(AppState& state, const AnnexContext& context)
{
    state.AnnexDate = context.date;
    state.AnnexKindWord = context.kindWord;
    state.AnnexProject = context.project;
    state.AnnexApplicant = context.applicant;
    // An incomplete context leaves AnnexFolder as it was.
    if (context.message.isEmpty())
        state.AnnexFolder = context.folder;
}
