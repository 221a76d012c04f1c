// An attachment manifest from outside: the input is the kind's working manifest and also the stored
// manifest "VLMRN.xck" a previous store left in the storage folder (with the documents it claims).
// The attachment manager then edits it (links chosen and cleared, entries added, renamed and
// deleted, with every answer), stores the submission, opens the stored copy again, stores again.
// Without a script the edits below run; a script follows the manifest after a NUL byte, which no
// manifest holds.
//
// Checks:
// - a manifest that loads comes back byte for byte from a load and a save that change nothing;
// - a manifest the program saved loads again (the working manifest after every edit, the stored one
//   after every store);
// - the stored manifest claims only regular files inside the storage folder, and 材料清单.txt lists
//   exactly what it claims;
// - nothing outside the working folders and the storage folder (with the stamps of its copies and the
//   folders a store kept documents in beside it) changes: the linked documents, the templates, a neighbouring storage folder, the folders above.
#include "FuzzSupport.h"
#include "ScriptedPrompter.h"
#include "SequenceSubmission.h"

#include "attachments/AttachmentManager.h"
#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/StorageFolder.h"
#include "attachments/StoredManifest.h"
#include "attachments/StoredSubmission.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"
#include "folderreplacement/FolderReplacement.h"
#include "shell/AppState.h"
#include "shell/SubmissionService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <initializer_list>

#include <sys/stat.h>

using namespace attachments;

namespace {

const QString kProject = QStringLiteral("某项目");

using StandInSubmission = testing::SequenceSubmission;

QString root()
{
    return fuzz::scratchFolder();
}
QString programFolder()
{
    return root() + QStringLiteral("/program");
}
QString documentPath(const QString& name)
{
    return root() + QStringLiteral("/docs/") + name;
}

void writeOrFail(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    fuzz::require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
                  "cannot write a file of the fixture");
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What lies outside the working and storage folders: linked documents (one with no extension, one
// reached through a link), the templates, a neighbouring storage folder with a document, a file
// beside the program folder. Laid out once.
void layOutOnce()
{
    static const bool done = [] {
        writeOrFail(documentPath(QStringLiteral("a.pdf")), QByteArray(1500, 'a'));
        writeOrFail(documentPath(QStringLiteral("b.JPG")), QByteArray(700, 'b'));
        writeOrFail(documentPath(QStringLiteral("scan")), QByteArray(300, 'c'));
        writeOrFail(root() + QStringLiteral("/outside/secret.pdf"), "secret\r\n");
        QFile::link(root() + QStringLiteral("/outside/secret.pdf"), documentPath(QStringLiteral("linked.pdf")));
        writeOrFail(programFolder() + QStringLiteral("/xmlmb/VLMRNXL.xml"), "<?xml version=\"1.0\"?><offer a=\"\" b=\"探矿权新立申请登记书\"/>");
        writeOrFail(programFolder() + QStringLiteral("/申报附件/新立(邻居)/其他材料/邻居.pdf"), "neighbour\r\n");
        return true;
    }();
    (void)done;
}

// A folder beside the storage folder that a store kept documents in ("<folder>.未整理N"), by its path
// relative to the scratch folder.
bool isKeptFolder(const QString& relative, const QString& target)
{
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]*$"));
    const QString prefix = target + QStringLiteral(".未整理");
    return relative.startsWith(prefix) && number.match(relative.mid(prefix.size())).hasMatch();
}

bool excluded(const QString& relative, const QString& target)
{
    for (const QString& own : {QStringLiteral("program/tempZip"), target})
        if (relative == own || relative.startsWith(own + QLatin1Char('/')))
            return true;
    // (So are the folders beside it that a store kept the stored documents it could not show to be its
    // own copies in: laid out here without stamps, they are the user's files, kept out of the folder.)
    if (isKeptFolder(relative.section(QLatin1Char('/'), 0, int(target.count(QLatin1Char('/')))), target))
        return true;
    // (The stamps of the storage folder's copies, kept beside it, are the folder's own.)
    if (relative == QDir(root()).relativeFilePath(core::folderPlacesFor(root() + QLatin1Char('/') + target).stamps))
        return true;
    return relative == QLatin1String("docs/vanishing.pdf");
}

// Every entry below the scratch folder outside the working and storage folders, with what it is.
QMap<QString, QByteArray> outsidePicture(const QString& target)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root()).relativeFilePath(path);
        if (excluded(relative, target))
            continue;
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            out.insert(relative, "link " + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            out.insert(relative, "folder");
        else
            out.insert(relative, QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1));
    }
    return out;
}

