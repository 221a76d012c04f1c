#pragma once
// Which stored document of the storage folder is an entry's own copy. An entry whose link is a stored
// link ("Local:\\name") into the folder it is stored into names its copy by that link. Any other entry
// carries, in the working manifest, the path of the copy the last store made of it (an attribute of
// its "file" element), written by the store only, and only when it changes. The record is never
// inferred from names: a copy without a record is no entry's.
//
// With the copy the store wrote, the record holds its size and last modification, to the nanosecond
// (a second attribute that names the copy's path too, so a record whose path was changed without it,
// by an earlier version, has none): a copy that differs from them was changed by the user since. A
// record without them (an earlier store's) tells nothing of the kind.
//
// The stamps of the copies the last store wrote are also kept on their material's element, by path,
// so that they outlive an entry deleted or renumbered since: a copy the store would remove or put
// another document over is checked against them too.
//
// The stored manifest "VLMRN.xck" is written without records, and a record found in a stored manifest
// being opened is dropped: across runs the stored links are the record, and the stamps of the copies
// are those the store kept beside the storage folder (folderreplacement/CopyStampFile.h), believed only
// while they hold the stored manifest that same store wrote.
#include <QMap>
#include <QString>

namespace attachments {

class XmlDocument;
class XmlNode;

// The size and last modification of a file, as a record keeps them.
struct CopyStamp {
    qint64 size = -1;     // -1: none
    qint64 modified = 0;  // nanoseconds since the epoch
    bool known() const { return size >= 0; }
    friend bool operator==(const CopyStamp&, const CopyStamp&) = default;
};
// The stamp of the plain file at `path` (a link is not followed); none when it is no plain file.
CopyStamp StampOf(const QString& path);
// The stamp recorded with the entry's copy; none when the record has none.
CopyStamp RecordedStamp(const XmlNode& entry);

// The recorded copy of an entry, as written: the full path of the stored document; "" for none.
QString RecordedCopy(const XmlNode& entry);
// Sets (a path, with the copy's stamp when known) or removes ("") the record of an entry. True when
// the entry changed.
bool SetRecordedCopy(XmlNode& entry, const QString& path, const CopyStamp& stamp = CopyStamp());

// The name of the recorded copy when the record names a document directly inside `subFolder` (the
// material's sub-folder of the storage folder stored into) under a safe name that is no temporary
// name; "" otherwise.
QString RecordedCopyIn(const XmlNode& entry, const QString& subFolder);

// The stamps of the copies the last store wrote in a material, by the copy's full path.
using CopyStamps = QMap<QString, CopyStamp>;
CopyStamps RecordedStamps(const XmlNode& material);
// Sets them (none removes them); true when the material changed.
bool SetRecordedStamps(XmlNode& material, const CopyStamps& stamps);

// Removes every record of a manifest; true when there was one.
bool DropRecords(XmlDocument& manifest);

}  // namespace attachments
