#include "attachments/StorageFolder.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/StoredDocuments.h"
#include "attachments/StoreJournal.h"
#include "attachments/StoreRepair.h"
#include "attachments/StoredManifest.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/FolderUtilities.h"
#include "shell/PathUtilities.h"
#include "shell/SubmissionService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace attachments {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// True when an entry of the manifest links a document.
bool linksAnything(const XmlDocument& manifest)
{
    for (XmlNode* m : MaterialsOf(manifest))
        for (XmlNode* e : EntriesOf(*m))
            if (!ChildText(*e, QStringLiteral("fileUrl")).isEmpty())
                return true;
    return false;
}

// The file holds exactly these bytes.
bool readsAs(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
}

// Written, or in place with only the sync of its folder failed. The working manifest lives only while
// the form is open, so such a write holds its records (refusing then would leave them on disk with the
// store undone).
bool savedInPlace(const XmlDocument& document, const QString& path, QString* reason)
{
    return document.save(path, reason) || readsAs(path, document.toBytes());
}

// A file the store could not write, named as the user knows it, with the reason (a reason never
// names the file itself).
QString unwrittenFile(const QString& name, const QString& reason)
{
    return reason.isEmpty() ? name : name + QStringLiteral("：") + reason;
}

}  // namespace

StorageFolder::StorageFolder(AppState& state, core::Prompter& prompter, SubmissionService& submission,
                             Manifest& manifest, AttachmentHooks hooks)
    : m_state(state), m_prompter(prompter), m_submission(submission), m_manifest(manifest), m_hooks(std::move(hooks))
{
}

QString StorageFolder::GetSubmissionTextName(int kind)
{
    if (kind < KindNew || kind > KindCount)
        return QString();
    return QStringLiteral("探矿权") + kindWord(kind) + QStringLiteral("申请登记书.txt");
}

QByteArray StorageFolder::MaterialListBytes(const XmlDocument& stored)
{
    QString text = QStringLiteral("上报材料清单：") + kCrLf;
    int n = 0;
    for (XmlNode* m : MaterialsOf(stored))
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            if (IsStoredLink(url))
                text += QString::number(++n) + QStringLiteral("、") + StoredNameOf(url) + kCrLf;
        }
    return core::toGbk(text);
}

bool StorageFolder::WriteMaterialList(const QString& listPath, const XmlDocument& stored)
{
    return writeMaterialList(listPath, stored, nullptr);
}

bool StorageFolder::writeMaterialList(const QString& listPath, const XmlDocument& stored, QString* reason)
{
    return core::writeFileAtomically(listPath, MaterialListBytes(stored), reason);
}

qint64 StorageFolder::totalSizeMB()
{
    XmlDocument doc;
    if (!LoadManifest(doc, m_manifest.workingPath()))
        return 0;
    QVector<QString> kb;
    for (const XmlNode* m : MaterialsOf(doc))
        kb.append(m_manifest.sizeKB(MaterialOf(*m)));
    return GetTotalSizeMB(kb);
}

