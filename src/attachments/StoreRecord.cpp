#include "attachments/StoreRecord.h"

#include "attachments/AttachmentPaths.h"
#include "attachments/Manifest.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

namespace attachments {

namespace {

const QString kRecord = QStringLiteral("storedCopy");

}  // namespace

QString RecordedCopy(const XmlNode& entry)
{
    return entry.attribute(kRecord);
}

bool SetRecordedCopy(XmlNode& entry, const QString& path)
{
    if (RecordedCopy(entry) == path)
        return false;
    if (path.isEmpty())
        entry.removeAttribute(kRecord);
    else
        entry.setAttribute(kRecord, path);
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
