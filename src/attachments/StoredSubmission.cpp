/*
 * Opens a stored submission again through two calls, both of which load the stored manifest with
 * loadChecked. That check reports a missing manifest or an unsafe name before failing.
 * storedSubmissionFile only works out the text file's path. takeStoredManifest rewrites the loaded
 * copy's links and counts, saves it as the kind's working manifest and, only after the save
 * succeeds, records the manifest's folder in AppState.
 */
#include "attachments/StoredSubmission.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/StoreRecord.h"
#include "attachments/StoredManifest.h"
#include "attachments/XmlTree.h"
#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/FolderUtilities.h"

#include <QDir>
#include <QFileInfo>

namespace attachments {

namespace {

// Loads a stored manifest and checks its names; false after the message that says why.
bool loadChecked(XmlDocument& doc, const QString& path, core::Prompter& prompter, Manifest& manifest)
{
    if (!LoadManifest(doc, path)) {
        manifest.reportMissing();
        return false;
    }
    QString bad;
    if (FindUnsafeName(doc, true, &bad)) {
        prompter.message(UnsafeNameMessage(path, bad), QStringLiteral("错误"), core::MsgIcon::Critical);
        return false;
    }
    return true;
}

}  // namespace

StoredSubmission::StoredSubmission(AppState& state, core::Prompter& prompter, Manifest& manifest)
    : m_state(state), m_prompter(prompter), m_manifest(manifest)
{
}

QString StoredSubmission::storedSubmissionFile(const QString& manifestPath)
{
    XmlDocument doc;
    if (!loadChecked(doc, manifestPath, m_prompter, m_manifest))
        return QString();
    // For example, a manifest at /s/VLMRN.xck whose root text name is "abc" gives /s/abc.txt.
    return QFileInfo(manifestPath).absoluteDir().filePath(RootTextName(doc) + QStringLiteral(".txt"));
}

bool StoredSubmission::takeStoredManifest(int kind, const QString& manifestPath)
{
    const QString working = WorkingManifestPath(m_state, kind);
    // With no working manifest path for the kind there is nowhere to write, so nothing is loaded
    // or reported.
    if (working.isEmpty())
        return false;
    XmlDocument doc;
    if (!loadChecked(doc, manifestPath, m_prompter, m_manifest))
        return false;
    // This folder is used to look up the documents and is also what gets recorded on success.
    const QString folder = QFileInfo(manifestPath).absolutePath();
    // Only this run's stores record which copy is whose: a record that came with the file is no record.
    DropRecords(doc);

    for (XmlNode* m : MaterialsOf(doc)) {
        const QString material = ChildText(*m, QStringLiteral("fjmc"));
        // Only entries whose stored document is found inside the folder are counted. Entries with
        // no link, and links cleared below, are not counted.
        int count = 0;
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            if (url.isEmpty())
                continue;
            if (!IsStoredLink(url)) {
                // A stored manifest links only to documents in its own folder.
                m_prompter.message(QStringLiteral("附件：") + url + QStringLiteral(" 不在存储目录中,已清除该链接。请重新选择！"),
                                   m_manifest.applicationTitle, core::MsgIcon::None);
                SetChildText(*e, QStringLiteral("fileUrl"), QString());
                continue;
            }
            const QString name = StoredNameOf(url);
            // This test fails both for a missing document and for one whose path resolves, through
            // a link, to somewhere outside the folder.
            if (!IsFileInsideFolder(folder + QLatin1Char('/') + material + QLatin1Char('/') + name, folder)) {
                m_prompter.message(QStringLiteral("附件：") + name + QStringLiteral(" 不存在。请重新选择！"),
                                   m_manifest.applicationTitle, core::MsgIcon::None);
                SetChildText(*e, QStringLiteral("fileUrl"), QString());
                continue;
            }
            ++count;
        }
        // dzjs is overwritten with the count. For example, three linked entries of which one is
        // missing give 2.
        SetChildText(*m, QStringLiteral("dzjs"), QString::number(count));
    }

    MakeDirs(QFileInfo(working).path());  // the working folder may have gone meanwhile
    QString error;
    // When the save fails, AppState keeps its earlier folders.
    if (!doc.save(working, &error)) {
        m_prompter.message(QStringLiteral("无法写入申报材料清单【") + working + QStringLiteral("】,存储目录中的附件未能读入..."),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return false;
    }
    m_state.AnnexSourceFolder[kind] = folder;
    m_state.AnnexFolder = folder;
    return true;
}

}  // namespace attachments
