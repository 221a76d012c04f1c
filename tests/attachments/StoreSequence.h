#pragma once
// Sequences of the attachment manager's actions across stores, with an exact oracle. Every source
// document holds bytes that name its entry and version ("entry 7 version 3"); a model follows which
// entry stands at which row of each material through additions and deletions. After each store the
// storage folder is judged against the model:
// - every document the stored manifest claims exists and holds bytes of the entry at its row: its
//   current source when that could be read and nothing failed, else an earlier version of its own;
// - 材料清单.txt lists exactly the claims, and nothing else is in the folder but the text file, the
//   list, VLMRN.xck and the user's own files (after a store that was not stopped part way);
// - an entry that had a copy and still links a source the store could not read keeps a copy;
// - every file the user put into the storage folder (at its top, in a material's folder, in a folder
//   of the user's) is there with its bytes, whatever the store did, a store that linked nothing
//   included: that one leaves the user's files alone, and no folder when there are none;
// - nothing outside the working folder and the storage folder changed;
// - a stored document the user changed is never lost: it stays the entry's document while the entry
//   keeps it, and once a store replaces or removes it, it is out of the folder, in a folder beside it
//   ("<folder>.未整理N") under its path, named by the store (after a kill, by the next start), and the
//   user's from then on; so is a stored document no store could show to be its own copy (a run that
//   ended with the stamps beside the folder gone); nothing else of the store's is beside the folder.
// Used by the sequence table (tst_storesequences) and the sequence fuzz harness.
#include "FileSizeLimit.h"
#include "FolderState.h"
#include "SequenceSubmission.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "attachments/AttachmentManager.h"
#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/StorageFolder.h"
#include "attachments/StoredSubmission.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/CopyStampFile.h"
#include "folderreplacement/EntryPath.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/SetAsideLeftovers.h"
#include "shell/AppState.h"
#include "shell/SubmissionService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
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
        QByteArray bytes;    // what the source held when linked last (a stored document: as last edited)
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

    // (The temporary folders' own removal reads names as text: the user's names that are not go here.)
    ~StoreSequence()
    {
        if (m_namesNotText)
            removeFolderBytes(m_root);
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

    // 保 存, and the removal of the old folder it leaves running.
    void save()
    {
        manager.save();
        core::waitForFolderRemovals();
    }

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
    // The user writes a file of their own into the storage folder: at its top (0), in the fixed
    // material's folder (1), in 其他材料's (2), or in a folder of their own (3). Its name (`kind`) is
    // text (0), Latin-1 (1), GBK (2, as an archive made on Windows unpacks), in a folder of a GBK name
    // (3), or a stored document's name in another letter case (4, beside it; text where there is none).
    // Only the last may be a name a store writes.
    void userFile(int where, int kind = 0)
    {
        static const char* const folders[] = {"", "申请登记书/", "其他材料/", "我的资料/"};
        const int n = ++m_userFileCount;
        QByteArray relative = folders[qBound(0, where, 3)];
        switch (kind) {
        case 1: relative += "caf\xe9" + QByteArray::number(n) + ".txt"; break;
        case 2: relative += "\xd5\xd5\xc6\xac" + QByteArray::number(n) + ".jpg"; break;
        case 3: relative += "\xce\xd2\xb5\xc4/\xe9" + QByteArray::number(n) + ".txt"; break;
        default: relative += QStringLiteral("用户文件%1.txt").arg(n).toUtf8(); break;
        }
        if (kind == 4) {
            // (In the material's folder asked for; at the top or in their own folder, in either.)
            const QVector<QStringList> stored = claims();
            QByteArray beside;
            for (int m = 0; m < 2 && beside.isEmpty(); ++m)
                for (const QString& name : stored[m])
                    if (beside.isEmpty() && !name.isEmpty() && (where == 0 || where == 3 || where == 1 + m))
                        beside = (materialName(m) + QLatin1Char('/') + otherCase(name)).toUtf8();
            if (!beside.isEmpty())
                relative = beside;
        }
        const QByteArray bytes = QStringLiteral("the user's file %1\n").arg(n).toUtf8();
        m_namesNotText = m_namesNotText || (kind >= 1 && kind <= 3);
        QDir().mkpath(folder());
        writeFileBytes(folder(), relative, bytes);
        m_userFiles.insert(relative, bytes);
    }
    // Three entries linked (the fixed material's and two of 其他材料) and stored.
    void storeThree()
    {
        add();
        add();
        link(Fixed, 0);
        link(Other, 0);
        link(Other, 1);
        store();
    }
    // 清除附件 on every linked entry.
    void clearAll()
    {
        for (int m = 0; m < 2; ++m)
            for (int row = 0; row < rows(m); ++row)
                clear(m, row);
    }
    // The storage folder goes, with the user's files in it.
    void wipe()
    {
        removeFolderBytes(folder());
        m_userFiles.clear();
        m_edits.clear();
        m_unproven.clear();
    }

    // The user changes the stored document of the entry: written over in place (0), saved by an editor
    // as a new file renamed over it (1), or written over with other bytes of the same size (2).
    void editStored(int material, int row, int how)
    {
        if (!validRow(material, row))
            return;
        const QStringList stored = claims()[material];
        if (row >= stored.size() || stored[row].isEmpty())
            return;
        const QString path = folder() + QLatin1Char('/') + materialName(material) + QLatin1Char('/') + stored[row];
        if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
            return;
        const QByteArray was = readFile(path);
        QByteArray bytes = QStringLiteral("the user's edit %1 of %2\n").arg(++m_editCount).arg(stored[row]).toUtf8();
        if (how % 3 == 2)
            bytes = QByteArray("edit ") + QByteArray::number(m_editCount) + QByteArray(qMax<qsizetype>(was.size(), 12), 'e');
        if (how % 3 == 2)
            bytes.truncate(qMax<qsizetype>(was.size(), 12));
        if (how % 3 == 1) {
            const QString saved = path + QStringLiteral(".saving");
            writeFile(saved, bytes);
            QFile::remove(path);
            QFile::rename(saved, path);
        } else {
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                return;
        }
        // (An earlier edit of the user's that this one writes over is the user's own doing, not a loss.)
        m_edits.remove(was);
        m_unproven.remove(was);
        // (The document is the one the stored manifest claims for the entry the last store wrote it for,
        // whichever row of the list that entry has now, or none where it was deleted since.)
        m_edits.insert(bytes, row < m_storedModel[material].size() ? m_storedModel[material][row].id
                                                                   : m_model[material][row].id);
        // (An entry opened from the folder links this very file: what it held before is no longer what the
        // entry links. One opened from a copy elsewhere still links the copy.)
        for (ModelEntry& e : m_model[material])
            if (e.stored && e.source == path)
                e.bytes = bytes;
    }

    // The run ends (its working folders go, as the next start removes them) and the next run opens
    // the stored submission from its storage folder. Nothing happens while there is none. `unstamped`:
    // the stamps kept beside the folder are gone too, as for a folder an earlier version stored, one put
    // back from a backup, or another user's: no stored document can be shown to be a store's copy, and
    // none may be lost.
    void endRun(bool unstamped = false)
    {
        if (unstamped && QFileInfo::exists(folder() + QStringLiteral("/VLMRN.xck"))) {
            QFile::remove(core::folderPlacesFor(folder()).stamps);
            const QVector<QStringList> stored = claims();
            for (int m = 0; m < 2; ++m)
                for (int row = 0; row < stored[m].size(); ++row) {
                    const QString path = folder() + QLatin1Char('/') + materialName(m) + QLatin1Char('/') + stored[m][row];
                    const QFileInfo info(path);
                    if (stored[m][row].isEmpty() || !info.isFile() || info.isSymLink())
                        continue;
                    const QByteArray bytes = readFile(path);
                    if (!m_edits.contains(bytes) && row < m_storedModel[m].size())
                        m_unproven.insert(bytes, m_storedModel[m][row].id);
                }
        }
        if (!QFileInfo::exists(folder() + QStringLiteral("/VLMRN.xck")))
            return;
        QDir(state.programFolder + QStringLiteral("/tempZip")).removeRecursively();
        for (int k = 1; k <= 7; ++k)
            QDir().mkpath(state.KindWorkFolder[k]);
        state.AnnexSourceFolder[KindNew].clear();
        manager.load();
        reopen(false);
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
        const ByteTree beforeTree = byteTreeOf(folder());
        m_filesBefore = fileIdentities();
        prompter.asked.clear();
        if (interruptAt > 0)
            core::interruptFileOperationAt(interruptAt);
        {
            std::optional<FileSizeLimit> full;
            if (limit)
                full.emplace(rlim_t(*limit));
            manager.save();
            // (The old folder is removed after the message, off the window's thread.)
            core::waitForFolderRemovals();
        }
        operations = core::fileOperationsSoFar();
        core::interruptFileOperationAt(0);
        if (outsideTree() != outside)
            fail(QStringLiteral("a file outside the working and storage folders changed"));
        // A store that went on to its end leaves nothing of its own beside the folder (one stopped
        // part way may, for the next store to put right).
        if (interruptAt == 0 && !besideFolder().isEmpty())
            fail(QStringLiteral("the store left beside the folder: ") + besideFolder().join(QStringLiteral(", ")));
        // A store that says it saved nothing changed nothing.
        bool nothingLinked = false;
        for (const AskedMessage& m : std::as_const(prompter.asked)) {
            // (With or without a stored submission it removed.)
            const bool told = m.text.startsWith(QStringLiteral("尚未链接")) || m.text.startsWith(QStringLiteral("因尚未链接"));
            nothingLinked = nothingLinked || told;
            if (m.text.contains(QStringLiteral("没有保存任何内容")) && !told
                && byteTreeOf(folder()) != beforeTree)
                fail(QStringLiteral("the store said it saved nothing, and the folder changed"));
        }
        settleEdits(nullptr, -1, storedManifestIdentity() == before);
        if (interruptAt == 0) {
            checkUsersFiles();
            // Nothing linked: the store's files go, the user's stay, and with none the folder goes.
            if (nothingLinked && filesOf(folder()) != m_userFiles)
                fail(QStringLiteral("nothing linked, and the folder holds other files than the user's"));
            if (nothingLinked && m_userFiles.isEmpty() && QFileInfo::exists(folder()))
                fail(QStringLiteral("nothing linked and nothing of the user's, and the folder stays"));
        }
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

    // 保 存, with the folder that holds the storage folder kept as it is before each of the store's file
    // operations, as a program killed there would leave it. Each kept folder is put right as the next
    // start does; the storage folder must then hold exactly what it held before the store or exactly
    // what the store meant to write, byte for byte, and nothing else of the store's may be left beside
    // it. Then the oracle of an ordinary store.
    void storeKilledAnywhere()
    {
        const ByteTree before = byteTreeOf(folder());
        QVector<ByteTree> kept;
        QVector<Times> keptTimes;
        core::setFileOperationObserver([&] {
            keptTimes.append(Times());
            kept << byteTreeOf(parentFolder(), &keptTimes.last());
        });
        store();
        core::setFileOperationObserver({});
        const ByteTree meant = byteTreeOf(folder());
        Times afterTimes;
        const ByteTree after = byteTreeOf(parentFolder(), &afterTimes);
        for (qsizetype i = 0; i < kept.size() && fault.isEmpty(); ++i) {
            layByteTree(kept[i], parentFolder(), keptTimes[i]);
            core::putRightReplacements(parentFolder());
            const QString what = killedFault(before, meant);
            if (!what.isEmpty())
                fail(QStringLiteral("killed before file operation %1: ").arg(i + 1) + what);
        }
        layByteTree(after, parentFolder(), afterTimes);
    }

    // 保 存 killed before its n-th file operation, then the next run: the working folders are gone (the
    // main window removes those a run that did not end left) and what the kill left beside the storage
    // folder is put right, which leaves it as it was before the store or as the store meant it. False
    // when the store made fewer file operations.
    bool storeKilledAt(int n)
    {
        int count = 0;
        ByteTree kept;
        Times keptTimes;
        bool taken = false;
        qsizetype shown = 0;  // the messages the store had shown when it was killed
        core::setFileOperationObserver([&] {
            if (++count == n) {
                kept = byteTreeOf(parentFolder(), &keptTimes);
                shown = prompter.asked.size();
                taken = true;
            }
        });
        prompter.asked.clear();
        const QByteArray identity = storedManifestIdentity();
        const ByteTree before = byteTreeOf(folder());
        m_filesBefore = fileIdentities();
        const QMap<QString, QByteArray> outside = outsideTree();
        manager.save();
        core::waitForFolderRemovals();
        core::setFileOperationObserver({});
        if (!taken) {
            // The store ended before the n-th operation: an ordinary store.
            if (outsideTree() != outside)
                fail(QStringLiteral("a file outside the working and storage folders changed"));
            settleEdits(nullptr, -1, storedManifestIdentity() == identity);
            checkUsersFiles();
            judge(identity, false, false);
            return false;
        }
        const ByteTree meant = byteTreeOf(folder());
        layByteTree(kept, parentFolder(), keptTimes);
        QDir(state.programFolder + QStringLiteral("/tempZip")).removeRecursively();
        for (int k = 1; k <= 7; ++k)
            QDir().mkpath(state.KindWorkFolder[k]);
        state.AnnexSourceFolder[KindNew].clear();
        core::putRightReplacements(parentFolder());
        const QString what = killedFault(before, meant);
        if (!what.isEmpty())
            fail(QStringLiteral("killed before file operation %1: ").arg(n) + what);
        // (What the store had not told before the kill, the next start names: the folders beside it.)
        const QStringList named = core::leftoversIn(parentFolder());
        settleEdits(&named, shown, byteTreeOf(folder()) == before);
        checkUsersFiles();
        if (meant != before && byteTreeOf(folder()) == meant) {
            const QVector<QStringList> stored = claims();
            for (int m = 0; m < 2; ++m) {
                for (int row = 0; row < stored[m].size() && row < m_model[m].size(); ++row)
                    m_model[m][row].hasCopy = !stored[m][row].isEmpty();
                m_storedModel[m] = m_model[m];
            }
        }
        return true;
    }

    // Every entry below a folder by relative path: a file with its bytes, a folder, or a link with
    // what it names. Empty when there is no folder.
    using Tree = QMap<QString, QByteArray>;
    // With `times`, the last change of every entry goes there.
    static Tree treeOf(const QString& root, QMap<QString, qint64>* times = nullptr) { return folderContent(root, true, times); }
    // The folder holds exactly `tree`.
    static void layTree(const Tree& tree, const QString& root, const QMap<QString, qint64>& times = {})
    {
        layFolderContent(tree, root, times);
    }
    // The same by the bytes of every name (names need not be text), as the kill oracle judges.
    using ByteTree = QMap<QByteArray, QByteArray>;
    using Times = QMap<QByteArray, qint64>;
    static ByteTree byteTreeOf(const QString& root, Times* times = nullptr) { return folderBytes(root, true, times); }
    static void layByteTree(const ByteTree& tree, const QString& root, const Times& times = {})
    {
        layFolderBytes(tree, root, times);
    }
    // What a kill left, once put right: "" when the storage folder is as it was before the store or as
    // the store meant it, and nothing else of the store's is beside it.
    QString killedFault(const ByteTree& before, const ByteTree& meant) const
    {
        const ByteTree now = byteTreeOf(folder());
        if (now != before && now != meant) {
            QStringList differ;
            for (const ByteTree* other : {&before, &meant})
                for (auto it = other->cbegin(); it != other->cend(); ++it)
                    if (now.value(it.key()) != it.value())
                        differ << core::nameText(it.key());
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                if (!before.contains(it.key()) && !meant.contains(it.key()))
                    differ << core::nameText(it.key());
            differ.removeDuplicates();
            return QStringLiteral("the storage folder is neither as before nor as meant: ") + differ.join(QStringLiteral(", "));
        }
        if (!besideFolder().isEmpty())
            return QStringLiteral("left beside the storage folder: ") + besideFolder().join(QStringLiteral(", "));
        // (Every edit of the user's, in the folder or kept beside it.)
        QSet<QByteArray> there;
        for (const QByteArray& bytes : filesOf(parentFolder()))
            there.insert(bytes);
        for (const QByteArray& bytes : m_kept)
            if (!there.contains(bytes))
                return QStringLiteral("a kept edit of the user's is lost");
        for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
            if (!there.contains(it.key()))
                return QStringLiteral("the user's edit of entry %1's document is lost").arg(it.value());
        for (auto it = m_unproven.cbegin(); it != m_unproven.cend(); ++it)
            if (!there.contains(it.key()))
                return QStringLiteral("entry %1's document, which the store could not show to be its own copy, is lost").arg(it.value());
        return QString();
    }
    // The entries beside the storage folder, in the folder that holds it.
    QStringList besideFolder() const
    {
        QStringList out = QDir(parentFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        out.removeAll(QFileInfo(folder()).fileName());
        // (The stamps of its copies are the folder's own, kept beside it.)
        out.removeAll(QFileInfo(core::folderPlacesFor(folder()).stamps).fileName());
        // (So are the folders a store kept the user's edits in: each holds edits, and nothing else.)
        out.removeIf([this](const QString& name) { return isKeptFolder(parentFolder() + QLatin1Char('/') + name); });
        return out;
    }
    // A folder beside the storage folder that a store kept edits in: "<folder>.未整理N", holding edits of
    // the user's (told or not) and nothing else.
    bool isKeptFolder(const QString& path) const
    {
        if (!path.startsWith(folder() + QStringLiteral(".未整理")) || !QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
            return false;
        const QMap<QByteArray, QByteArray> files = filesOf(path);
        for (const QByteArray& bytes : files)
            if (!m_edits.contains(bytes) && !m_unproven.contains(bytes) && !m_kept.values().contains(bytes))
                return false;
        return !files.isEmpty();
    }
    QString parentFolder() const { return m_root + QStringLiteral("/program/申报附件"); }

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
    // The name with the letter case of its extension turned ("a.pdf": "a.PDF", "a.PDF": "a.pdf").
    static QString otherCase(const QString& name)
    {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = name.mid(dot + 1);
        return name.left(dot + 1) + (extension == extension.toLower() ? extension.toUpper() : extension.toLower());
    }

    // The files below a folder with their bytes, by the bytes of the relative path.
    static QMap<QByteArray, QByteArray> filesOf(const QString& root)
    {
        QMap<QByteArray, QByteArray> out;
        const ByteTree tree = folderBytes(root);
        for (auto it = tree.cbegin(); it != tree.cend(); ++it)
            if (it.value().startsWith("file:"))
                out.insert(it.key(), it.value().mid(5));
        return out;
    }
    // After a store: every edit of the user's, and every document the store could not show to be its own
    // copy, is still in the folder as its entry's document, or kept out of it, in a folder beside it,
    // under its path there, named, and the user's from then on. The store's own message names it (that
    // folder and the path); after a kill (`named`: the folders the next start names), the messages it had
    // shown before (`shown`) or else the next start.
    // `storedUnchanged`: the store left the stored manifest as it was, so its claims still speak of the
    // entries of the store that wrote it, whatever the user has deleted or cleared since.
    void settleEdits(const QStringList* named = nullptr, qsizetype shown = -1, bool storedUnchanged = false)
    {
        if (m_edits.isEmpty() && m_unproven.isEmpty())
            return;
        const QMap<QByteArray, QByteArray> files = filesOf(folder());
        const QVector<QStringList> stored = claims();
        // (By the folder and its path below it, in the note on edits kept, or on documents kept that the
        // store could not show to be its own copies; a note cut short names only some.)
        const qsizetype seen = shown < 0 ? prompter.asked.size() : qMin(shown, prompter.asked.size());
        // (A folder the store did not fill as it meant, set aside with all it holds, is named as that.)
        auto toldByStore = [&](const QString& keptFolder, const QByteArray& at) {
            for (qsizetype i = 0; i < seen; ++i) {
                const QString& text = prompter.asked[i].text;
                for (const QString& heading : {QStringLiteral("以下文件在上次保存后被修改过"), QStringLiteral("以下文件无法确认是上次保存时写入的附件文件")}) {
                    const qsizetype note = text.indexOf(heading + QStringLiteral(",已移出存储目录,保留在【") + keptFolder + QStringLiteral("】中："));
                    if (note >= 0 && (text.indexOf(core::nameText(at), note) >= 0 || text.indexOf(QStringLiteral("等共"), note) >= 0))
                        return true;
                }
                if (text.contains(QStringLiteral("已改名保留")) && text.contains(keptFolder))
                    return true;
            }
            return false;
        };
        auto namedAtStart = [&](const QString& keptFolder) { return named && named->contains(keptFolder); };
        // The folders beside the storage folder that what the stores kept lies in, with their files.
        QMap<QString, QMap<QByteArray, QByteArray>> keptFolders;
        for (const QString& name : QDir(parentFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if ((parentFolder() + QLatin1Char('/') + name).startsWith(folder() + QStringLiteral(".未整理")))
                keptFolders.insert(parentFolder() + QLatin1Char('/') + name, filesOf(parentFolder() + QLatin1Char('/') + name));
        // Each edit, and each document the store could not show to be its own copy: still its entry's
        // document (one such document then has the stamp of the store that left it so), or kept beside the
        // folder and named, and the user's now; never lost, never kept inside the folder.
        auto judge = [&](QMap<QByteArray, int>& pending, const QString& what, bool keptOnce) {
            for (auto edit = pending.begin(); edit != pending.end();) {
                bool document = false;
                bool inFolder = false;
                const ModelEntry* owner = nullptr;  // the entry whose document it still is
                QByteArray path;                    // and its path below the folder
                for (auto it = files.cbegin(); it != files.cend(); ++it) {
                    if (it.value() != edit.key())
                        continue;
                    inFolder = true;
                    for (int m = 0; m < 2; ++m) {
                        const QVector<ModelEntry>& model = storedUnchanged ? m_storedModel[m] : m_model[m];
                        for (int row = 0; row < stored[m].size() && row < model.size(); ++row)
                            if (model[row].id == edit.value()
                                && it.key() == (materialName(m) + QLatin1Char('/') + stored[m][row]).toUtf8()) {
                                document = true;
                                owner = &model[row];
                                path = it.key();
                            }
                    }
                }
                // (Only a copy the store wrote anew, from a source elsewhere with these very bytes, has its
                // stamp: a file that was not in the folder before the store. One it left in place (a source
                // lying in the folder, an earlier copy kept when the new one failed, linked or carried into
                // the new folder as the file it was) has the stamp it had; and a store that left the stored
                // manifest as it was wrote no stamps at all.)
                if (document) {
                    const bool writtenAnew = owner && !owner->source.startsWith(folder() + QLatin1Char('/'))
                                             && owner->bytes == edit.key()
                                             && !m_filesBefore.contains(fileIdentity(QFile::encodeName(folder()) + '/' + path));
                    edit = keptOnce && !storedUnchanged && writtenAnew ? pending.erase(edit) : std::next(edit);
                    continue;
                }
                if (inFolder) {
                    fail(what.arg(edit.value()) + QStringLiteral(" is kept inside the folder"));
                    edit = pending.erase(edit);
                    continue;
                }
                QString keptIn;
                QByteArray at;
                for (auto kept = keptFolders.cbegin(); kept != keptFolders.cend() && keptIn.isEmpty(); ++kept)
                    for (auto it = kept->cbegin(); it != kept->cend(); ++it)
                        if (it.value() == edit.key()) {
                            keptIn = kept.key();
                            at = it.key();
                        }
                if (keptIn.isEmpty()) {
                    fail(what.arg(edit.value()) + QStringLiteral(" is lost"));
                    edit = pending.erase(edit);
                    continue;
                }
                if (!toldByStore(keptIn, at) && !namedAtStart(keptIn))
                    fail(what.arg(edit.value())
                         + QStringLiteral(" was kept as %1 and not named").arg(keptIn + QLatin1Char('/') + core::nameText(at)));
                m_kept.insert(QFile::encodeName(QFileInfo(keptIn).fileName()) + '/' + at, edit.key());
                edit = pending.erase(edit);
            }
        };
        judge(m_edits, QStringLiteral("the user's edit of entry %1's document"), false);
        judge(m_unproven, QStringLiteral("entry %1's document, which the store could not show to be its own copy,"),
              named == nullptr);
    }

    // A file's identity on its disk ("" for none), and those of every file in the folder.
    static QByteArray fileIdentity(const QByteArray& path)
    {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            return QByteArray();
        return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
    }
    QSet<QByteArray> fileIdentities() const
    {
        QSet<QByteArray> out;
        for (const QByteArray& path : filesOf(folder()).keys())
            out.insert(fileIdentity(QFile::encodeName(folder()) + '/' + path));
        return out;
    }

    void checkUsersFiles()
    {
        const ByteTree now = folderBytes(folder());
        for (auto it = m_userFiles.cbegin(); it != m_userFiles.cend(); ++it)
            if (now.value(it.key()) != "file:" + it.value())
                fail(QStringLiteral("the user's file %1 is gone or changed").arg(core::nameText(it.key())));
        const ByteTree beside = folderBytes(parentFolder());
        for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it)
            if (beside.value(it.key()) != "file:" + it.value())
                fail(QStringLiteral("the kept edit %1 is gone or changed").arg(core::nameText(it.key())));
    }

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
                const QString path = folder() + QLatin1Char('/') + materialName(m) + QLatin1Char('/') + name;
                const QByteArray bytes = readFile(path);
                if (!QFileInfo(path).isFile())
                    return QStringLiteral("claimed %1 is missing").arg(name);
                const QByteArray own = QStringLiteral("entry %1 version ").arg(e.id).toLatin1();
                // (The user's edit of the entry's stored document is its document while it keeps it; so is
                // what the stored document it links holds: one in a copy of the folder as it was opened (an
                // edit the user has since written over in the folder itself too), one in the folder as the
                // user last left it.)
                if (m_edits.value(bytes, 0) == e.id || (e.stored && bytes == e.bytes))
                    continue;
                if (!bytes.startsWith(own))
                    return QStringLiteral("%1 holds \"%2\", not entry %3's document")
                        .arg(name, QString::fromLatin1(bytes.left(bytes.indexOf('\n')))).arg(e.id);
                if (current && !faulty && !e.stored && QFileInfo(e.source).isFile() && bytes != e.bytes)
                    return QStringLiteral("%1 is not the current source of entry %2").arg(name).arg(e.id);
            }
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
            for (int row = 0; row < stored[m].size() && row < m_model[m].size(); ++row) {
                ModelEntry& e = m_model[m][row];
                e.hasCopy = !stored[m][row].isEmpty();
                // (An entry that links a stored document links it where the store put it: one of the folder
                // under the name it has now, one of a copy elsewhere in the folder, once it was stored from
                // there. A store that failed part way may have kept an earlier copy for the latter: that one
                // still links the copy.)
                if (e.stored && e.hasCopy && (!faulty || e.source.startsWith(folder() + QLatin1Char('/'))))
                    e.source = folder() + QLatin1Char('/') + materialName(m) + QLatin1Char('/') + stored[m][row];
            }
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
        for (const QByteArray& path : filesOf(at).keys()) {
            const QString rel = core::nameText(path);
            if (rel == QLatin1String("VLMRN.xck") || rel == QStringLiteral("材料清单.txt")
                || rel == QStringLiteral("探矿权新立申请登记书.txt") || m_userFiles.contains(path))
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
            if (path.startsWith(program + QStringLiteral("tempZip/")) || path.startsWith(folder() + QLatin1Char('/'))
                || path.startsWith(parentFolder() + QStringLiteral("/.velmora-")) || path.startsWith(folder() + QStringLiteral(".未整理")))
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
    QMap<QByteArray, QByteArray> m_userFiles;  // the user's own files in the storage folder, by relative path
    int m_userFileCount = 0;
    QMap<QByteArray, int> m_edits;  // the user's edits of stored documents still to be judged: bytes, entry id
    // What the stores kept beside the folder (edits, and documents they could not show to be their own
    // copies), by path in its folder, with their bytes.
    QMap<QByteArray, QByteArray> m_kept;
    // Stored documents no store could show to be its own copies since, still to be judged: bytes, entry id.
    QMap<QByteArray, int> m_unproven;
    QSet<QByteArray> m_filesBefore;  // the identities of the folder's files before the last store
    int m_editCount = 0;
    bool m_namesNotText = false;  // the user wrote names that are not UTF-8
};

}  // namespace testing
