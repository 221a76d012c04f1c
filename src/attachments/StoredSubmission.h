#pragma once
// Opening a stored submission again: the stored manifest "VLMRN.xck" names its submission text file,
// and once the form has loaded that file the manifest becomes the kind's working manifest, with the
// documents it claims looked up in its own folder.
#include <QString>

struct AppState;
namespace core {
class Prompter;
}

namespace attachments {

class Manifest;

class StoredSubmission {
public:
    StoredSubmission(AppState& state, core::Prompter& prompter, Manifest& manifest);

    // The submission text file the stored manifest names (its root's second attribute & ".txt") as a
    // full path in the manifest's folder. Reads only. "" when the manifest cannot be loaded ("XML文件不存在")
    // or one of its names cannot be a path (a message names it).
    QString storedSubmissionFile(const QString& manifestPath);

    // CheckStoredAttachments on a copy: the stored manifest, checked as above, becomes the working
    // manifest of `kind`. A link that is not "Local:\\" and a name is emptied and reported; a stored
    // document missing from the folder gives "附件：M 不存在。请重新选择！" and loses its link; each
    // material's count is set anew. The stored manifest itself is not written. On success the
    // manifest's folder is remembered as the kind's source folder and becomes AnnexFolder.
    bool takeStoredManifest(int kind, const QString& manifestPath);

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    Manifest& m_manifest;
};

}  // namespace attachments
