#pragma once
// Sequences of the attachment manager's actions across stores, with an exact oracle. Every source
// document holds bytes that name its entry and version ("entry 7 version 3"); a model follows which
// entry stands at which row of each material through additions and deletions. After each store the
// storage folder is judged against the model:
// - every document the stored manifest claims exists and holds bytes of the entry at its row: its
//   current source when that could be read and nothing failed, else an earlier version of its own;
// - 材料清单.txt lists exactly the claims, and nothing else is in the folder but the text file, the
//   list and VLMRN.xck (after a store that was not stopped part way);
// - an entry that had a copy and still links a source the store could not read keeps a copy;
// - nothing outside the working folder and the storage folder changed.
// Used by the sequence table (tst_storesequences) and the sequence fuzz harness.
#include "FileSizeLimit.h"
#include "SequenceSubmission.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "attachments/AttachmentManager.h"
#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/StorageFolder.h"
#include "attachments/StoreJournal.h"
#include "attachments/StoreRepair.h"
#include "attachments/StoredSubmission.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/FileOperationHooks.h"
#include "shell/AppState.h"
#include "shell/SubmissionService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace testing {

class StoreSequence {
public:
    // The two materials the sequences use: the fixed first one and the free 其他材料.
    static constexpr int Fixed = 0;
    static constexpr int Other = 1;

    struct ModelEntry {
        int id = 0;
        QString source;      // linked source path, "" when unlinked
        QByteArray bytes;    // what the source held when linked last
        bool hasCopy = false;  // the storage folder holds a copy the store made of it
        bool stored = false;   // the source is a stored copy (a stored submission was opened)
    };