// Which file a path names now: a write that replaced it gives another.
QByteArray fileIdentity(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(qulonglong(st.st_ino)) + ' ' + QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.'
           + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

void requireRoundTrip(const QByteArray& bytes, const char* what)
{
    XmlDocument doc;
    if (doc.parse(bytes))
        fuzz::require(doc.toBytes() == bytes, what);
}

struct Session {
    AppState state;
    testing::ScriptedPrompter prompter;
    StandInSubmission submission;
    Manifest manifest{state, prompter};
    StorageFolder storage{state, prompter, submission, manifest, AttachmentHooks()};
    AttachmentManager manager{state, prompter, manifest, storage};
    StoredSubmission opener{state, prompter, manifest};
    bool loaded = false;  // the working manifest loaded at the start

    explicit Session(int kind)
    {
        static const char* const keys[] = {"", "VLMRNXL", "VLMRNBG", "VLMRNYX", "VLMRNBL", "VLMRNDD", "VLMRNZR", "VLMRNZX"};
        state.programFolder = programFolder();
        for (int k = KindNew; k <= KindCount; ++k)
            state.KindKey[k] = QString::fromLatin1(keys[k]);
        state.CurrentKind = kind;
        state.AnnexKindWord = kindWord(kind);
        state.AnnexProject = kProject;
        state.AnnexApplicant = QStringLiteral("某公司");
        state.AnnexDate = QStringLiteral("2026年12月14日");
        state.AnnexFolder = folder();
        state.AnnexLimitMB = GetSizeLimitMB(kind);
    }
    QString folder() const
    {
        return programFolder() + QStringLiteral("/申报附件/") + kindWord(state.CurrentKind) + QLatin1Char('(') + kProject
               + QLatin1Char(')');
    }
    QString stored() const { return folder() + QLatin1Char('/') + StoredManifestName; }
    QString working() const { return manifest.workingPath(); }

    // A manifest the program saved loads again.
    void requireWorkingLoads(const char* what)
    {
        XmlDocument doc;
        if (loaded && QFileInfo::exists(working()))
            fuzz::require(LoadManifest(doc, working()), what);
    }

    // A stored manifest the store wrote claims only regular files inside the folder, and the list
    // names them.
    void requireStoredSound(const QByteArray& before)
    {
        const QByteArray now = fileIdentity(stored());
        if (now.isEmpty() || now == before)
            return;
        XmlDocument doc;
        fuzz::require(LoadManifest(doc, stored()), "the stored manifest does not load");
        requireRoundTrip(readAll(stored()), "the stored manifest does not come back byte for byte");
        for (XmlNode* m : MaterialsOf(doc)) {
            const QString material = ChildText(*m, QStringLiteral("fjmc"));
            for (XmlNode* e : EntriesOf(*m)) {
                const QString url = ChildText(*e, QStringLiteral("fileUrl"));
                if (url.isEmpty())
                    continue;
                fuzz::require(IsStoredLink(url), "the stored manifest keeps a link outside the folder: " + url);
                const QString name = StoredNameOf(url);
                fuzz::require(IsSafeNameComponent(material) && IsSafeNameComponent(name),
                              "the stored manifest claims a name that is no file of the folder: " + url);
                const QString path = folder() + QLatin1Char('/') + material + QLatin1Char('/') + name;
                fuzz::require(IsFileInsideFolder(path, folder()) && !QFileInfo(path).isSymLink(),
                              "the stored manifest claims a document that is not in the folder: " + material + '/' + name);
            }
        }
        const QString list = folder() + QLatin1Char('/') + MaterialListName;
        fuzz::require(readAll(list) == StorageFolder::MaterialListBytes(doc),
                      "材料清单.txt does not list what the stored manifest claims");
    }

    // The documents the input's stored manifest claims, as a previous store left them.
    void layOutStoredDocuments(const QByteArray& input)
    {
        XmlDocument doc;
        if (!doc.parse(input) || FindUnsafeName(doc, false, nullptr))
            return;
        int n = 0;
        for (XmlNode* m : MaterialsOf(doc))
            for (XmlNode* e : EntriesOf(*m)) {
                const QString url = ChildText(*e, QStringLiteral("fileUrl"));
                if (!IsStoredLink(url) || ++n > 8)
                    continue;
                QDir().mkpath(folder() + QLatin1Char('/') + ChildText(*m, QStringLiteral("fjmc")));
                QFile f(folder() + QLatin1Char('/') + ChildText(*m, QStringLiteral("fjmc")) + QLatin1Char('/')
                        + StoredNameOf(url));
                if (f.open(QIODevice::WriteOnly))
                    f.write("stored " + QByteArray::number(n));
            }
    }

    // A load and a save through the manager's operations that change nothing give the file back.
    void requireUneditedRoundTrip(const QByteArray& input)
    {
        XmlDocument doc;
        if (!LoadManifest(doc, working()))
            return;
        loaded = true;
        for (XmlNode* m : MaterialsOf(doc)) {
            const QVector<XmlNode*> entries = EntriesOf(*m);
            if (entries.isEmpty() || FindMaterial(doc, m->attribute(QStringLiteral("fjid"))) != m)
                continue;
            const EntryInfo first = EntryOf(*entries.first());
            if (!manifest.saveWjlbUrl(m->attribute(QStringLiteral("fjid")), first.number, first.url))
                return;  // not written (a name that does not read back): the file stays as it was
            fuzz::require(readAll(working()) == input, "a save that changed nothing changed the manifest");
            return;
        }
    }
};

// The edits, one byte each and its operands.
class Script {
public:
    explicit Script(const QByteArray& bytes) : m_bytes(bytes) {}
    bool atEnd() const { return m_at >= m_bytes.size(); }
    quint8 next() { return m_at < m_bytes.size() ? quint8(m_bytes[m_at++]) : 0; }
    QByteArray take(int n)
    {
        const QByteArray out = m_bytes.mid(m_at, n);
        m_at += out.size();
        return out;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

enum Op : quint8 {
    SelectMaterial,  // row (255: 其他材料)
    ChooseFile,      // row, document
    AddEntry,
    RenameEntry,     // row, length, UTF-8 bytes
    DeleteEntry,     // row, answer
    ClearLink,       // row, answer
    Store,
    SaveButton,
    OpenStored,
    Vanish,          // the vanishing document is removed
    OpCount
};

const QStringList& documents()
{
    static const QStringList names{QStringLiteral("a.pdf"),     QStringLiteral("b.JPG"),       QStringLiteral("scan"),
                                   QStringLiteral("linked.pdf"), QStringLiteral("vanishing.pdf"), QStringLiteral("missing.doc")};
    return names;
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out += char(v);
    return out;
}

// Without a script: every edit once, three stores with a reopen after each of the first two.
QByteArray defaultScript()
{
    const QByteArray rename = QStringLiteral("其他新增材料3").toUtf8();
    const QByteArray device = QByteArrayLiteral("con.doc");
    const int other = 255;
    QByteArray s;
    s += char(0);  // a new grant
    s += bytesOf({SelectMaterial, 0, ChooseFile, 0, 0});
    s += bytesOf({SelectMaterial, other, AddEntry, AddEntry, RenameEntry, 1, int(rename.size())}) + rename;
    s += bytesOf({AddEntry, ChooseFile, 0, 1, ChooseFile, 1, 4, ChooseFile, 2, 2, SaveButton, OpenStored,
                  SelectMaterial, other, Vanish, DeleteEntry, 0, 0, ClearLink, 0, 0, Store, OpenStored,
                  SelectMaterial, other, ChooseFile, 0, 3, DeleteEntry, 0, 1, RenameEntry, 0,
                  int(device.size())}) + device;
    s += bytesOf({SaveButton});
    return s;
}

core::MsgAnswer answerOf(quint8 b)
{
    return b % 2 == 0 ? core::MsgAnswer::Yes : core::MsgAnswer::No;
}

void run(Session& s, Script& script)
{
    // A few stores are enough for every path, and each copies every document: the run stays short.
    int steps = 0, stores = 0;
    while (!script.atEnd() && ++steps <= 48) {
        const quint8 op = script.next() % OpCount;
        AttachmentManager& m = s.manager;
        s.prompter.asked.clear();
        switch (op) {
        case SelectMaterial: {
            const quint8 row = script.next();
            if (row == 255) {
                for (int r = 0; r < m.materials.size(); ++r)
                    if (m.materials[r].cells[1] == OtherMaterialName)
                        m.selectMaterial(r);
            } else if (!m.materials.isEmpty()) {
                m.selectMaterial(row % m.materials.size());
            }
            break;
        }
        case ChooseFile: {
            const quint8 row = script.next();
            const QString document = documentPath(documents()[script.next() % documents().size()]);
            if (m.entries.isEmpty())
                break;
            s.prompter.fileAnswers.enqueue(document);
            m.clickEntry(row % m.entries.size(), 4);
            break;
        }
        case AddEntry:
            if (m.addEnabled)  // as the dialog's button
                m.addEntry();
            break;
        case RenameEntry: {
            const quint8 row = script.next();
            const QString text = QString::fromUtf8(script.take(script.next()));
            if (!m.entries.isEmpty() && m.startTitleEdit(row % m.entries.size(), 2))
                m.commitTitleEdit(text);
            break;
        }
        case DeleteEntry:
        case ClearLink: {
            const quint8 row = script.next();
            s.prompter.answers.enqueue(answerOf(script.next()));
            if (m.entries.isEmpty() || (op == DeleteEntry && !m.deleteEnabled))
                break;
            m.clickEntry(row % m.entries.size(), 2);
            op == DeleteEntry ? m.deleteEntry() : m.clearLink();
            break;
        }
        case Store:
        case SaveButton: {
            if (++stores > 4)
                break;
            const QByteArray before = fileIdentity(s.stored());
            op == Store ? void(s.storage.CopyAttachmentsToStorage()) : m.save();
            // (The old storage folder's removal, which a store leaves to run after it.)
            core::waitForFolderRemovals();
            s.requireStoredSound(before);
            break;
        }
        case OpenStored:
            if (s.opener.takeStoredManifest(s.state.CurrentKind, s.stored()))
                s.loaded = true;
            m.load();
            break;
        case Vanish:
            QFile::remove(documentPath(QStringLiteral("vanishing.pdf")));
            break;
        default:
            break;
        }
        s.prompter.answers.clear();
        s.prompter.fileAnswers.clear();
        s.requireWorkingLoads("a manifest the manager saved does not load");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    layOutOnce();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray input = nul < 0 ? bytes : bytes.left(nul);
    Script script(nul < 0 ? defaultScript() : bytes.mid(nul + 1));

    requireRoundTrip(input, "a manifest does not come back byte for byte");

    const int kind = KindNew + script.next() % KindCount;
    Session s(kind);
    QDir(programFolder() + QStringLiteral("/tempZip")).removeRecursively();
    QDir(s.folder()).removeRecursively();
    const QString target = QDir(root()).relativeFilePath(s.folder());
    for (const QString& name : QDir(QFileInfo(s.folder()).absolutePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (isKeptFolder(QFileInfo(target).path() + QLatin1Char('/') + name, target))
            QDir(QFileInfo(s.folder()).absolutePath() + QLatin1Char('/') + name).removeRecursively();
    writeOrFail(documentPath(QStringLiteral("vanishing.pdf")), QByteArray(900, 'v'));
    writeOrFail(s.working(), input);
    writeOrFail(s.stored(), input);
    s.layOutStoredDocuments(input);
    const QMap<QString, QByteArray> before = outsidePicture(target);

    s.requireUneditedRoundTrip(input);
    s.manager.load();
    run(s, script);

    fuzz::require(outsidePicture(target) == before, "a file outside the working and storage folders changed");
    if (!s.loaded)
        fuzz::require(readAll(s.working()) == input, "a manifest that does not load was changed");
    return 0;
}
