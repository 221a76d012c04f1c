#pragma once
// What the toolbar's annex and OPEN commands ask of the attachments subsystem.
#include <QString>

class AttachmentService {
public:
    virtual ~AttachmentService() = default;
    // The attachment manager, modal; the attachment context (AppState::Annex*) is set.
    virtual void showManager() = 0;
    // The submission text file that a stored manifest (VLMRN.xck) names, as a full path in the
    // manifest's folder. Only reads the manifest. "" when it cannot be read or names no usable file
    // (the service has said why).
    virtual QString storedSubmissionFile(const QString& manifestPath) = 0;
    // After the form of `kind` has loaded the stored submission: the stored manifest becomes the
    // kind's working manifest, its documents resolved in the manifest's folder (missing ones dropped
    // with a message). False, with a message, when the manifest is refused; nothing is taken over then.
    virtual bool takeStoredManifest(int kind, const QString& manifestPath) = 0;
};
