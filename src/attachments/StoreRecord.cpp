#include "attachments/StoreRecord.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <filesystem>

namespace attachments {

namespace {

const QString kRecord = QStringLiteral("storedCopy");
// "<size> <nanoseconds> <path>": the stamp of the copy at that path.
const QString kStamp = QStringLiteral("storedCopyStamp");

QString stampText(const QString& path, const CopyStamp& stamp)
{
    if (path.isEmpty() || !stamp.known())
        return QString();
    return QString::number(stamp.size) + QLatin1Char(' ') + QString::number(stamp.modified) + QLatin1Char(' ') + path;
}

}  // namespace

CopyStamp StampOf(const QString& path)
{
    namespace fs = std::filesystem;
    const fs::path file(path.toStdU16String());
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return CopyStamp();
    const std::uintmax_t size = fs::file_size(file, error);
    if (error)
        return CopyStamp();
    const fs::file_time_type modified = fs::last_write_time(file, error);
    if (error)
        return CopyStamp();
    const auto since = std::chrono::file_clock::to_sys(modified).time_since_epoch();
    return CopyStamp{qint64(size), qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count())};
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
    if (!info.isAbsolute() || !IsSafeNameComponent(name) || core::parseTemporaryName(name).temporary
        || QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QFileInfo(subFolder).absoluteFilePath()))
        return QString();
    return name;
}

bool DropRecords(XmlDocument& manifest)
{
    bool dropped = false;
    for (XmlNode* m : MaterialsOf(manifest))
        for (XmlNode* e : EntriesOf(*m))
            dropped = SetRecordedCopy(*e, QString()) || dropped;
    return dropped;
}

}  // namespace attachments
