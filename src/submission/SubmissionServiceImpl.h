#pragma once
// The submission subsystem behind the main window's commands (SAVE/SAVETXT/SAVEXML, TEST, OPEN), the
// attachment store and the forms' loading of stored submissions.
#include "shell/SubmissionService.h"
#include "submission/ErrorReport.h"
#include "submission/SubmissionLoader.h"

#include <functional>

struct AppState;
class FormModel;
namespace core {
class Prompter;
}

class SubmissionServiceImpl : public SubmissionService {
public:
    // The model of the open form of a kind, or nullptr when that form is not open.
    using ModelOfKind = std::function<FormModel*(int kind)>;

    // `regionName` defaults to the dictionary's GetRegionName.
    SubmissionServiceImpl(AppState& state, core::Prompter& prompter, ModelOfKind modelOfKind,
                          RegionNameLookup regionName = {});

    bool CheckCurrentInput(int kind) override;
    bool CheckTextWritable(int kind) override;
    bool SaveSubmissionFile(int kind, const QString& path) override;
    bool SaveExchangeXml(int kind, const QString& path) override;
    QString WriteErrorReport(int kind) override;
    QString errorListPath() const override;
    int GetTextFileKind(const QString& path) override;
    int GetXmlFileKind(const QString& path) override;

    // For FormServices::loadSubmission: fills the form of `kind` from a stored submission. The form is
    // cleared by its own rules first; a refused file leaves it as it was.
    bool LoadSubmission(FormModel& model, int kind, const QString& path);

private:
    bool save(int kind, const QString& path, bool exchange);

    AppState& m_state;
    core::Prompter& m_prompter;
    ModelOfKind m_modelOfKind;
    RegionNameLookup m_regionName;
};
