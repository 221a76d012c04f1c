#pragma once
// Names of the entries the user adds to and renames in "其他材料". An entry's title is also its
// standard name, and so the name of its stored document on the disc that the storage folder is
// burned to: an added entry gets a title no other entry of the material has, and a rename is refused
// when the stored name could not be written, could not be opened on Windows, or could not be listed
// in 材料清单.txt.
#include <QString>
#include <QStringList>

namespace attachments {

// The title of an entry added as entry `number`: 其他新增材料n for the first n from `number` on that
// no name in `taken` (the names and titles of the material's entries) is, in any letter case.
QString NewEntryTitle(int number, const QStringList& taken);

// The extension a rename reserves room for: the linked file's, else the longest the document filter
// of the file choice names ("jpeg").
QString ReservedExtension(const QString& link);

// The document stored for an entry of that standard name: name "." extension, or the name alone for a
// file without extension.
QString StoredDocumentName(const QString& name, const QString& extension);

// Why a title cannot be the standard name of an entry whose document has `extension`.
enum class TitleFault {
    None,
    TooLong,      // the stored name passes the file system's 255 bytes (FitsFileNameLimit)
    Reserved,     // a Windows device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9), with or without extension
    OutsideGbk,   // characters the material list (GBK) cannot hold
};
TitleFault StoredTitleFault(const QString& title, const QString& extension);

// The message that refuses a rename to `title` for that fault ("" for None).
QString TitleFaultMessage(TitleFault fault, const QString& title);

}  // namespace attachments
