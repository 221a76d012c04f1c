/*
 * Keeps, as attributes on a manifest's XML nodes, where a document was last copied and a stamp of
 * that copy. The stamp is the copy's size and modification time in nanoseconds, taken with lstat,
 * so a link has no stamp. An entry holds one path with its stamp. A material holds many path and
 * stamp triples in one blank-separated attribute, with each path percent-encoded. Readers return
 * an empty value for anything that does not parse or match. Setters return whether they changed
 * the node.
 */
#include "attachments/StoreRecord.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <sys/stat.h>

namespace attachments {

namespace {

const QString kRecord = QStringLiteral("storedCopy");
// "<size> <nanoseconds> <path>": the stamp of the copy at that path.
const QString kStamp = QStringLiteral("storedCopyStamp");

// On the material: "<size> <nanoseconds> <path>" for each copy, one after the other, each path
// percent-encoded (no blank in it).
const QString kStamps = QStringLiteral("storedCopyStamps");

// An empty path or an unknown stamp gives empty text, and SetRecordedCopy then removes the stamp
// attribute.
QString stampText(const QString& path, const CopyStamp& stamp)
{
    if (path.isEmpty() || !stamp.known())
        return QString();
    return QString::number(stamp.size) + QLatin1Char(' ') + QString::number(stamp.modified) + QLatin1Char(' ') + path;
}

}  // namespace

CopyStamp StampOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return CopyStamp();
    // The time is seconds times 10^9 plus nanoseconds, so 1 s and 5 ns gives 1000000005. A failed
    // lstat or a non-regular file gives a default stamp.
    return CopyStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

QString RecordedCopy(const XmlNode& entry)
{
    return entry.attribute(kRecord);
}

CopyStamp RecordedStamp(const XmlNode& entry)
{
    const QString text = entry.attribute(kStamp);
    const QString path = RecordedCopy(entry);
    bool sized = false;
    bool timed = false;
    // The path is everything after the second blank, so a path containing blanks still compares
    // whole. For example, "12 3 /a b" gives size 12, time 3 and path "/a b".
    const qint64 size = text.section(QLatin1Char(' '), 0, 0).toLongLong(&sized);
    const qint64 modified = text.section(QLatin1Char(' '), 1, 1).toLongLong(&timed);
    // (A stamp of another path: the record was changed without it.)
    if (!sized || !timed || size < 0 || path.isEmpty() || text.section(QLatin1Char(' '), 2) != path)
        return CopyStamp();
    return CopyStamp{size, modified};
}

bool SetRecordedCopy(XmlNode& entry, const QString& path, const CopyStamp& stamp)
{
    const QString stamped = stampText(path, stamp);
    // When both attributes already hold these values nothing is touched, so false means the node
    // is unchanged.
    if (RecordedCopy(entry) == path && entry.attribute(kStamp) == stamped)
        return false;
    if (path.isEmpty())
        entry.removeAttribute(kRecord);
    else
        entry.setAttribute(kRecord, path);
    if (stamped.isEmpty())
        entry.removeAttribute(kStamp);
    else
        entry.setAttribute(kStamp, stamped);
    return true;
}

QString RecordedCopyIn(const XmlNode& entry, const QString& subFolder)
{
    const QString record = RecordedCopy(entry);
    if (record.isEmpty())
        return QString();
    const QFileInfo info(record);
    const QString name = info.fileName();
    // Only an absolute record naming a file directly in subFolder, with a safe name that
    // core::parseTemporaryName does not mark temporary, yields its name. With subFolder /s/M, the
    // record /s/M/x.pdf gives x.pdf and /s/N/x.pdf gives empty.
    if (!info.isAbsolute() || !IsSafeNameComponent(name) || core::parseTemporaryName(name).temporary
        || QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QFileInfo(subFolder).absoluteFilePath()))
        return QString();
    return name;
}

CopyStamps RecordedStamps(const XmlNode& material)
{
    CopyStamps stamps;
    const QStringList fields = material.attribute(kStamps).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Fields are read in threes. One or two fields left over at the end are ignored, and a bad
    // triple is skipped alone.
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
        bool sized = false;
        bool timed = false;
        const CopyStamp stamp{fields[i].toLongLong(&sized), fields[i + 1].toLongLong(&timed)};
        // Paths are percent-encoded when written, so the split on blanks cannot cut a path apart.
        const QString path = QUrl::fromPercentEncoding(fields[i + 2].toLatin1());
        if (sized && timed && stamp.known() && QFileInfo(path).isAbsolute())
            stamps.insert(path, stamp);
    }
    return stamps;
}

bool SetRecordedStamps(XmlNode& material, const CopyStamps& stamps)
{
    QStringList fields;
    // Unknown stamps and empty paths are left out. An empty result removes the attribute instead
    // of writing empty text.
    for (auto it = stamps.cbegin(); it != stamps.cend(); ++it)
        if (it->known() && !it.key().isEmpty())
            fields << QString::number(it->size) << QString::number(it->modified)
                   << QString::fromLatin1(QUrl::toPercentEncoding(it.key()));
    const QString text = fields.join(QLatin1Char(' '));
    if (material.attribute(kStamps) == text)
        return false;
    if (text.isEmpty())
        material.removeAttribute(kStamps);
    else
        material.setAttribute(kStamps, text);
    return true;
}

bool DropRecords(XmlDocument& manifest)
{
    bool dropped = false;
    // Each material's stamps and each entry's record are cleared. The call sits left of ||, so it
    // runs for every node even after an earlier one has changed.
    for (XmlNode* m : MaterialsOf(manifest)) {
        dropped = SetRecordedStamps(*m, CopyStamps()) || dropped;
        for (XmlNode* e : EntriesOf(*m))
            dropped = SetRecordedCopy(*e, QString()) || dropped;
    }
    return dropped;
}

}  // namespace attachments
