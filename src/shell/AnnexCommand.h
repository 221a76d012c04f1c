#pragma once
// The toolbar's annex command: the attachment context of the active form (kind word, project name,
// applicant, today's date, storage folder) and the message when the form lacks the project name or
// the applicant.
#include <QDate>
#include <QString>

struct AppState;

struct AnnexContext {
    QString kindWord;
    QString project;
    QString applicant;
    QString date;
    QString folder;   // "" when the context is incomplete
    QString message;  // the message to show instead of the manager; "" when complete
};

// Cover index of the applicant field: KnData(2) 勘查单位名称 on the geological-survey form, KnData(1)
// elsewhere.
int annexApplicantIndex(int kind);

// Builds the context from the form's project name and applicant, as the command does (no trimming of
// the test; the folder name is made safe for a file name).
AnnexContext makeAnnexContext(const QString& programFolder, int kind, const QString& project,
                              const QString& applicant, const QDate& today);

// Writes the context into the shared state (the folder only when the context is complete).
void applyAnnexContext(AppState& state, const AnnexContext& context);