    explicit StoreSequence(const QString& root) : m_root(root)
    {
        QDir().mkpath(root);
        state.programFolder = root + QStringLiteral("/program");
        const char* keys[] = {"", "VLMRNXL", "VLMRNBG", "VLMRNYX", "VLMRNBL", "VLMRNDD", "VLMRNZR", "VLMRNZX"};
        QDir().mkpath(state.programFolder + QStringLiteral("/xmlmb"));
        for (int k = 1; k <= 7; ++k) {
            state.KindKey[k] = QString::fromLatin1(keys[k]);
            state.KindWorkFolder[k] = state.programFolder + QStringLiteral("/tempZip/") + state.KindKey[k] + QLatin1Char('/');
        }
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/data/xmlmb/VLMRNXL.xml"),
                    state.programFolder + QStringLiteral("/xmlmb/VLMRNXL.xml"));
        state.CurrentKind = KindNew;
        state.AnnexKindWord = kindWord(KindNew);
        state.AnnexProject = QStringLiteral("某项目");
        state.AnnexFolder = folder();
        state.AnnexLimitMB = attachments::GetSizeLimitMB(KindNew);
        QDir().mkpath(docs());
        manager.load();
        m_model[Fixed].append(ModelEntry{nextId(), {}, {}, false, false});
    }

    AppState state;
    ScriptedPrompter prompter;
    SequenceSubmission submission;
    attachments::Manifest manifest{state, prompter};
    attachments::StorageFolder storage{state, prompter, submission, manifest, attachments::AttachmentHooks()};
    attachments::AttachmentManager manager{state, prompter, manifest, storage};
    attachments::StoredSubmission opener{state, prompter, manifest};

    QString folder() const { return m_root + QStringLiteral("/program/申报附件/新立(某项目)"); }
    QString docs() const { return m_root + QStringLiteral("/docs"); }
    QString copyFolder() const { return m_root + QStringLiteral("/removable/新立(某项目)"); }
    int rows(int material) const { return int(m_model[material].size()); }
    const ModelEntry& entry(int material, int row) const { return m_model[material][row]; }
    // What went wrong, "" while all holds.
    QString fault;
    // The file operations the last store made (counted while a stop was set).
    int operations = 0;

    // ---- actions of the manager

    // Links a new version of the entry's document, with `extension` (letter case as given).
    void link(int material, int row, const QString& extension = QStringLiteral("pdf"))
    {
        if (!validRow(material, row))
            return;
        ModelEntry& e = m_model[material][row];
        const int version = ++m_versions;
        const QString path = docs() + QStringLiteral("/source%1.%2").arg(version).arg(extension);
        e.bytes = QStringLiteral("entry %1 version %2\n").arg(e.id).arg(version).toLatin1()
                  + QByteArray(int(version % 7) * 100, char('a' + version % 26));
        writeFile(path, e.bytes);
        e.source = path;
        e.stored = false;
        select(material, row);
        prompter.fileAnswers.enqueue(path);
        manager.clickEntry(row, 4);
    }
    void clear(int material, int row)
    {
        if (!validRow(material, row) || m_model[material][row].source.isEmpty())
            return;
        select(material, row);
        manager.clearLink();  // the question is answered Yes
        m_model[material][row].source.clear();
        m_model[material][row].hasCopy = false;
    }
    void remove(int row)
    {
        if (!validRow(Other, row))
            return;
        select(Other, row);
        manager.deleteEntry();
        m_model[Other].removeAt(row);
    }
    void add()
    {
        select(Other, 0);
        manager.addEntry();
        m_model[Other].append(ModelEntry{nextId(), {}, {}, false, false});
    }
    void rename(int row, const QString& title)
    {
        if (!validRow(Other, row))
            return;
        select(Other, row);
        manager.startTitleEdit(row, 2);
        manager.commitTitleEdit(title);
    }
    // The entry's source becomes unreadable (moved away) or readable again.
    void vanish(int material, int row, bool gone)
    {
        if (!validRow(material, row) || m_model[material][row].source.isEmpty() || m_model[material][row].stored)
            return;
        const QString path = m_model[material][row].source;
        const QString away = path + QStringLiteral(".away");
        if (gone)
            QFile::rename(path, away);
        else
            QFile::rename(away, path);
    }

    // 保 存, optionally with files limited to `limit` bytes (a full disk) or stopped at the n-th file
    // operation; then the oracle.
    void store(std::optional<qint64> limit = std::nullopt, int interruptAt = 0)
    {
        const QMap<QString, QByteArray> outside = outsideTree();
        const QByteArray before = storedManifestIdentity();
        prompter.asked.clear();
        if (interruptAt > 0)
            core::interruptFileOperationAt(interruptAt);
        {
            std::optional<FileSizeLimit> full;
            if (limit)
                full.emplace(rlim_t(*limit));
            manager.save();
        }
        operations = core::fileOperationsSoFar();
        core::interruptFileOperationAt(0);
        if (outsideTree() != outside)
            fail(QStringLiteral("a file outside the working and storage folders changed"));
        // A store that could not first undo a killed store (a full disk) stored nothing: the folder
        // waits, as the kill left it, for the next run that can.
        for (const AskedMessage& m : std::as_const(prompter.asked))
            if (m.text.contains(QStringLiteral("中断的保存无法撤销")))
                return;
        judge(before, limit.has_value() || interruptAt > 0, interruptAt > 0);
    }

    // The oracle of a store that ended; `before` is the stored manifest's identity before it began.
    void judge(const QByteArray& before, bool faulty, bool interrupted)
    {
        // The store wrote its stored manifest when the file is new and the store does not name it as
        // unwritten (a store may write the previous one again, without claims it gives anew, first).
        const QByteArray after = storedManifestIdentity();
        bool unwritten = false;
        for (const AskedMessage& m : std::as_const(prompter.asked))
            unwritten = unwritten || m.text.contains(QStringLiteral("VLMRN.xck"));
        check(faulty, interrupted, !after.isEmpty() && after != before && !unwritten,
              !after.isEmpty() && after != before);
    }

    // 保 存, with the storage folder kept as it is before each of the store's file operations, as a
    // program killed there would leave it. Each kept folder is judged as the next run finds it once
    // opening the stored submission has repaired it: nothing hidden is left, nothing its stored
    // manifest does not claim, and no claim names another entry's document. Then the oracle of an
    // ordinary store.
    void storeKilledAnywhere()
    {
        const QVector<ModelEntry> before[2] = {m_storedModel[0], m_storedModel[1]};
        const QVector<QStringList> started = claims();
        const QTemporaryDir keptFolder;  // beside the world the oracle watches, not in it
        const QString kept = keptFolder.path();
        // Each kept folder, and the stored manifest it had.
        QVector<QByteArray> manifests;
        core::setFileOperationObserver([&] {
            linkTree(folder(), kept + QLatin1Char('/') + QString::number(manifests.size() + 1));
            manifests << storedManifestFileAndBytes();
        });
        store();
        core::setFileOperationObserver({});
        const QByteArray written = storedManifestFileAndBytes();
        const QVector<QStringList> now = claims();
        // Each kept folder is judged in the storage folder itself (a store's journal speaks of that
        // folder only), which then gets back what the store left.
        linkTree(folder(), kept + QStringLiteral("/final"));
        for (int i = 1; i <= manifests.size() && fault.isEmpty(); ++i) {
            restoreInPlace(kept + QLatin1Char('/') + QString::number(i));
            const QString what = killedFault(folder(), !written.isEmpty() && manifests[i - 1] == written, before,
                                             started, now);
            if (!what.isEmpty())
                fail(QStringLiteral("killed before file operation %1: ").arg(i) + what);
        }
        restoreInPlace(kept + QStringLiteral("/final"));
    }

    // The storage folder, the same folder, holds the files of `kept` (as linkTree kept them) and no other.
    void restoreInPlace(const QString& kept) const
    {
        QDir().mkpath(folder());
        const QDir dir(folder());
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        linkTree(kept, folder());
    }

    // 保 存 killed before its n-th file operation, then the next run: the working folders are gone (the
    // main window removes those a run that did not end left) and the storage folder is as the kill left
    // it; its stored manifest speaks of this store's entries once the store had written it. False when
    // the store made fewer file operations.
    bool storeKilledAt(int n)
    {
        const QTemporaryDir keptFolder;
        const QString kept = keptFolder.path() + QStringLiteral("/folder");
        int count = 0;
        QByteArray identity;
        bool taken = false;
        core::setFileOperationObserver([&] {
            if (++count == n) {
                linkTree(folder(), kept);
                identity = storedManifestFileAndBytes();
                taken = true;
            }
        });
        prompter.asked.clear();
        const QByteArray before = storedManifestIdentity();
        const QMap<QString, QByteArray> outside = outsideTree();
        manager.save();
        core::setFileOperationObserver({});
        if (!taken) {
            // The store ended before the n-th operation: an ordinary store.
            if (outsideTree() != outside)
                fail(QStringLiteral("a file outside the working and storage folders changed"));
            judge(before, false, false);
            return false;
        }
        const QByteArray written = storedManifestFileAndBytes();
        restoreInPlace(kept);
        QDir(state.programFolder + QStringLiteral("/tempZip")).removeRecursively();
        for (int k = 1; k <= 7; ++k)
            QDir().mkpath(state.KindWorkFolder[k]);
        state.AnnexSourceFolder[KindNew].clear();
        if (!written.isEmpty() && identity == written) {
            const QVector<QStringList> stored = claims();
            for (int m = 0; m < 2; ++m) {
                for (int row = 0; row < stored[m].size() && row < m_model[m].size(); ++row)
                    m_model[m][row].hasCopy = !stored[m][row].isEmpty();
                m_storedModel[m] = m_model[m];
            }
        }
        return true;
    }

    // The stored manifest's file number with its bytes, "" when there is none. While a folder kept by
    // linkTree holds it, no new file can be given its number.
    QByteArray storedManifestFileAndBytes() const
    {
        struct stat st {};
        if (::stat(QFile::encodeName(folder() + QStringLiteral("/VLMRN.xck")).constData(), &st) != 0)
            return QByteArray();
        return QByteArray::number(qulonglong(st.st_ino)) + '\n' + readFile(folder() + QStringLiteral("/VLMRN.xck"));
    }

    // The stored manifest's file and when it got its name (each write makes a new one); "" when
    // there is none.
    QByteArray storedManifestIdentity() const
    {
        struct stat st {};
        if (::stat(QFile::encodeName(folder() + QStringLiteral("/VLMRN.xck")).constData(), &st) != 0)
            return QByteArray();
        return QByteArray::number(qulonglong(st.st_ino)) + ' ' + QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.'
               + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
    }

    // Opens the stored submission from a copy of the storage folder elsewhere (which stays until
    // `removeCopy`), or from the storage folder itself. False when there is no stored manifest to open.
    // With `kept`, the copy made by an earlier reopen is opened as it is (an older version of the
    // storage folder, say a backup on a removable disk), with the entries it had then.
    bool reopen(bool fromCopy, bool kept = false)
    {
        QString from = folder();
        if (fromCopy && !kept) {
            QDir(copyFolder()).removeRecursively();
            copyTree(folder(), copyFolder());
            m_copyModel[0] = m_storedModel[0];
            m_copyModel[1] = m_storedModel[1];
        }
        if (fromCopy)
            from = copyFolder();
        if (!QFileInfo::exists(from + QStringLiteral("/VLMRN.xck")))
            return false;
        opener.takeStoredManifest(KindNew, from + QStringLiteral("/VLMRN.xck"));
        state.AnnexFolder = folder();  // the annex command computes it from the project
        syncModelWithClaims(from, fromCopy ? m_copyModel : m_storedModel);
        manager.load();
        return true;
    }
    void removeCopy() { QDir(m_root + QStringLiteral("/removable")).removeRecursively(); }

    // ---- the oracle

    // The stored claims "material/name" by material and row ("" for none).
    QVector<QStringList> claims() const
    {
        QVector<QStringList> out(2);
        attachments::XmlDocument doc;
        if (!doc.load(folder() + QStringLiteral("/VLMRN.xck")))
            return out;
        const QVector<attachments::XmlNode*> materials = attachments::MaterialsOf(doc);
        const int indices[2] = {0, 15};
        for (int m = 0; m < 2; ++m) {
            if (indices[m] >= materials.size())
                continue;
            for (attachments::XmlNode* e : attachments::EntriesOf(*materials[indices[m]])) {
                const QString url = attachments::ChildText(*e, QStringLiteral("fileUrl"));
                out[m] << (attachments::IsStoredLink(url) ? attachments::StoredNameOf(url) : QString());
            }
        }
        return out;
    }
    QString materialName(int material) const
    {
        return material == Fixed ? QStringLiteral("申请登记书") : QStringLiteral("其他材料");
    }

