/*
 * Binds the submission functions to one AppState and Prompter. Each per-kind operation asks the
 * modelOfKind callback for that kind's form. A missing callback or a null form makes the checks
 * return false, the error report return an empty string and the saves show the open-failure
 * message. Saves pass an explicit text or exchange format instead of choosing by extension. Kind
 * detection and loading are forwarded as they are.
 */
#include "submission/SubmissionServiceImpl.h"

#include "core/Prompter.h"
#include "forms/FormModel.h"
#include "shell/AppState.h"
#include "shell/Dictionary.h"
#include "submission/InputCheck.h"
#include "submission/KindDetection.h"
#include "submission/SaveSubmissionFile.h"
#include "submission/SubmissionWriter.h"
#include "submission/UnwritableText.h"

SubmissionServiceImpl::SubmissionServiceImpl(AppState& state, core::Prompter& prompter, ModelOfKind modelOfKind,
                                             RegionNameLookup regionName)
    : m_state(state),
      m_prompter(prompter),
      m_modelOfKind(std::move(modelOfKind)),
      m_regionName(std::move(regionName))
{
    // Without a supplied lookup, region names come from GetRegionName on the same state the
    // service holds.
    if (!m_regionName)
        m_regionName = [&state](const QString& code) { return GetRegionName(state, code); };
}

bool SubmissionServiceImpl::CheckCurrentInput(int kind)
{
    FormModel* model = m_modelOfKind ? m_modelOfKind(kind) : nullptr;
    return model && CheckFormInput(kind, *model, m_prompter);
}

bool SubmissionServiceImpl::CheckTextWritable(int kind)
{
    FormModel* model = m_modelOfKind ? m_modelOfKind(kind) : nullptr;
    // The whole text is built only to test that it can be written; nothing is saved here.
    return model && ::CheckTextWritable(BuildSubmissionText(m_state, kind, *model), m_prompter);
}

bool SubmissionServiceImpl::save(int kind, const QString& path, bool exchange)
{
    FormModel* model = m_modelOfKind ? m_modelOfKind(kind) : nullptr;
    // Same wording as SaveSubmission's own failure, so the user sees one message whatever stops
    // the save.
    if (!model) {
        m_prompter.message(QStringLiteral("无法打开文件,保存文件失败..."), QStringLiteral("错误"), core::MsgIcon::Exclamation);
        return false;
    }
    return SaveSubmission(m_state, kind, *model, path, exchange ? SubmissionFormat::Exchange : SubmissionFormat::Text,
                          m_prompter);
}

bool SubmissionServiceImpl::SaveSubmissionFile(int kind, const QString& path) { return save(kind, path, false); }

bool SubmissionServiceImpl::SaveExchangeXml(int kind, const QString& path) { return save(kind, path, true); }

QString SubmissionServiceImpl::WriteErrorReport(int kind)
{
    FormModel* model = m_modelOfKind ? m_modelOfKind(kind) : nullptr;
    if (!model)
        return QString();
    QString fileError;
    const QString list = ::WriteErrorReport(m_state, kind, *model, m_regionName, &fileError);
    // The list is still returned when its file could not be written; the message only names the
    // path.
    if (!fileError.isEmpty())
        m_prompter.message(QStringLiteral("无法写入错误信息文件【") + errorListPath() + QStringLiteral("】..."),
                           QStringLiteral("错误"), core::MsgIcon::Exclamation);
    return list;
}

QString SubmissionServiceImpl::errorListPath() const { return ErrorListPath(m_state); }

int SubmissionServiceImpl::GetTextFileKind(const QString& path) { return ::GetTextFileKind(path, m_prompter); }

// Leaves the loaded document in the state, where a following LoadSubmission of the same path reads
// it.
int SubmissionServiceImpl::GetXmlFileKind(const QString& path) { return ::GetXmlFileKind(m_state, path, m_prompter); }

bool SubmissionServiceImpl::LoadSubmission(FormModel& model, int kind, const QString& path)
{
    return LoadSubmissionFile(m_state, model, kind, path, m_prompter);
}
