/*
 * Wires the attachments subsystem together. The constructor builds the manifest first, then hands
 * it to the storage folder and to the stored-submission reader. The two opened-submission calls
 * are passed straight on to that reader. showManager builds a new manager on each call.
 */
#include "attachments/AttachmentServiceImpl.h"

#include "attachments/AttachmentManager.h"
#include "attachments/MaterialList.h"

namespace attachments {

// m_storage and m_stored take a reference to m_manifest, so m_manifest must be declared before
// them in the header: members are built in declaration order, not initializer order.
AttachmentServiceImpl::AttachmentServiceImpl(AppState& state, core::Prompter& prompter, SubmissionService& submission,
                                             AttachmentHooks hooks)
    : m_state(state), m_prompter(prompter), m_manifest(state, prompter),
      m_storage(state, prompter, submission, m_manifest, hooks), m_stored(state, prompter, m_manifest)
{
    // hooks is captured by value, so saveOn can still be called after the constructor's parameter
    // is gone.
    m_manifest.onKindChanged = [hooks](int) { hooks.saveOn(); };
}

void AttachmentServiceImpl::setApplicationTitle(const QString& title)
{
    m_manifest.applicationTitle = title;
}

void AttachmentServiceImpl::showManager()
{
    AttachmentManager manager(m_state, m_prompter, m_manifest, m_storage);
    // Captures this and builds a new material list, loaded fresh, on each call.
    manager.showMaterialList = [this] {
        MaterialList list(m_state, m_prompter, m_manifest);
        list.load();
        if (runListWindow)
            runListWindow(list);
    };
    manager.load();
    if (runManagerWindow)
        runManagerWindow(manager);
}

QString AttachmentServiceImpl::storedSubmissionFile(const QString& manifestPath)
{
    return m_stored.storedSubmissionFile(manifestPath);
}

bool AttachmentServiceImpl::takeStoredManifest(int kind, const QString& manifestPath)
{
    return m_stored.takeStoredManifest(kind, manifestPath);
}

}  // namespace attachments
