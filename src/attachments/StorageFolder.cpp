#include "attachments/StorageFolder.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/StoredDocuments.h"
#include "attachments/StoredManifest.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "folderreplacement/CopyStampFile.h"
#include "folderreplacement/FolderNames.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/HeldFolder.h"
#include "folderreplacement/OthersEntries.h"
#include "folderreplacement/ProtectedLinks.h"
#include "folderreplacement/SetAsideLeftovers.h"
#include "core/SystemReason.h"
#include "core/TemporaryName.h"
#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/FolderUtilities.h"
#include "shell/PathUtilities.h"
#include "shell/SubmissionService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The storage folder `folder` as the folder that holds it lists it: on a disk that ignores letter case,
// a project name changed only in letter case opens the folder stored under the earlier name, which
// keeps that name; its records, stamps and leftovers go by the name it has (see core::listedName). Else,
// and where the listed name is no text, `folder` itself.
QString folderAsListed(const QString& folder)
{
    const QFileInfo info(folder);
    const QString parent = info.absolutePath();
    const QByteArray name = QFile::encodeName(info.fileName());
    const int fd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return folder;
    QList<QByteArray> names;
    QByteArray listed = name;
    if (core::namesIn(fd, &names)) {
        std::sort(names.begin(), names.end());
        listed = core::listedName(fd, name, names);
    }
    ::close(fd);
    const QString text = QFile::decodeName(listed);
    if (listed == name || QFile::encodeName(text) != listed)
        return folder;
    return parent + QLatin1Char('/') + text;
}

// The folder holds a stored submission: its text file or its stored manifest, a plain file under its
// very name.
bool holdsStoredSubmission(const QString& folder, const QString& textName)
{
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    return files.contains(textName) || files.contains(StoredManifestName);
}

// The folder, or a folder in it, is another disk's mount point: it cannot be replaced or removed whole.
// The reason, where there is one, says which and whether its mount takes no writes.
// The reason is told only where the mount takes no writes (a writable mount point is reason enough).
void tellMountPoint(core::Prompter& prompter, const QString& folder, const QString& reason = QString())
{
    const bool readOnly = reason.contains(core::systemReason(EROFS));
    prompter.message(QStringLiteral("存储目录【") + folder
                         + QStringLiteral("】或其中的子目录是另一个磁盘的挂载点,无法整体替换,没有保存任何内容...")
                         + (readOnly ? kCrLf + QStringLiteral("原因：") + reason : QString()),
                     QStringLiteral("错误"), core::MsgIcon::Critical);
}

// Entries of the user's hold names the store writes: nothing is saved until they are moved.
void tellOccupied(core::Prompter& prompter, const QString& paths)
{
    prompter.message(QStringLiteral("存储目录中已有以下同名文件,不是本系统保存的附件,请移走或改名后重新保存,没有保存任何内容...")
                         + kCrLf + paths,
                     QStringLiteral("错误"), core::MsgIcon::Critical);
}

// A storage folder that is a link is stored only where the folder it leads to is a storage folder (it
// holds a stored manifest, a plain file) or is empty: any other folder is not the store's to rebuild.
// The folder it leads to when it is not; "" when it may be stored.
QString foreignLinkTarget(const QString& folder)
{
    const QFileInfo link(folder);
    if (!link.isSymLink())
        return QString();
    const QString target = core::folderPlacesFor(folder).target;
    return core::isStorageFolder(target) ? QString() : target;
}

// The storage folder is a link that is not followed: it, or the folder it leads to, is another user's
// (such a link could lead the store into the user's other storage folder, or into a folder whose owner
// may change what is handed in). Named with its owner, and with the folder it led to when it was judged.
void tellOthersLink(core::Prompter& prompter, const QString& folder, const QString& target, const core::OthersEntry& entry)
{
    prompter.message(QStringLiteral("存储目录【") + folder + QStringLiteral("】是指向【") + target
                         + QStringLiteral("】的链接,该链接或其指向的目录属于其他用户,没有保存任何内容...") + kCrLf
                         + core::othersEntriesReason({entry}),
                     QStringLiteral("错误"), core::MsgIcon::Critical);
}

// Another user's folder under the storage folder's name that this user cannot replace (in a folder
// with the sticky bit, or one this user cannot write). Named with its owner.
void tellOthersFolder(core::Prompter& prompter, const QString& folder, const core::OthersEntry& entry)
{
    prompter.message(QStringLiteral("存储目录【") + folder + QStringLiteral("】属于其他用户,本用户无法替换,没有保存任何内容...") + kCrLf
                         + core::othersEntriesReason({entry}),
                     QStringLiteral("错误"), core::MsgIcon::Critical);
}

