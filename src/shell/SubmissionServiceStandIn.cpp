/*
 * Answers the submission service's calls without reading a form. The quick check passes any kind
 * in range, the full check reports no fault, the writers write a two-line GBK marker file
 * atomically, and both kind probes refuse every file.
 */
#include "shell/SubmissionServiceStandIn.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "shell/AppState.h"

bool SubmissionServiceStandIn::CheckCurrentInput(int kind)
{
    return kind >= KindNew && kind <= KindCount;
}

bool SubmissionServiceStandIn::SaveSubmissionFile(int kind, const QString& path)
{
    const QString text = QStringLiteral("[勘查项目申请]\r\n") + kindWord(kind) + QStringLiteral("\r\n");
    // The text is encoded with core::toGbk and written through core::writeFileAtomically, whose
    // boolean result save() uses to decide whether to bind the path.
    return core::writeFileAtomically(path, core::toGbk(text));
}

bool SubmissionServiceStandIn::SaveExchangeXml(int kind, const QString& path)
{
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<TKSQ>")
                         + kindWord(kind) + QStringLiteral("</TKSQ>\r\n");
    return core::writeFileAtomically(path, core::toGbk(text));
}

QString SubmissionServiceStandIn::WriteErrorReport(int)
{
    return QString();
}

QString SubmissionServiceStandIn::errorListPath() const
{
    return m_state.programPath(QStringLiteral("错误信息.txt"));
}

int SubmissionServiceStandIn::GetTextFileKind(const QString&)
{
    // KindNone makes DispatchSubmissionFile clear PendingPath and open no form.
    return KindNone;
}

int SubmissionServiceStandIn::GetXmlFileKind(const QString&)
{
    return KindNone;
}
