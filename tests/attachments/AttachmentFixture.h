#pragma once
// A program folder with the seven manifest templates, a shared state with the kind keys, a scripted
// prompter and a submission service that writes a small text file, for the attachment tests.
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "attachments/AttachmentManager.h"
#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/StorageFolder.h"
#include "folderreplacement/FolderReplacement.h"
#include "shell/AppState.h"
#include "shell/SubmissionOpener.h"
#include "shell/SubmissionService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

namespace testing {

inline QString templateFolder()
{
    return QStringLiteral(VELMORA_SOURCE_DIR "/data/xmlmb");
}

// Writes what it is asked to write; the checks answer as told.
class WritingSubmission : public SubmissionService {
public:
    bool inputOk = true;
    bool writes = true;
    QString errorReport;
    QStringList written;
    bool CheckCurrentInput(int) override { return inputOk; }
    bool SaveSubmissionFile(int kind, const QString& path) override
    {
        if (!writes)
            return false;
        written << path;
        return writeFile(path, "[勘查项目申请]\r\nkind=" + QByteArray::number(kind) + "\r\n");
    }
    bool SaveExchangeXml(int, const QString&) override { return false; }
    QString WriteErrorReport(int) override { return errorReport; }
    QString errorListPath() const override { return QString(); }
    int GetTextFileKind(const QString&) override { return 0; }
    int GetXmlFileKind(const QString&) override { return 0; }
};

struct AttachmentFixture {
    TempProgramFolder folder;
    AppState state;
    ScriptedPrompter prompter;
    attachments::Manifest manifest{state, prompter};

    // The removal of an old folder that a store leaves running ends before the test's folders go (as
    // the program waits for it before it ends).
    ~AttachmentFixture() { core::waitForFolderRemovals(); }

    explicit AttachmentFixture(int kind = KindNew)
    {
        state.programFolder = folder.path();
        const char* keys[] = {"", "VLMRNXL", "VLMRNBG", "VLMRNYX", "VLMRNBL", "VLMRNDD", "VLMRNZR", "VLMRNZX"};
        for (int k = 1; k <= 7; ++k) {
            state.KindKey[k] = QString::fromLatin1(keys[k]);
            QDir().mkpath(folder.file(QStringLiteral("xmlmb")));
            QFile::copy(templateFolder() + QLatin1Char('/') + state.KindKey[k] + QStringLiteral(".xml"),
                        folder.file(QStringLiteral("xmlmb/") + state.KindKey[k] + QStringLiteral(".xml")));
        }
        state.CurrentKind = kind;
        state.AnnexKindWord = kindWord(kind);
        state.AnnexProject = QStringLiteral("某项目");
        state.AnnexApplicant = QStringLiteral("某公司");
        state.AnnexDate = QStringLiteral("2026年12月14日");
        state.AnnexFolder = folder.file(QStringLiteral("申报附件/") + kindWord(kind) + QStringLiteral("(某项目)"));
        state.AnnexLimitMB = attachments::GetSizeLimitMB(kind);
    }

    QString working() const { return attachments::WorkingManifestPath(state, state.CurrentKind); }
    // A document of `size` bytes in the folder "docs".
    QString document(const QString& name, qint64 size, char fill = 'x') const
    {
        const QString path = folder.file(QStringLiteral("docs/") + name);
        writeFile(path, QByteArray(size, fill));
        return path;
    }
};

// The fixture with a storage folder and an attachment manager over it.
struct ManagerFixture : AttachmentFixture {
    WritingSubmission submission;
    attachments::StorageFolder storage{state, prompter, submission, manifest, attachments::AttachmentHooks()};
    attachments::AttachmentManager manager{state, prompter, manifest, storage};

    explicit ManagerFixture(int kind = KindNew) : AttachmentFixture(kind) {}
};

inline QByteArray sha256(const QString& path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
}

// Every file below a folder with its hash, by relative path: a picture of a tree to compare.
inline QMap<QString, QByteArray> treeHashes(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        out.insert(rel, it.fileInfo().isDir() ? QByteArray("<dir>") : sha256(path));
    }
    return out;
}

}  // namespace testing