// Another user's entry under the name of the stamps kept beside the storage folder, which this user
// cannot replace. Named with its owner.
void tellOthersStamps(core::Prompter& prompter, const QString& folder, const core::OthersEntry& entry)
{
    prompter.message(QStringLiteral("存储目录【") + folder + QStringLiteral("】的附件修改记录属于其他用户,本用户无法替换,没有保存任何内容...")
                         + kCrLf + core::othersEntriesReason({entry}),
                     QStringLiteral("错误"), core::MsgIcon::Critical);
}

// What stands under the storage folder's name is not what the store judged: another user put a link
// or folder there meanwhile (`entry`, with its owner, where it is another user's). Nothing was saved.
void tellPutUnderName(core::Prompter& prompter, const QString& folder, const std::optional<core::OthersEntry>& entry)
{
    prompter.message(QStringLiteral("存储目录【") + folder + QStringLiteral("】在保存期间被换成了其他链接或目录,没有保存任何内容...")
                         + (entry ? kCrLf + core::othersEntriesReason({*entry}) : QString()),
                     QStringLiteral("错误"), core::MsgIcon::Critical);
}

// The entry under the name `folder` now, where it is another user's (a link not followed).
std::optional<core::OthersEntry> othersEntryAt(const QString& folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || st.st_uid == ::geteuid())
        return std::nullopt;
    return core::OthersEntry{folder, st.st_uid};
}

