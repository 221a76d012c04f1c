#pragma once
// Opening a stored submission from the toolbar's OPEN: tells the file's kind (with the user's
// confirmation), hands the path to the form of that kind through PendingPath and shows or
// re-activates that form, whose activation loads it. A stored manifest "VLMRN.xck" beside a text
// file becomes the kind's working manifest and its folder the storage folder, once the form has
// taken the file.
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

    // OpenSubmissionFile: by the path's extension ("TXT", "XCK", "XML", in any case).
    void OpenSubmissionFile(const QString& path);
    // DispatchSubmissionFile: the kind of the file; 0 when refused (nothing is left pending).
    int DispatchSubmissionFile(const QString& path);

    // The working manifest of a kind: tempZip/<KindKey>/<KindKey>.xml.
    static QString workingManifestPath(const AppState& state, int kind);

private:
    // True when the form of the kind loaded `path` and holds nothing unsaved. A form that kept its
    // edits (its save question closed, or a Yes whose save did not complete) or refused the file
    // did not take it.
    bool formTookFile(int kind, const QString& path) const;
    // The stored manifest of a folder becomes the working manifest of the kind the file was opened
    // as, when that kind's form took the file: a form that kept its edits keeps its attachments.
    void takeStoredManifest(int kind, const QString& path);

    AppState& m_state;
    core::Prompter& m_prompter;
    SubmissionService& m_submission;
    AttachmentService& m_attachments;
    CommandHost& m_host;
};

// DeleteKindManifest: removes the kind's working attachment manifest when it exists.
void DeleteKindManifest(const AppState& state, int kind);
