#pragma once
// Opening a stored submission from the toolbar's OPEN: tells the file's kind (with the user's
// confirmation), hands the path to the form of that kind through PendingPath and shows or
// re-activates that form, whose activation loads it. Once the form has loaded a file of a storage
// folder, the folder's stored manifest "VLMRN.xck" becomes the kind's working manifest.
#include <QString>

struct AppState;
class SubmissionService;
class AttachmentService;
class CommandHost;
namespace core {
class Prompter;
}

class SubmissionOpener {
public:
    SubmissionOpener(AppState& state, core::Prompter& prompter, SubmissionService& submission,
                     AttachmentService& attachments, CommandHost& host);

    // OpenSubmissionFile: by the path's extension ("TXT", "XML", "XCK" in any case); a stored manifest
    // only under its exact name "VLMRN.xck", any other .xck is dispatched as an exchange file.
    void OpenSubmissionFile(const QString& path);
    // DispatchSubmissionFile: the kind of the file; 0 when refused (nothing is left pending).
    int DispatchSubmissionFile(const QString& path);

    // The working manifest of a kind: tempZip/<KindKey>/<KindKey>.xml.
    static QString workingManifestPath(const AppState& state, int kind);

private:
    // True when the form of `kind` has loaded the file at `path` (and bound it).
    bool loadedInto(int kind, const QString& path) const;

    AppState& m_state;
    core::Prompter& m_prompter;
    SubmissionService& m_submission;
    AttachmentService& m_attachments;
    CommandHost& m_host;
};

// DeleteKindManifest: removes the kind's working attachment manifest when it exists, and forgets the
// storage folder it came from.
void DeleteKindManifest(AppState& state, int kind);
