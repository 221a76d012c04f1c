/*
 * Reads and writes a store's journal as one compact JSON file in the storage folder, and reads the
 * device and inode numbers that identify files and folders. Every 64-bit number is kept as decimal
 * text, and every name read back must pass IsSafeNameComponent. A journal that fails any check
 * reads as none. The stored manifest bytes go as Base64 and the final digest as hex. The digest
 * and its removals are written only once the digest is known, and read only when their key is
 * present. JournalFileAt and JournalFilesIn use lstat, so a link never counts as the file it
 * points to, while FolderNumbers follows links.
 */
#include "attachments/StoreJournal.h"

#include "attachments/AttachmentPaths.h"
#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace attachments {

// The journal sits in the storage folder itself, beside the material sub-folders, under a dot
// name.
const QString StoreJournalName = QStringLiteral(".velmora-store-journal");

namespace {

// Numbers are written as text: JSON numbers lose the low bits of 64-bit values.
QJsonArray filesToJson(const QVector<JournalFile>& files)
{
    // Each file becomes an object with its material, its name and both numbers as decimal strings.
    // An empty vector gives an empty array.
    QJsonArray out;
    for (const JournalFile& f : files)
        out.append(QJsonObject{{QStringLiteral("material"), f.material},
                               {QStringLiteral("name"), f.name},
                               {QStringLiteral("device"), QString::number(f.device)},
                               {QStringLiteral("number"), QString::number(f.number)}});
    return out;
}

// The names a journal gives are checked as any name read from the folder: one safe component each.
bool filesFromJson(const QJsonValue& value, QVector<JournalFile>* files)
{
    if (!value.isArray())
        return false;
    // One bad item makes the whole array fail, and ReadStoreJournal then drops the journal, so
    // items already appended never reach a caller.
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject o = item.toObject();
        JournalFile f;
        f.material = o.value(QStringLiteral("material")).toString();
        f.name = o.value(QStringLiteral("name")).toString();
        bool deviceOk = false;
        bool numberOk = false;
        // QJsonValue::toString gives an empty string for a missing key or a JSON number, and
        // toULongLong then reports failure. A non-object item therefore fails here too.
        f.device = o.value(QStringLiteral("device")).toString().toULongLong(&deviceOk);
        f.number = o.value(QStringLiteral("number")).toString().toULongLong(&numberOk);
        if (!deviceOk || !numberOk || !IsSafeNameComponent(f.material) || !IsSafeNameComponent(f.name))
            return false;
        files->append(f);
    }
    return true;
}

}  // namespace

QString StoreJournalPath(const QString& folder)
{
    return folder + QLatin1Char('/') + StoreJournalName;
}

bool WriteStoreJournal(const QString& folder, const StoreJournal& journal)
{
    QJsonArray copies;
    for (const JournalCopy& c : journal.copies)
        copies.append(QJsonObject{{QStringLiteral("material"), c.material}, {QStringLiteral("name"), c.name}});
    // The folder's own numbers tie the journal to this folder. The manifest bytes go as Base64
    // because a JSON string cannot hold arbitrary bytes.
    QJsonObject root{{QStringLiteral("folderDevice"), QString::number(journal.folderDevice)},
                     {QStringLiteral("folderNumber"), QString::number(journal.folderNumber)},
                     {QStringLiteral("storedManifest"), QString::fromLatin1(journal.storedManifest.toBase64())},
                     {QStringLiteral("files"), filesToJson(journal.files)},
                     {QStringLiteral("copies"), copies}};
    // The digest and the removals are written together or not at all. ReadStoreJournal takes the
    // digest key as the sign that both are present.
    if (!journal.finalDigest.isEmpty()) {
        root.insert(QStringLiteral("finalDigest"), QString::fromLatin1(journal.finalDigest.toHex()));
        root.insert(QStringLiteral("removals"), filesToJson(journal.removals));
    }
    // The journal is written in one piece through core::writeFileAtomically, and the result of
    // that write is returned.
    return core::writeFileAtomically(StoreJournalPath(folder), QJsonDocument(root).toJson(QJsonDocument::Compact));
}