private:
    static QString folded(const QString& s) { return s.toCaseFolded(); }

    int nextId() { return ++m_ids; }
    bool validRow(int material, int row) const { return row >= 0 && row < m_model[material].size(); }
    void fail(const QString& what)
    {
        if (fault.isEmpty())
            fault = what;
    }
    void select(int material, int row)
    {
        manager.selectMaterial(material == Fixed ? 0 : 15);
        manager.entryRow = row;
    }

    // The faults of the stored claims judged against a model: `current` for the model of this store.
    QString claimFault(const QVector<ModelEntry>* models, bool current, bool faulty, bool interrupted,
                       QStringList* listed) const
    {
        const QVector<QStringList> stored = claims();
        for (int m = 0; m < 2; ++m) {
            const QVector<ModelEntry>& model = models[m];
            if (current && stored[m].size() != model.size())
                return QStringLiteral("the stored manifest has %1 entries in %2, the model %3")
                    .arg(stored[m].size()).arg(materialName(m)).arg(model.size());
            for (int row = 0; row < stored[m].size() && row < model.size(); ++row) {
                const QString name = stored[m][row];
                const ModelEntry& e = model[row];
                if (name.isEmpty()) {
                    if (current && e.hasCopy && !e.source.isEmpty() && (e.stored || !QFileInfo::exists(e.source))
                        && !interrupted)
                        return QStringLiteral("%1 row %2 lost its copy").arg(materialName(m)).arg(row + 1);
                    continue;
                }
                *listed << name;
                if (name.startsWith(QLatin1Char('.')))
                    return QStringLiteral("a temporary file is claimed: ") + name;
                QString path = folder() + QLatin1Char('/') + materialName(m) + QLatin1Char('/') + name;
                // A store stopped part way may leave a document waiting aside under a name that
                // carries its claimed name, for the repair before the next store to give back.
                if (!QFileInfo(path).isFile() && interrupted)
                    path = waitingAside(materialName(m), name);
                const QByteArray bytes = readFile(path);
                if (path.isEmpty() || !QFileInfo(path).isFile())
                    return QStringLiteral("claimed %1 is missing").arg(name);
                const QByteArray own = QStringLiteral("entry %1 version ").arg(e.id).toLatin1();
                if (!bytes.startsWith(own))
                    return QStringLiteral("%1 holds \"%2\", not entry %3's document")
                        .arg(name, QString::fromLatin1(bytes.left(bytes.indexOf('\n')))).arg(e.id);
                if (current && !faulty && !e.stored && QFileInfo(e.source).isFile() && bytes != e.bytes)
                    return QStringLiteral("%1 is not the current source of entry %2").arg(name).arg(e.id);
            }
        }
        return QString();
    }

    // The document waiting aside in the material's sub-folder that will get `name` back; "" for none.
    QString waitingAside(const QString& material, const QString& name) const
    {
        const QDir sub(folder() + QLatin1Char('/') + material);
        for (const QString& file : sub.entryList(QDir::Files | QDir::Hidden)) {
            const core::TemporaryName t = core::parseTemporaryName(file);
            if (t.temporary && t.purpose == core::TemporaryPurpose::Staged && t.targetName == name)
                return sub.filePath(file);
        }
        return QString();
    }

    // `written`: the store says it wrote its stored manifest; `changed`: the file is new.
    void check(bool faulty, bool interrupted, bool written, bool changed)
    {
        QStringList listed;
        QString claimsFault;
        if (written) {
            claimsFault = claimFault(m_model, true, faulty, interrupted, &listed);
        } else {
            // A stored manifest this store did not say it wrote speaks of the entries of the store
            // that did (written again to follow the documents it moved), or, when only the sync after
            // its rename failed, of this store's.
            claimsFault = claimFault(m_storedModel, false, faulty, interrupted, &listed);
            // Written again, it keeps the entries it had: one with other entries is this store's.
            const QVector<QStringList> stored = claims();
            bool otherEntries = false;
            for (int m = 0; m < 2; ++m)
                otherEntries = otherEntries || stored[m].size() != m_storedModel[m].size();
            if ((!claimsFault.isEmpty() || otherEntries) && changed) {
                QStringList current;
                const QString currentFault = claimFault(m_model, true, true, true, &current);
                if (currentFault.isEmpty()) {
                    claimsFault.clear();
                    listed = current;
                    written = true;
                } else if (otherEntries) {
                    claimsFault = currentFault;
                }
            }
        }
        if (!claimsFault.isEmpty())
            fail(claimsFault);
        // Titles stay unique within 其他材料.
        QStringList titles;
        manager.selectMaterial(15);
        for (const attachments::EntryRow& row : manager.entries) {
            if (titles.contains(folded(row.cells[2])))
                fail(QStringLiteral("two entries are titled ") + row.cells[2]);
            titles << folded(row.cells[2]);
        }
        if (!written)
            return;
        const QVector<QStringList> stored = claims();
        for (int m = 0; m < 2; ++m)
            for (int row = 0; row < stored[m].size() && row < m_model[m].size(); ++row)
                m_model[m][row].hasCopy = !stored[m][row].isEmpty();
        for (int m = 0; m < 2; ++m)
            m_storedModel[m] = m_model[m];
        const QByteArray list = readFile(folder() + QStringLiteral("/材料清单.txt"));
        QString expected = QStringLiteral("上报材料清单：\r\n");
        for (int i = 0; i < listed.size(); ++i)
            expected += QString::number(i + 1) + QStringLiteral("、") + listed[i] + QStringLiteral("\r\n");
        if (core::fromGbk(list) != expected && !faulty)
            fail(QStringLiteral("材料清单.txt does not list the claims"));
        if (interrupted)
            return;
        // Nothing in the folder but what is claimed, the text file, the list and the stored manifest.
        const QStringList extra = unclaimedIn(folder(), stored);
        if (!extra.isEmpty())
            fail(QStringLiteral("the folder holds what its list does not name: ") + extra.join(QStringLiteral(", ")));
    }

    // The files of a storage folder (relative paths) that are neither claimed by `stored` nor the text
    // file, the list or the stored manifest.
    QStringList unclaimedIn(const QString& at, const QVector<QStringList>& stored) const
    {
        QStringList extra;
        QDirIterator it(at, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(at).relativeFilePath(it.next());
            if (rel == QLatin1String("VLMRN.xck") || rel == QStringLiteral("材料清单.txt")
                || rel == QStringLiteral("探矿权新立申请登记书.txt"))
                continue;
            bool claimed = false;
            for (int m = 0; m < 2; ++m)
                for (const QString& name : stored[m])
                    claimed = claimed || (!name.isEmpty() && rel == materialName(m) + QLatin1Char('/') + name);
            if (!claimed)
                extra << rel;
        }
        return extra;
    }

    // After a stored submission was opened, the model's entries are those of its last store, each
    // linking its stored copy.
    void syncModelWithClaims(const QString& from, const QVector<ModelEntry>* storedModel)
    {
        const QVector<QStringList> stored = claimsIn(from);
        for (int m = 0; m < 2; ++m) {
            m_model[m] = storedModel[m];
            for (int row = 0; row < m_model[m].size(); ++row) {
                ModelEntry& e = m_model[m][row];
                e.hasCopy = false;
                e.source.clear();
                e.stored = false;
                if (row < stored[m].size() && !stored[m][row].isEmpty()) {
                    e.source = from + QLatin1Char('/') + materialName(m) + QLatin1Char('/') + stored[m][row];
                    e.bytes = readFile(e.source);
                    e.stored = true;
                    e.hasCopy = from == folder();
                }
            }
        }
    }
    QVector<QStringList> claimsIn(const QString& from) const
    {
        QVector<QStringList> out(2);
        attachments::XmlDocument doc;
        if (!doc.load(from + QStringLiteral("/VLMRN.xck")))
            return out;
        const QVector<attachments::XmlNode*> materials = attachments::MaterialsOf(doc);
        const int indices[2] = {0, 15};
        for (int m = 0; m < 2; ++m)
            for (attachments::XmlNode* e : attachments::EntriesOf(*materials[indices[m]])) {
                const QString url = attachments::ChildText(*e, QStringLiteral("fileUrl"));
                out[m] << (attachments::IsStoredLink(url) ? attachments::StoredNameOf(url) : QString());
            }
        return out;
    }

    // A storage folder a killed store left, repaired as opening it does; `written`: its stored manifest
    // is the one the whole store wrote (its entries are the model's); else it is that of the store
    // before, or written again meanwhile, with the entries of `before` and the claims `started` when
    // the store began. A claim of a stored entry that has the same document under the same name once
    // the store is through (its claims `now`) is never dropped meanwhile.
    QString killedFault(const QString& at, bool written, const QVector<ModelEntry>* before,
                        const QVector<QStringList>& started, const QVector<QStringList>& now) const
    {
        const QStringList materials = {materialName(Fixed), materialName(Other)};
        attachments::SettleStoreJournal(at, materials);
        attachments::RepairInterruptedStore(at, materials);
        QDirIterator it(at, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next().section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.')))
                return QStringLiteral("a hidden file is left: ") + QDir(at).relativeFilePath(it.filePath());
        const QString manifestPath = at + QStringLiteral("/VLMRN.xck");
        if (!QFileInfo::exists(manifestPath))
            return QString();
        const QVector<ModelEntry>* models = written ? m_model : before;
        const QVector<QStringList> stored = claimsIn(at);
        // Nothing is left that its stored manifest does not claim: the next store would leave it there.
        const QStringList extra = unclaimedIn(at, stored);
        if (!extra.isEmpty())
            return QStringLiteral("the folder holds what its stored manifest does not claim: ") + extra.first();
        for (int m = 0; m < 2; ++m) {
            if (stored[m].size() != models[m].size())
                return QStringLiteral("the stored manifest has %1 entries in %2, the model %3")
                    .arg(stored[m].size()).arg(materialName(m)).arg(models[m].size());
            for (int row = 0; row < stored[m].size(); ++row) {
                const QString name = stored[m][row];
                if (name.isEmpty() && !written && row < started[m].size() && !started[m][row].isEmpty()) {
                    for (int q = 0; q < m_model[m].size() && q < now[m].size(); ++q)
                        if (m_model[m][q].id == models[m][row].id && m_model[m][q].stored
                            && folded(now[m][q]) == folded(started[m][row]))
                            return QStringLiteral("the claim of %1 was dropped").arg(started[m][row]);
                }
                if (name.isEmpty())
                    continue;
                // A claim may miss its document, which a kill between a move and the write that
                // follows it leaves under its new name (opening the submission says it is missing);
                // it never names another entry's.
                const QString path = at + QLatin1Char('/') + materialName(m) + QLatin1Char('/') + name;
                if (!QFileInfo(path).isFile())
                    continue;
                const QByteArray bytes = readFile(path);
                if (!bytes.startsWith(QStringLiteral("entry %1 version ").arg(models[m][row].id).toLatin1()))
                    return QStringLiteral("%1 holds \"%2\", not entry %3's document")
                        .arg(name, QString::fromLatin1(bytes.left(bytes.indexOf('\n')))).arg(models[m][row].id);
            }
        }
        return QString();
    }

    // The folder as a kill leaves it: the same files (a kill changes no file's number, and the repair
    // may follow a file by its number), linked under a second folder.
    static void linkTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
                QDir().mkpath(target);
            else if (::link(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
                QFile::copy(path, target);
        }
    }

    static void copyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
            if (it.fileInfo().isDir())
                QDir().mkpath(target);
            else
                QFile::copy(path, target);
        }
    }

    // Every file outside the program folder's working and storage folders, with its bytes' hash.
    QMap<QString, QByteArray> outsideTree() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(m_root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        const QString program = m_root + QStringLiteral("/program/");
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(program + QStringLiteral("tempZip/")) || path.startsWith(folder() + QLatin1Char('/')))
                continue;
            out.insert(path, QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1));
        }
        return out;
    }

    QString m_root;
    QVector<ModelEntry> m_model[2];
    QVector<ModelEntry> m_storedModel[2];  // the model at the last store that wrote the stored manifest
    QVector<ModelEntry> m_copyModel[2];    // the stored model when the copy elsewhere was made
    int m_ids = 0;
    int m_versions = 0;
};

}  // namespace testing
