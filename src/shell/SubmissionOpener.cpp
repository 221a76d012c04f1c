#include "shell/SubmissionOpener.h"

#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/AttachmentService.h"
#include "shell/PathUtilities.h"
#include "shell/CommandHost.h"
#include "shell/SubmissionService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString upperExtension(const QString& path)
{
    return GetFileExt(path).toUpper();
}

const QString storedManifestName = QStringLiteral("VLMRN.xck");

}  // namespace

SubmissionOpener::SubmissionOpener(AppState& state, core::Prompter& prompter, SubmissionService& submission,
                                   AttachmentService& attachments, CommandHost& host)
    : m_state(state), m_prompter(prompter), m_submission(submission), m_attachments(attachments), m_host(host)
{
}

QString SubmissionOpener::workingManifestPath(const AppState& state, int kind)
{
    if (kind < KindNew || kind > KindCount)
        return QString();
    return state.programPath(QStringLiteral("tempZip/") + state.KindKey[kind] + QLatin1Char('/')
                             + state.KindKey[kind] + QStringLiteral(".xml"));
}

int SubmissionOpener::DispatchSubmissionFile(const QString& path)
{
    m_state.PendingPath = path;
    const int kind = upperExtension(path) == QLatin1String("TXT") ? m_submission.GetTextFileKind(path)
                                                                  : m_submission.GetXmlFileKind(path);
    if (kind < KindNew || kind > KindCount) {
        m_state.PendingPath.clear();
        return KindNone;
    }
    // Only now, with the kind confirmed, does the file wait for that form's activation.
    m_state.PendingKind = kind;
    if (m_state.FormLoaded[kind])
        m_host.reactivateKindForm(kind);
    else
        m_host.openKindForm(kind);
    return kind;
}

bool SubmissionOpener::loadedInto(int kind, const QString& path) const
{
    // The form's activation binds the file, unchanged, only when it loaded it, and consumes PendingPath
    // either way. A form bound to the same file that kept its unsaved edits did not load it.
    return kind >= KindNew && kind <= KindCount && m_state.PendingPath.isEmpty() && m_state.DocPath[kind] == path
           && !m_state.DocChanged[kind];
}

void SubmissionOpener::OpenSubmissionFile(const QString& path)
{
    const QString ext = upperExtension(path);
    if (ext == QLatin1String("TXT")) {
        const int kind = DispatchSubmissionFile(path);
        const QString stored = QDir(QFileInfo(path).absolutePath()).filePath(storedManifestName);
        if (loadedInto(kind, path) && QFileInfo::exists(stored))
            m_attachments.takeStoredManifest(kind, stored);
    } else if (ext == QLatin1String("XCK") && FileNameOf(path) == storedManifestName) {
        // Only the exact name is a stored manifest; it only names its text file here.
        const QString text = m_attachments.storedSubmissionFile(path);
        if (text.isEmpty())
            return;
        if (!QFileInfo(text).isFile()) {
            m_prompter.message(QStringLiteral("缺少报盘文件【") + text + QStringLiteral("】,无法完成读入..."),
                               QStringLiteral("错误"), core::MsgIcon::Exclamation);
            return;
        }
        const int kind = DispatchSubmissionFile(text);
        if (loadedInto(kind, text))
            m_attachments.takeStoredManifest(kind, path);
    } else if (ext == QLatin1String("XML") || ext == QLatin1String("XCK")) {
        // Any other .xck goes to the exchange-file dispatch, which refuses what it does not know.
        DispatchSubmissionFile(path);
    }
}

void DeleteKindManifest(AppState& state, int kind)
{
    const QString path = SubmissionOpener::workingManifestPath(state, kind);
    if (path.isEmpty())
        return;
    state.AnnexSourceFolder[kind].clear();
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}