StoreResult StorageFolder::CopyAttachmentsToStorage(StoreReport* reportOut)
{
    StoreReport local;
    StoreReport& report = reportOut ? *reportOut : local;
    report = StoreReport();
    const int k = m_state.CurrentKind;
    const QString working = WorkingManifestPath(m_state, k);
    const QString folder = m_state.AnnexFolder;
    m_textPath.clear();
    m_movedDocuments = false;

    // A working manifest that cannot be read says nothing about what is linked: nothing is deleted.
    XmlDocument stored;
    if (!LoadManifest(stored, working)) {
        m_prompter.message(QStringLiteral("无法读取申报材料清单文件【") + working + QStringLiteral("】,没有保存任何内容..."),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    }
    // Nothing linked: the storage folder goes, so that no stored manifest claims what was unlinked.
    if (!linksAnything(stored)) {
        if (!folder.isEmpty())
            DeleteFolderTree(folder);
        m_prompter.message(QStringLiteral("尚未链接任何申报材料附件文件,没有保存任何内容..."), QStringLiteral("提示"),
                           core::MsgIcon::Exclamation);
        return StoreResult::NothingLinked;
    }
    // The folder's name holds the project name; the file system limits its length.
    if (!FitsFileNameLimit(QFileInfo(folder).fileName())) {
        m_prompter.message(QStringLiteral("项目名称过长,存储目录名称超出文件系统允许的长度,请缩短【项目名称】后重新保存..."),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    }
    // Every name that becomes a path is checked again before anything is written.
    const QString textName = GetSubmissionTextName(k);
    const QStringList reserved = {StoredManifestName.toCaseFolded(), MaterialListName.toCaseFolded(),
                                  textName.toCaseFolded()};
    QString bad;
    bool refused = FindUnsafeName(stored, false, &bad);
    for (XmlNode* m : MaterialsOf(stored)) {
        const QString name = ChildText(*m, QStringLiteral("fjmc"));
        if (!refused && reserved.contains(name.toCaseFolded())) {
            refused = true;
            bad = name;
        }
    }
    if (refused) {
        m_prompter.message(UnsafeNameMessage(working, bad), QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    }
    if (!folder.isEmpty())
        MakeDirs(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        m_prompter.message(QStringLiteral("无法创建存储目录【") + folder + QStringLiteral("】,保存失败..."),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    }

    BusyScope busy(m_hooks);
    m_hooks.status(1, QStringLiteral("正在保存申报资料..."));
    // A link where the store writes a file is replaced by the file, never written through.
    const core::LinksReplacedInside linksReplaced(folder);

    // What a store stopped part way left is put right first; a store the program did not live to end
    // must be settled before this one reads the folder.
    QStringList materials;
    for (XmlNode* m : MaterialsOf(stored))
        materials << ChildText(*m, QStringLiteral("fjmc"));
    if (SettleStoreJournal(folder, materials) == Settled::Failed) {
        m_prompter.message(UnsettledFolderMessage(folder) + QStringLiteral(",没有保存任何内容..."),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    }
    RepairInterruptedStore(folder, materials);
    StoredDocuments documents(m_state, k, folder);
    documents.plan(stored);
    // Which copy is whose is recorded before anything moves: when that cannot be written, nothing is.
    {
        XmlDocument records;
        QString reason;
        if (LoadManifest(records, working) && documents.recordPlan(records) && !savedInPlace(records, working, &reason)) {
            m_prompter.message(QStringLiteral("无法写入申报材料清单,存储目录中的附件文件没有移动,没有保存任何内容...")
                                   + kCrLf + unwrittenFile(QStringLiteral("申报材料清单"), reason),
                               QStringLiteral("错误"), core::MsgIcon::Critical);
            return StoreResult::Refused;
        }
    }

    const QString textPath = folder + QLatin1Char('/') + textName;
    report.textFile = textName;
    report.textWritten = m_submission.SaveSubmissionFile(k, textPath);

    documents.beginJournal();
    documents.fill(report);
    documents.prepareCommit(stored.toBytes());

    // The list, then the stored manifest last: it claims only what is in the folder now.
    QString reason;
    const bool listWritten = writeMaterialList(folder + QLatin1Char('/') + MaterialListName, stored, &reason);
    if (!listWritten)
        report.unwritten << unwrittenFile(MaterialListName, reason);
    const bool storedWritten = stored.save(folder + QLatin1Char('/') + StoredManifestName, &reason);
    if (!storedWritten)
        report.unwritten << unwrittenFile(StoredManifestName, reason);
    // What the new stored manifest no longer claims goes only once it is in place (also when the write
    // was stopped after its rename).
    // (The journal then goes: it would undo a store that ended. Without the new stored manifest, it
    // goes first, as undoing the moves after these removals would lose documents.)
    if (storedWritten || readsAs(folder + QLatin1Char('/') + StoredManifestName, stored.toBytes())) {
        documents.removeUnclaimed();
        documents.endJournal();
    } else {
        documents.endJournal();
        documents.removeUnclaimedOnDisk();
    }

    // The records of what the store left; stored links now name documents of this folder.
    XmlDocument records;
    bool recorded = LoadManifest(records, working);
    if (recorded && documents.recordOutcome(records)) {
        m_movedDocuments = true;
        recorded = savedInPlace(records, working, &reason);
        if (!recorded)
            report.unwritten << unwrittenFile(QStringLiteral("申报材料清单"), reason);
    }
    if (recorded && documents.linkedElsewhere())
        m_state.AnnexSourceFolder[k] = folder;

    if (!listWritten || !storedWritten)
        return StoreResult::Unwritten;
    if (!report.textWritten)
        return StoreResult::TextFailed;
    m_textPath = textPath;
    return StoreResult::Complete;
}

void StorageFolder::SaveAttachments()
{
    const int k = m_state.CurrentKind;
    if (k < KindNew || k > KindCount || !m_submission.CheckCurrentInput(k))
        return;
    StoreReport report;
    const QString activity = m_hooks.currentStatus(1);
    const StoreResult result = CopyAttachmentsToStorage(&report);
    m_hooks.status(1, activity);
    if (result == StoreResult::NothingLinked || result == StoreResult::Refused)
        return;
    if (result == StoreResult::TextFailed && report.complete()) {
        m_prompter.message(QStringLiteral("附件保存成功!报盘文件失败,无法形成完整的电子申报资料..."),
                           QStringLiteral("提示"), core::MsgIcon::Information);
        return;
    }
    if (result == StoreResult::Complete)
        m_state.LastErrorReport = m_submission.WriteErrorReport(k);
    const bool faults = result == StoreResult::Complete && !m_state.LastErrorReport.isEmpty();

    if (!report.complete()) {
        // Something was left out: no success is claimed.
        const bool failed = result != StoreResult::Complete || !report.unwritten.isEmpty();
        m_prompter.message(IncompleteStoreMessage(report, faults), QStringLiteral("警告"),
                           failed ? core::MsgIcon::Critical : core::MsgIcon::Exclamation);
        if (result != StoreResult::Complete)
            return;
    } else if (faults) {
        m_prompter.message(QStringLiteral("保存成功!") + kCrLf
                               + QStringLiteral("但申请表单内容有错误，请执行【检查】并按照提示进行修改..."),
                           QStringLiteral("提示"), core::MsgIcon::Critical);
    } else {
        const qint64 size = totalSizeMB();
        const QString total = QString::number(size);
        const QString limit = QString::number(m_state.AnnexLimitMB);
        if (size > m_state.AnnexLimitMB) {
            m_prompter.message(QStringLiteral("保存成功!") + kCrLf + QStringLiteral("所有附件文件大小为:") + total
                                   + QStringLiteral("M，超过最大限定（") + limit
                                   + QStringLiteral("M）,请减少文件大小,建议处理方法:") + kCrLf
                                   + QStringLiteral("  1、对于JPG文件：降低图片精度或大小") + kCrLf
                                   + QStringLiteral("  2、对于DOC文件：对文中图片【设置图片格式】,选择压缩【文档中所有图片】")
                                   + kCrLf + QStringLiteral("  3、对于PDF文件：对原始文件压缩后重新生成PDF文件"),
                               QStringLiteral("警告"), core::MsgIcon::Critical);
        } else {
            m_prompter.message(QStringLiteral("保存成功!  所有附件文件大小为:") + total + QStringLiteral("M") + kCrLf
                                   + QStringLiteral("可将【") + m_state.AnnexFolder
                                   + QStringLiteral("】目录(不含)下所有目录和文件刻录成光盘做为电子申报资料上报...") + kCrLf
                                   + QStringLiteral(" 【注意】请不要手动对该目录下文件名和后缀名做任何修改！"),
                               QStringLiteral("提示"), core::MsgIcon::Information);
        }
    }

    // The application is bound to the stored text file and counts as saved.
    m_state.DocPath[k] = m_textPath;
    m_hooks.status(2, m_textPath);
    m_state.DocChanged[k] = false;
    m_hooks.saveOff();
}

}  // namespace attachments
