#pragma once
// The attachments subsystem behind the main window's annex and OPEN commands: the attachment manager
// over the kind's working manifest, the storage folder, the material list, and the stored manifests
// of opened submissions. The windows are handed in as functions, so the logic runs without them.
#include "attachments/AttachmentHooks.h"
#include "attachments/Manifest.h"
#include "attachments/StorageFolder.h"
#include "attachments/StoredSubmission.h"
#include "shell/AttachmentService.h"

#include <functional>

namespace attachments {

class AttachmentManager;
class MaterialList;

class AttachmentServiceImpl : public AttachmentService {
public:
    AttachmentServiceImpl(AppState& state, core::Prompter& prompter, SubmissionService& submission,
                          AttachmentHooks hooks);

    // The modal windows: the manager (FrmFjgl) and the material list (Fj_List).
    std::function<void(AttachmentManager& manager)> runManagerWindow;
    std::function<void(MaterialList& list)> runListWindow;
    void setApplicationTitle(const QString& title);

    void showManager() override;
    QString storedSubmissionFile(const QString& manifestPath) override;
    bool takeStoredManifest(int kind, const QString& manifestPath) override;

    Manifest& manifest() { return m_manifest; }
    StorageFolder& storage() { return m_storage; }

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    Manifest m_manifest;
    StorageFolder m_storage;
    StoredSubmission m_stored;
};

}  // namespace attachments
