#pragma once
// A submission stand-in for the storage tests and harnesses: it writes a small text file for the
// submission, and every check passes.
#include "core/AtomicFile.h"
#include "shell/SubmissionService.h"

#include <QByteArray>
#include <QString>

namespace testing {

class SequenceSubmission : public SubmissionService {
public:
    bool CheckCurrentInput(int) override { return true; }
    bool SaveSubmissionFile(int kind, const QString& path) override
    {
        return core::writeFileAtomically(path, "[勘查项目申请]\r\nkind=" + QByteArray::number(kind) + "\r\n");
    }
    bool SaveExchangeXml(int, const QString&) override { return false; }
    QString WriteErrorReport(int) override { return QString(); }
    QString errorListPath() const override { return QString(); }
    int GetTextFileKind(const QString&) override { return 0; }
    int GetXmlFileKind(const QString&) override { return 0; }
};

}  // namespace testing
