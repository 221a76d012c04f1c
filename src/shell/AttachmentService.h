#pragma once
// What the toolbar's annex and OPEN commands ask of the attachments subsystem.
#include <QString>

class AttachmentService {
public:
    virtual ~AttachmentService() = default;
    // The attachment manager, modal; the attachment context (AppState::Annex*) is set.
    virtual void showManager() = 0;
    // The submission text file that a stored manifest (VLMRN.xck) names, as a full path in the
    // manifest's folder; "" when the manifest cannot be read or names none.
    virtual QString storedSubmissionFile(const QString& manifestPath) = 0;
};

// Stands in until the attachments subsystem exists: no manager, and stored manifests name nothing.
class AttachmentServiceStandIn : public AttachmentService {
public:
    void showManager() override {}
    QString storedSubmissionFile(const QString&) override { return QString(); }
};
