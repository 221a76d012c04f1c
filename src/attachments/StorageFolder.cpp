#include "attachments/StorageFolder.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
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

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// A key for a stored document: material and file name, compared as a Windows file system would.
QString claimKey(const QString& material, const QString& name)
{
    return (material + QLatin1Char('/') + name).toCaseFolded();
}

// Every file of the folder named `baseName` with some extension ("name.*"), links included.
QStringList copiesOf(const QString& folder, const QString& baseName)
{
    QStringList out;
    const QDir dir(folder);
    if (!dir.exists())
        return out;
    const QString prefix = (baseName + QLatin1Char('.')).toCaseFolded();
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (fi.fileName().toCaseFolded().startsWith(prefix))
            out << fi.filePath();
    return out;
}

// A material's sub-folder is written into and cleaned only when it is a folder of the storage folder
// itself (or not there yet), never through a link to a folder elsewhere.
bool isOwnSubFolder(const QString& folder, const QString& sub)
{
    const QFileInfo info(sub);
    if (info.isSymLink())
        return false;
    if (!info.exists())
        return true;
    return info.isDir() && info.canonicalFilePath() == canonical(folder) + QLatin1Char('/') + info.fileName();
}

bool holdsAnyOf(const QString& folder, const QSet<QString>& files)
{
    const QString base = canonical(folder);
    if (base.isEmpty())
        return false;
    for (const QString& f : files)
        if (f.startsWith(base + QLatin1Char('/')))
            return true;
    return false;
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
    return core::writeFileAtomically(listPath, MaterialListBytes(stored));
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

StoreResult StorageFolder::CopyAttachmentsToStorage(QStringList* notStoredOut)
{
    const int k = m_state.CurrentKind;
    const QString working = WorkingManifestPath(m_state, k);
    const QString folder = m_state.AnnexFolder;
    m_textPath.clear();

    if (working.isEmpty() || !FileExists(working) || !m_manifest.HasLinkedAttachments()) {
        m_prompter.message(QStringLiteral("尚未链接任何申报材料附件文件,没有保存任何内容..."), QStringLiteral("提示"),
                           core::MsgIcon::Exclamation);
        return StoreResult::NothingLinked;
    }
    XmlDocument stored;
    if (!LoadManifest(stored, working)) {
        m_manifest.reportMissing();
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

    const QString textPath = folder + QLatin1Char('/') + textName;
    const bool textWritten = m_submission.SaveSubmissionFile(k, textPath);

    // What the folder's previous stored manifest claimed.
    QList<QPair<QString, QString>> oldClaims;
    QSet<QString> oldMaterials;
    {
        XmlDocument old;
        if (old.load(folder + QLatin1Char('/') + StoredManifestName) && !FindUnsafeName(old, false, nullptr)) {
            for (XmlNode* m : MaterialsOf(old)) {
                const QString material = ChildText(*m, QStringLiteral("fjmc"));
                oldMaterials.insert(material);
                for (XmlNode* e : EntriesOf(*m)) {
                    const QString url = ChildText(*e, QStringLiteral("fileUrl"));
                    if (IsStoredLink(url))
                        oldClaims.append({material, StoredNameOf(url)});
                }
            }
        }
    }

    // The files the entries link to are never deleted or overwritten by this store.
    QSet<QString> sources;
    for (XmlNode* m : MaterialsOf(stored)) {
        const QString material = ChildText(*m, QStringLiteral("fjmc"));
        for (XmlNode* e : EntriesOf(*m)) {
            const QString source = ResolveLink(m_state, k, ChildText(*e, QStringLiteral("fileUrl")), material);
            if (FileExists(source))
                sources.insert(canonical(source));
        }
    }

    QStringList notStored;
    QSet<QString> claims;
    QSet<QString> materialsWithDocuments;
    // Removes the files "baseName.*" of a material's sub-folder but `keep`, what this store claims and
    // what an entry links to.
    auto removeCopies = [&](const QString& material, const QString& baseName, const QString& keep) {
        const QString sub = folder + QLatin1Char('/') + material;
        if (!isOwnSubFolder(folder, sub))
            return;
        for (const QString& f : copiesOf(sub, baseName)) {
            const QString name = QFileInfo(f).fileName();
            if (name.compare(keep, Qt::CaseInsensitive) == 0 || claims.contains(claimKey(material, name))
                || sources.contains(canonical(f)))
                continue;
            QFile::remove(f);
        }
    };

    for (XmlNode* m : MaterialsOf(stored)) {
        const QString material = ChildText(*m, QStringLiteral("fjmc"));
        const QString sub = folder + QLatin1Char('/') + material;
        int count = 0;
        for (XmlNode* e : EntriesOf(*m)) {
            const QString url = ChildText(*e, QStringLiteral("fileUrl"));
            const QString fileName = ChildText(*e, QStringLiteral("fileName"));
            if (url.isEmpty()) {
                removeCopies(material, fileName, QString());  // the copy of a link that was cleared
                continue;
            }
            auto notStoredHere = [&] {
                notStored << material + QLatin1Char('/') + ChildText(*e, QStringLiteral("fileTitle"));
                SetChildText(*e, QStringLiteral("fileUrl"), QString());
            };
            const QString source = ResolveLink(m_state, k, url, material);
            if (!FileExists(source)) {
                notStoredHere();
                continue;
            }
            const QString ext = GetFileExt(source);
            const QString storedName = ext.isEmpty() ? fileName : fileName + QLatin1Char('.') + ext;
            const QString target = sub + QLatin1Char('/') + storedName;
            if (!IsSafeNameComponent(storedName) || claims.contains(claimKey(material, storedName))
                || !isOwnSubFolder(folder, sub)) {
                notStoredHere();
                continue;
            }
            // A document already in its place (a stored submission stored into its own folder) is kept.
            const bool inPlace = QFileInfo::exists(target) && canonical(target) == canonical(source);
            if (!inPlace) {
                // Never over a file another entry links to.
                if (QFileInfo::exists(target) && sources.contains(canonical(target))) {
                    notStoredHere();
                    continue;
                }
                MakeDirs(sub);
                // A failed copy leaves no half file and keeps an older copy.
                if (!QFileInfo(sub).isDir() || !core::copyFileAtomically(source, target)) {
                    notStoredHere();
                    continue;
                }
            }
            claims.insert(claimKey(material, storedName));
            if (!inPlace)
                removeCopies(material, fileName, storedName);  // older copies with another extension, after success
            SetChildText(*e, QStringLiteral("fileUrl"), StoredLinkPrefix + storedName);
            ++count;
        }
        SetChildText(*m, QStringLiteral("dzjs"), QString::number(count));
        if (count > 0)
            materialsWithDocuments.insert(material.toCaseFolded());
        oldMaterials.insert(material);
    }

    // Copies the previous stored manifest named and this one does not claim.
    for (const auto& [material, name] : oldClaims) {
        const QString path = folder + QLatin1Char('/') + material + QLatin1Char('/') + name;
        if (!claims.contains(claimKey(material, name)) && IsFileInsideFolder(path, folder)
            && !sources.contains(canonical(path)))
            QFile::remove(path);
    }
    // Sub-folders of materials without stored documents.
    for (const QString& material : std::as_const(oldMaterials)) {
        const QString sub = folder + QLatin1Char('/') + material;
        const QFileInfo info(sub);
        if (materialsWithDocuments.contains(material.toCaseFolded()) || !info.isDir() || info.isSymLink()
            || holdsAnyOf(sub, sources))
            continue;
        DeleteFolderTree(sub);
    }

    // The list, then the stored manifest last: it claims only what is in the folder now.
    const bool listWritten = WriteMaterialList(folder + QLatin1Char('/') + MaterialListName, stored);
    const QString storedPath = folder + QLatin1Char('/') + StoredManifestName;
    if (!listWritten || !stored.save(storedPath)) {
        m_prompter.message(QStringLiteral("无法写入【") + (listWritten ? storedPath : folder + QLatin1Char('/') + MaterialListName)
                               + QStringLiteral("】,申报资料未能完整保存..."),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        if (notStoredOut)
            *notStoredOut = notStored;
        return StoreResult::Refused;
    }
    if (notStoredOut)
        *notStoredOut = notStored;
    if (!textWritten)
        return StoreResult::TextFailed;
    m_textPath = textPath;
    return StoreResult::Complete;
}

void StorageFolder::SaveAttachments()
{
    const int k = m_state.CurrentKind;
    if (k < KindNew || k > KindCount || !m_submission.CheckCurrentInput(k))
        return;
    QStringList notStored;
    const QString activity = m_hooks.currentStatus(1);
    const StoreResult result = CopyAttachmentsToStorage(&notStored);
    m_hooks.status(1, activity);
    if (result == StoreResult::NothingLinked || result == StoreResult::Refused)
        return;
    if (!notStored.isEmpty())
        m_prompter.message(QStringLiteral("以下附件文件无法读取或复制,未能保存到存储目录,请重新选择：") + kCrLf
                               + notStored.join(kCrLf),
                           QStringLiteral("警告"), core::MsgIcon::Exclamation);
    if (result == StoreResult::TextFailed) {
        m_prompter.message(QStringLiteral("附件保存成功!报盘文件失败,无法形成完整的电子申报资料..."),
                           QStringLiteral("提示"), core::MsgIcon::Information);
        return;
    }

    m_state.LastErrorReport = m_submission.WriteErrorReport(k);
    if (!m_state.LastErrorReport.isEmpty()) {
        m_prompter.message(QStringLiteral("保存成功!") + kCrLf
                               + QStringLiteral("但申请表单内容有错误，请执行【检查】并按照提示进行修改..."),
                           QStringLiteral("提示"), core::MsgIcon::Critical);
    } else if (notStored.isEmpty()) {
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
