#pragma once
// A SubmissionService that stands in until the submission subsystem's implementation is wired in:
// the quick check passes, the full check finds nothing, the writers write a short marker file and
// opened files are refused. Nothing of a form is read.
#include "shell/SubmissionService.h"

struct AppState;

class SubmissionServiceStandIn : public SubmissionService {
public:
    explicit SubmissionServiceStandIn(AppState& state) : m_state(state) {}

    bool CheckCurrentInput(int kind) override;
    bool SaveSubmissionFile(int kind, const QString& path) override;
    bool SaveExchangeXml(int kind, const QString& path) override;
    QString WriteErrorReport(int kind) override;
    QString errorListPath() const override;
    int GetTextFileKind(const QString& path) override;
    int GetXmlFileKind(const QString& path) override;

private:
    AppState& m_state;
};
