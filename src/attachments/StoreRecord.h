#pragma once
// Which stored document of the storage folder is an entry's own copy. An entry whose link is a stored
// link ("Local:\\name") into the folder it is stored into names its copy by that link. Any other entry
// carries, in the working manifest, the path of the copy the last store made of it (an attribute of
// its "file" element), written by the store only, and only when it changes. The record is never
// inferred from names: a copy without a record is no entry's.
//
// The stored manifest "VLMRN.xck" is written without records, and a record found in a stored manifest
// being opened is dropped: across runs the stored links are the record.
#include <QString>

namespace attachments {

class XmlDocument;
class XmlNode;

// The recorded copy of an entry, as written: the full path of the stored document; "" for none.
QString RecordedCopy(const XmlNode& entry);
// Sets (a path) or removes ("") the record of an entry. True when the entry changed.
bool SetRecordedCopy(XmlNode& entry, const QString& path);

// The name of the recorded copy when the record names a document directly inside `subFolder` (the
// material's sub-folder of the storage folder stored into) under a safe name that is no temporary
// name; "" otherwise.
QString RecordedCopyIn(const XmlNode& entry, const QString& subFolder);

// Removes every record of a manifest; true when there was one.
bool DropRecords(XmlDocument& manifest);

}  // namespace attachments