std::optional<StoreJournal> ReadStoreJournal(const QString& folder)
{
    QFile file(StoreJournalPath(folder));
    // A link at the journal's name is not read through, and a missing or unopenable file gives
    // none.
    if (QFileInfo(file.fileName()).isSymLink() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Malformed JSON yields an empty object, which then fails the storedManifest check below.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    StoreJournal journal;
    const QJsonValue manifest = root.value(QStringLiteral("storedManifest"));
    if (!manifest.isString() || !filesFromJson(root.value(QStringLiteral("files")), &journal.files))
        return std::nullopt;
    journal.storedManifest = QByteArray::fromBase64(manifest.toString().toLatin1());
    bool deviceOk = false;
    bool numberOk = false;
    journal.folderDevice = root.value(QStringLiteral("folderDevice")).toString().toULongLong(&deviceOk);
    journal.folderNumber = root.value(QStringLiteral("folderNumber")).toString().toULongLong(&numberOk);
    if (!deviceOk || !numberOk)
        return std::nullopt;
    const QJsonValue copies = root.value(QStringLiteral("copies"));
    if (!copies.isArray())
        return std::nullopt;
    // Copies are checked name by name, just like files. One unsafe name drops the whole journal.
    for (const QJsonValue& item : copies.toArray()) {
        const QJsonObject o = item.toObject();
        JournalCopy c{o.value(QStringLiteral("material")).toString(), o.value(QStringLiteral("name")).toString()};
        if (!IsSafeNameComponent(c.material) || !IsSafeNameComponent(c.name))
            return std::nullopt;
        journal.copies.append(c);
    }
    if (root.contains(QStringLiteral("finalDigest"))) {
        // A digest that decodes to no bytes counts as unreadable, because an empty finalDigest
        // means "not yet known".
        journal.finalDigest = QByteArray::fromHex(root.value(QStringLiteral("finalDigest")).toString().toLatin1());
        if (journal.finalDigest.isEmpty() || !filesFromJson(root.value(QStringLiteral("removals")), &journal.removals))
            return std::nullopt;
    }
    return journal;
}

std::optional<JournalFile> JournalFileAt(const QString& path, const QString& material)
{
    struct stat st {};
    // lstat reports a link as itself, so a link is not a regular file and gives none. st_ino is
    // the number that a rename keeps.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return JournalFile{material, QFileInfo(path).fileName(), quint64(st.st_dev), quint64(st.st_ino)};
}

bool FolderNumbers(const QString& folder, quint64* device, quint64* number)
{
    struct stat st {};
    // stat follows a link, so a folder reached through one gives the numbers of the folder it
    // points to.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *device = quint64(st.st_dev);
    *number = quint64(st.st_ino);
    return true;
}

bool IsOwnMaterialFolder(const QString& folder, const QString& material)
{
    const QFileInfo sub(folder + QLatin1Char('/') + material);
    // The sub-folder must not be a link itself, and must resolve to exactly the folder's resolved
    // path plus the material. For example, with /a linked to /b and material M, /a/M must resolve
    // to /b/M.
    return IsSafeNameComponent(material) && sub.isDir() && !sub.isSymLink()
           && sub.canonicalFilePath() == QFileInfo(folder).canonicalFilePath() + QLatin1Char('/') + material;
}

QVector<JournalFile> JournalFilesIn(const QString& folder, const QString& material)
{
    QVector<JournalFile> out;
    const QString sub = folder + QLatin1Char('/') + material;
    if (!IsOwnMaterialFolder(folder, material))
        return out;
    // Dot-named and system files are listed too. Sub-folders are excluded by QDir::Files, and
    // links are dropped by JournalFileAt.
    for (const QString& name : QDir(sub).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (const auto file = JournalFileAt(sub + QLatin1Char('/') + name, material))
            out.append(*file);
    return out;
}

}  // namespace attachments