// What the swap could not move into the kept folder (no room there for a folder of it, say) is left in
// the old folder, whose removal moves it there: done now, before the message, which names in the kept
// folder only what lies there. What still cannot go there stays with the old folder, which the removal
// sets aside, and the message names that folder as it names what is set aside. Without a kept folder
// (what was to go there was gone before the swap, deleted by the user) nothing is named as kept.
void nameOnlyWhatWasKept(StoreReport& report, qsizetype movedAtSwap)
{
    if (movedAtSwap >= report.editedKept.size() + report.unprovenKept.size())
        return;
    if (report.keptFolder.isEmpty()) {
        report.editedKept.clear();
        report.unprovenKept.clear();
        return;
    }
    core::waitForFolderRemovals();
    const QByteArray kept = QFile::encodeName(report.keptFolder);
    auto there = [&](const QString& path) {
        struct stat st {};
        return ::lstat((kept + '/' + report.keptBytes.value(path)).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
    };
    report.editedKept.removeIf([&](const QString& path) { return !there(path); });
    report.unprovenKept.removeIf([&](const QString& path) { return !there(path); });
    if (report.editedKept.isEmpty() && report.unprovenKept.isEmpty())
        report.keptFolder.clear();
}

// The storage folder cannot be made: something else has its name, or its folder cannot be made.
void tellUncreatable(core::Prompter& prompter, const QString& folder, const QString& reason)
{
    prompter.message(QStringLiteral("无法创建存储目录【") + folder + QStringLiteral("】,保存失败...") + kCrLf
                         + QStringLiteral("原因：") + reason,
                     QStringLiteral("错误"), core::MsgIcon::Critical);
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
    // The folder as shown and named in messages; `place`, the folder as its disk names it (below),
    // is the one whose records, stamps and leftovers the store reads and writes.
    const QString folder = m_state.AnnexFolder;
    QString& place = m_place;
    place = folder;
    m_textPath.clear();
    m_movedDocuments = false;

    // A working manifest that cannot be read says nothing about what is linked: nothing is deleted.
    XmlDocument stored;
    if (!LoadManifest(stored, working)) {
        m_prompter.message(QStringLiteral("无法读取申报材料清单文件【") + working + QStringLiteral("】,没有保存任何内容..."),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    }
    // Nothing linked: the store's files go from the storage folder, so that no stored manifest claims
    // what was unlinked; the user's stay, and the folder goes once nothing is left in it. This is a store
    // too (of the user's files alone), below.
    const bool nothingLinked = !linksAnything(stored);
    // (A stored submission it removed is said to be gone: the application may have been bound to it.)
    auto tellNothingLinked = [&](bool submissionRemoved = false) {
        m_prompter.message((submissionRemoved ? QStringLiteral("因尚未链接任何申报材料附件文件,已删除存储目录【") + folder
                                                        + QStringLiteral("】中原先保存的申报资料...")
                                              : QStringLiteral("尚未链接任何申报材料附件文件,没有保存任何内容..."))
                                   + KeptNotes(report),
                           QStringLiteral("提示"), core::MsgIcon::Exclamation);
        return StoreResult::NothingLinked;
    };
    // (A folder that is a link is left alone, as is the folder it leads to.) Where there is no folder, a
    // store of it cut short may have left its old folder beside it: that is put right all the same.
    if (nothingLinked && !folder.isEmpty() && !QFileInfo(folder).isSymLink() && !QFileInfo(folder).isDir()
        && QFileInfo(QFileInfo(folder).absolutePath()).isDir())
        core::putRightReplacements(QFileInfo(folder).absolutePath());
    if (nothingLinked && (folder.isEmpty() || QFileInfo(folder).isSymLink() || !QFileInfo(folder).isDir()))
        return tellNothingLinked();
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
    // The new folder is built beside the folder, in the folder that holds it.
    const QString parent = folder.isEmpty() ? QString() : QFileInfo(folder).absolutePath();
    QString unmade;
    if (!parent.isEmpty())
        MakeDirs(parent, &unmade);
    if (parent.isEmpty() || !QFileInfo(parent).isDir()) {
        tellUncreatable(m_prompter, folder, unmade.isEmpty() ? core::systemReason(ENOENT) : unmade);
        return StoreResult::Refused;
    }

    QString reason;
    BusyScope busy(m_hooks);
    m_hooks.status(1, QStringLiteral("正在保存申报资料..."));
    auto mountPoint = [&]() {
        tellMountPoint(m_prompter, folder, reason);
        return StoreResult::Refused;
    };
    auto nothingSaved = [&](const QStringList& files, const QStringList& unreadable = {}) {
        m_prompter.message(NothingSavedMessage(folder, files, unreadable), QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    };
    // A document or a file of the user's that could not be taken into the new folder.
    auto notTaken = [&](StoredDocuments::Outcome outcome) {
        if (outcome == StoredDocuments::Outcome::MountPoint)
            return mountPoint();
        if (outcome == StoredDocuments::Outcome::Occupied) {
            tellOccupied(m_prompter, reason);
            return StoreResult::Refused;
        }
        if (outcome == StoredDocuments::Outcome::Unreadable)
            return nothingSaved({}, {reason});
        return nothingSaved({reason});
    };
    auto recordsRefused = [&](const QString& why) {
        m_prompter.message(QStringLiteral("无法写入申报材料清单,存储目录中的附件文件没有移动,没有保存任何内容...")
                               + kCrLf + NamedReason(QStringLiteral("申报材料清单"), why),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return false;
    };

    // What a store cut short left beside the folder is put right before the folder is read; then the
    // folder is known by the name it has.
    core::putRightReplacements(parent);
    // (Links and owners are judged by the entry the disk opens, whichever name it is given.)
    place = folderAsListed(folder);
    // The storage folder is judged once, here: the checks below and the whole store are of this folder
    // (what another user puts under its name later leads nothing elsewhere, and is told).
    const core::HeldFolder held(place);
    const bool hadSubmission = nothingLinked && holdsStoredSubmission(place, textName);
    // The stamps of the copies cannot be kept beside the folder: nothing is swapped in, as with the records.
    auto stampsRefused = [&](const QString& why) {
        m_prompter.message(QStringLiteral("无法写入存储目录的附件修改记录,存储目录中的附件文件没有移动,没有保存任何内容...")
                               + kCrLf + NamedReason(held.places().stamps, why),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    };
    if (const std::optional<core::OthersEntry> others = held.refusedLink()) {
        tellOthersLink(m_prompter, folder, held.places().target, *others);
        return StoreResult::Refused;
    }
    if (const QString target = foreignLinkTarget(folder); !target.isEmpty()) {
        m_prompter.message(QStringLiteral("存储目录【") + folder + QStringLiteral("】是指向【") + target
                               + QStringLiteral("】的链接,该目录不是申报资料存储目录,没有保存任何内容..."),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    }
    if (const std::optional<core::OthersEntry> others = held.unreplaceable()) {
        tellOthersFolder(m_prompter, folder, *others);
        return StoreResult::Refused;
    }
    // (The stamps of the copies are written anew beside the folder by a rename over what has their name.)
    if (const std::optional<core::OthersEntry> others = core::unreplaceableEntry(held.places().stamps);
        others && !nothingLinked) {
        tellOthersStamps(m_prompter, folder, *others);
        return StoreResult::Refused;
    }
    // What was checked is the folder held: where the name leads elsewhere now, nothing is saved.
    if (!core::HeldFolder(place).sameAs(held)) {
        tellPutUnderName(m_prompter, folder, othersEntryAt(folder));
        return StoreResult::Refused;
    }
    StoredDocuments documents(m_state, k, place, textName);
    if (nothingLinked)
        documents.writeNoTopFiles();
    documents.plan(stored);
    // A stored submission opened from another folder whose documents cannot be read there now (a
    // removed disk): storing would leave its entries without documents, so nothing is stored.
    const QStringList unreadable = documents.unreadableElsewhere();
    if (!unreadable.isEmpty()) {
        m_prompter.message(QStringLiteral("申报资料读入自存储目录【") + StoredLinkFolder(m_state, k)
                               + QStringLiteral("】,其中以下附件文件现在无法读取,没有保存任何内容...") + kCrLf
                               + unreadable.join(kCrLf),
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    }
    if (const QStringList occupied = documents.occupied(); !occupied.isEmpty()) {
        tellOccupied(m_prompter, occupied.join(kCrLf));
        return StoreResult::Refused;
    }

    // Which copy is whose is written with the swap; whether the working manifest can be written at all
    // is known before anything else is: a write of the records the plan leaves, ready to be put in place.
    std::optional<core::FileReplacement> recordsWrite;
    QByteArray recordBytes;
    auto prepareRecords = [&](const QByteArray& bytes) {
        if (!recordsWrite) {
            recordsWrite.emplace(working);
            if (!recordsWrite->open(&reason))
                return recordsRefused(reason);
        }
        QFile& file = recordsWrite->file();
        errno = 0;
        if (!file.seek(0) || !file.resize(0) || file.write(bytes) != bytes.size())
            return recordsRefused(core::systemReason(file, errno));
        recordBytes = bytes;
        return true;
    };
    XmlDocument records;
    const bool recordsRead = LoadManifest(records, working);
    if (recordsRead && documents.recordPlan(records) && !prepareRecords(records.toBytes()))
        return StoreResult::Refused;

    core::FolderReplacement next(held);
    switch (next.open(&reason)) {
    case core::FolderOutcome::Done:
        break;
    case core::FolderOutcome::MountPoint:
        return mountPoint();
    case core::FolderOutcome::Failed:
    case core::FolderOutcome::Unreadable:
        if (const std::optional<core::OthersEntry> others = held.putUnderName()) {
            tellPutUnderName(m_prompter, folder, others);
            return StoreResult::Refused;
        }
        if (QFileInfo::exists(folder) && !QFileInfo(folder).isDir()) {
            tellUncreatable(m_prompter, folder, core::systemReason(ENOTDIR));
            return StoreResult::Refused;
        }
        // The folder that holds the storage folder takes no new folder (a full disk, a read-only one):
        // the folder it would be built in, where a link leads.
        m_prompter.message(QStringLiteral("无法在【") + held.places().parent + QStringLiteral("】中建立新的存储目录,没有保存任何内容...")
                               + kCrLf + QStringLiteral("原因：") + reason,
                           QStringLiteral("错误"), core::MsgIcon::Critical);
        return StoreResult::Refused;
    }
    const QString nextText = next.path() + QLatin1Char('/') + textName;
    report.textFile = textName;
    report.textWritten = !nothingLinked && m_submission.SaveSubmissionFile(k, nextText);
    if (!report.textWritten && !nothingLinked) {
        // A write cut short leaves nothing in the new folder.
        QFile::remove(nextText);
        for (const QString& name : QDir(next.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (core::parseTemporaryName(name).targetName == textName)
                QFile::remove(next.path() + QLatin1Char('/') + name);
    }

    const StoredDocuments::Outcome built = documents.build(next, report, &reason);
    if (built != StoredDocuments::Outcome::Done)
        return notTaken(built);
    // A text file that cannot be written leaves the earlier one.
    if (!report.textWritten && !nothingLinked) {
        const core::FolderOutcome kept = next.take(core::EntryPath::fromText(textName), core::EntryPath::fromText(textName), &reason);
        if (kept == core::FolderOutcome::Unreadable)
            return nothingSaved({}, {NamedReason(textName, reason)});
        if (kept != core::FolderOutcome::Done)
            return nothingSaved({NamedReason(textName, reason)});
    }
    if (!nothingLinked && !next.writeIn(core::EntryPath::fromText(MaterialListName), MaterialListBytes(stored), &reason))
        return nothingSaved({NamedReason(MaterialListName, reason)}), StoreResult::Unwritten;
    const QByteArray storedBytes = nothingLinked ? QByteArray() : stored.toBytes();
    if (!nothingLinked && !next.writeIn(core::EntryPath::fromText(StoredManifestName), storedBytes, &reason))
        return nothingSaved({NamedReason(StoredManifestName, reason)}), StoreResult::Unwritten;
    // What the user put into the folder meanwhile is taken too.
    const StoredDocuments::Outcome retaken = documents.retake(next, &reason);
    if (retaken != StoredDocuments::Outcome::Done)
        return notTaken(retaken);
    if (!next.sync(&reason))
        return nothingSaved({NamedReason(folder, reason)});

    // The records of what the store left go in place with the swap.
    if (recordsRead) {
        XmlDocument outcome;
        if (LoadManifest(outcome, working) && (documents.recordOutcome(outcome) || recordsWrite)
            && !prepareRecords(outcome.toBytes()))
            return StoreResult::Refused;
    }
    // The stamps of the copies go beside the folder before the swap, for the folder as it is and as it
    // will be: whichever is in place after a kill has its stamps. (Nothing linked leaves no stored
    // manifest, and no stamps.)
    if (!nothingLinked) {
        core::StampGeneration after = core::generationOf(next.path() + QLatin1Char('/') + StoredManifestName, storedBytes);
        after.copies = documents.stampsAfter().copies;
        QList<core::StampGeneration> generations;
        if (!documents.believedStamps().isEmpty())
            generations << documents.believedStamps();
        generations << after;
        // (Beside the folder held, and only while it still has its name.)
        if (const std::optional<core::OthersEntry> others = held.putUnderName()) {
            tellPutUnderName(m_prompter, folder, others);
            return StoreResult::Refused;
        }
        if (!core::writeCopyStamps(held.at(), generations, &reason))
            return stampsRefused(reason);
    }
    // (Entries of other users that keep what is to go where it is: each by its path, with its owner.)
    QList<core::OthersEntry> others;
    const core::FolderOutcome swapped = next.commit(&reason, &others);
    if (swapped == core::FolderOutcome::MountPoint)
        return mountPoint();
    if (swapped != core::FolderOutcome::Done) {
        QStringList unwritable;
        if (!reason.isEmpty() || others.isEmpty())
            unwritable << NamedReason(folder, reason);
        if (!others.isEmpty()) {
            for (core::OthersEntry& entry : others)
                entry.path = entry.path.isEmpty() ? folder : folder + QLatin1Char('/') + entry.path;
            unwritable << core::othersEntriesReason(others);
        }
        return nothingSaved(unwritable);
    }
    for (const core::EntryPath& path : next.movedIn())
        report.writtenMeanwhile << path.text();
    // The folder beside it the edits kept out of the folder lie in.
    report.keptFolder = next.keptFolder();
    nameOnlyWhatWasKept(report, next.keptAway().size());
    for (const core::OthersEntry& link : next.othersLinks())
        report.othersLinks << folder + QLatin1Char('/') + link.path + QStringLiteral("(") + core::ownerText(link.owner) + QStringLiteral(")");
    bool recorded = recordsRead;
    if (recordsWrite && !recordBytes.isEmpty()) {
        m_movedDocuments = true;
        // Once more from the start when the prepared write cannot be put in place: records of the
        // folder as it was would take other entries' documents for these entries' own.
        recorded = recordsWrite->commit(&reason, recordBytes.size())
                   || core::writeFileAtomically(working, recordBytes, &reason);
        if (!recorded)
            report.unwritten << NamedReason(QStringLiteral("申报材料清单"), reason);
    }
    if (recorded && documents.linkedElsewhere())
        m_state.AnnexSourceFolder[k] = place;
    if (nothingLinked) {
        // No stored manifest, no stamps.
        core::removeCopyStamps(place);
        // The folder goes when it holds nothing now: once the old folder's removal has ended, which
        // finds it there. (A removal that did not end leaves the old folder beside it: the folder stays,
        // so that the next putting right knows it for the replacement and ends the removal.)
        core::waitForFolderRemovals();
        const QFileInfo oldFolder(core::folderPlacesFor(place).old);
        if (!QFileInfo(place).isSymLink() && !oldFolder.exists() && !oldFolder.isSymLink()
            && QDir(place).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QDir().rmdir(place);
        return tellNothingLinked(hadSubmission);
    }

    if (!report.textWritten)
        return StoreResult::TextFailed;
    m_textPath = folder + QLatin1Char('/') + textName;
    return StoreResult::Complete;
}

void StorageFolder::SaveAttachments()
{
    const int k = m_state.CurrentKind;
    if (k < KindNew || k > KindCount || !m_submission.CheckCurrentInput(k))
        return;
    StoreReport report;
    const QString activity = m_hooks.currentStatus(1);
    // The old storage folder is removed once the user has been told, off this thread.
    const struct RemovalAfterMessage {
        ~RemovalAfterMessage() { core::startFolderRemovals(); }
    } removal;
    // (Gone after the store, the file the application is bound to leaves it unsaved.)
    const QString bound = m_state.DocPath[k];
    const bool boundThere = !bound.isEmpty() && QFileInfo::exists(bound);
    const StoreResult result = CopyAttachmentsToStorage(&report);
    m_hooks.status(1, activity);
    // What putting the folder right before the store could not settle was set aside: told with the
    // outcome, or on its own after a store that told its own; and so is what was set aside or kept beside
    // the folder before, for as long as it is there (what this store kept, its own note names).
    QStringList leftovers = core::leftoversBeside(m_place);
    leftovers.removeAll(report.keptFolder);
    const QString aside = core::takeSetAsideMessage(leftovers);
    if (result == StoreResult::NothingLinked || result == StoreResult::Refused || result == StoreResult::Unwritten) {
        if (boundThere && !QFileInfo::exists(bound)) {
            m_state.DocChanged[k] = true;
            m_hooks.saveOn();
        }
        if (!aside.isEmpty())
            m_prompter.message(aside, QStringLiteral("提示"), core::MsgIcon::Exclamation);
        return;
    }
    // The user's edits kept out of the folder, and what was written into the folder during the store, are
    // named with the outcome.
    const QString meanwhile =
        KeptNotes(report) + WrittenMeanwhileNote(report) + OthersLinksNote(report) + (aside.isEmpty() ? QString() : kCrLf + aside);
    auto tell = [&](const QString& text, const QString& title, core::MsgIcon icon) {
        m_prompter.message(text + meanwhile, title, icon);
    };
    if (result == StoreResult::TextFailed && report.complete()) {
        tell(QStringLiteral("附件保存成功!报盘文件失败,无法形成完整的电子申报资料..."),
                           QStringLiteral("提示"), core::MsgIcon::Information);
        return;
    }
    if (result == StoreResult::Complete)
        m_state.LastErrorReport = m_submission.WriteErrorReport(k);
    const bool faults = result == StoreResult::Complete && !m_state.LastErrorReport.isEmpty();

    if (!report.complete()) {
        // Something was left out: no success is claimed.
        const bool failed = result != StoreResult::Complete || !report.unwritten.isEmpty();
        tell(IncompleteStoreMessage(report, faults), QStringLiteral("警告"),
                           failed ? core::MsgIcon::Critical : core::MsgIcon::Exclamation);
        if (result != StoreResult::Complete)
            return;
    } else if (faults) {
        tell(QStringLiteral("保存成功!") + kCrLf
                               + QStringLiteral("但申请表单内容有错误，请执行【检查】并按照提示进行修改..."),
                           QStringLiteral("提示"), core::MsgIcon::Critical);
    } else {
        const qint64 size = totalSizeMB();
        const QString total = QString::number(size);
        const QString limit = QString::number(m_state.AnnexLimitMB);
        if (size > m_state.AnnexLimitMB) {
            tell(QStringLiteral("保存成功!") + kCrLf + QStringLiteral("所有附件文件大小为:") + total
                                   + QStringLiteral("M，超过最大限定（") + limit
                                   + QStringLiteral("M）,请减少文件大小,建议处理方法:") + kCrLf
                                   + QStringLiteral("  1、对于JPG文件：降低图片精度或大小") + kCrLf
                                   + QStringLiteral("  2、对于DOC文件：对文中图片【设置图片格式】,选择压缩【文档中所有图片】")
                                   + kCrLf + QStringLiteral("  3、对于PDF文件：对原始文件压缩后重新生成PDF文件"),
                               QStringLiteral("警告"), core::MsgIcon::Critical);
        } else {
            tell(QStringLiteral("保存成功!  所有附件文件大小为:") + total + QStringLiteral("M") + kCrLf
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
