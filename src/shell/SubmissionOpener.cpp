#include "shell/SubmissionOpener.h"

#include "core/AtomicFile.h"
#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/AttachmentService.h"
#include "shell/PathUtilities.h"
#include "shell/CommandHost.h"
#include "shell/FolderUtilities.h"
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

bool SubmissionOpener::formTookFile(int kind, const QString& path) const
{
    return m_state.PendingPath.isEmpty() && m_state.DocPath[kind] == path && !m_state.DocChanged[kind];
}

void SubmissionOpener::takeStoredManifest(int kind, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString stored = QDir(folder).filePath(storedManifestName);
    const QString working = workingManifestPath(m_state, kind);
    if (working.isEmpty() || !QFileInfo::exists(stored) || !formTookFile(kind, path))
        return;
    // A manifest that cannot be copied ends the opening here: the storage folder stays as it was.
    QFile in(stored);
    if (!in.open(QIODevice::ReadOnly))
        return;
    MakeDirs(QFileInfo(working).path());  // the working folder may have gone meanwhile
    if (!core::writeFileAtomically(working, in.readAll()))
        return;
    m_state.AnnexFolder = folder;
}

void SubmissionOpener::OpenSubmissionFile(const QString& path)
{
    const QString ext = upperExtension(path);
    if (ext == QLatin1String("TXT")) {
        if (const int kind = DispatchSubmissionFile(path))
            takeStoredManifest(kind, path);
    } else if (ext == QLatin1String("XCK")) {
        const QString text = m_attachments.storedSubmissionFile(path);
        if (text.isEmpty() || !QFileInfo::exists(text)) {
            m_prompter.message(QStringLiteral("缺少报盘文件【") + (text.isEmpty() ? path : text)
                                   + QStringLiteral("】,无法完成读入..."),
                               QStringLiteral("错误"), core::MsgIcon::Exclamation);
            return;
        }
        if (const int kind = DispatchSubmissionFile(text))
            takeStoredManifest(kind, text);
    } else if (ext == QLatin1String("XML")) {
        DispatchSubmissionFile(path);
    }
}

void DeleteKindManifest(const AppState& state, int kind)
{
    const QString path = SubmissionOpener::workingManifestPath(state, kind);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}
