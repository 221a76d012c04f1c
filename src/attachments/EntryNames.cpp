/*
 * Builds and checks the titles of user-added entries. NewEntryTitle counts upward past the taken
 * names. StoredTitleFault tests the stored document name for length, then for a Windows device
 * name, then whether the title encodes in GBK; only the first fault found is reported. For
 * example, a title that is both too long and outside GBK reports TooLong. TitleFaultMessage turns
 * a fault into the refusal text.
 */
#include "attachments/EntryNames.h"

#include "attachments/AttachmentPaths.h"
#include "core/Codec.h"
#include "shell/PathUtilities.h"

namespace attachments {

namespace {

bool isTaken(const QString& name, const QStringList& taken)
{
    for (const QString& t : taken)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Windows opens a device for these names, whatever follows the first dot and in any letter case;
// blanks before that dot do not count.
bool isWindowsDeviceName(const QString& storedName)
{
    // With no dot, indexOf gives -1 and left(-1) keeps the whole name. Example: "com3 .txt"
    // becomes "com3 ", then "COM3", which is a device name.
    QString base = storedName.left(storedName.indexOf(QLatin1Char('.')));
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    if (base == QLatin1String("CON") || base == QLatin1String("PRN") || base == QLatin1String("AUX")
        || base == QLatin1String("NUL"))
        return true;
    // Four characters ending in 1..9 are required, so COM0 and COM10 are not device names.
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))
           && base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
}

}  // namespace

QString NewEntryTitle(int number, const QStringList& taken)
{
    // A number of 0 or below starts at 1. Example: taken holds 其他新增材料2 and 其他新增材料3, number 2, so
    // the result is 其他新增材料4.
    int n = qMax(number, 1);
    while (isTaken(AddedEntryTitle(n), taken))
        ++n;
    return AddedEntryTitle(n);
}

QString ReservedExtension(const QString& link)
{
    return link.isEmpty() ? QStringLiteral("jpeg") : GetFileExt(link);
}

QString StoredDocumentName(const QString& name, const QString& extension)
{
    return extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
}

TitleFault StoredTitleFault(const QString& title, const QString& extension)
{
    const QString stored = StoredDocumentName(title, extension);
    if (!FitsFileNameLimit(stored))
        return TitleFault::TooLong;
    if (isWindowsDeviceName(stored))
        return TitleFault::Reserved;
    if (!core::gbkCanEncode(title))
        return TitleFault::OutsideGbk;
    return TitleFault::None;
}

QString TitleFaultMessage(TitleFault fault, const QString& title)
{
    switch (fault) {
    case TitleFault::None:
        break;
    case TitleFault::TooLong:
        return QStringLiteral("报件名称过长,保存后的文件名称(含扩展名)不能超过255字节(一个汉字占3字节),请缩短后重新输入...");
    case TitleFault::Reserved:
        return QStringLiteral("报件名称【") + title
               + QStringLiteral("】是Windows系统保留的设备名称,不能用作文件名称,请重新输入...");
    case TitleFault::OutsideGbk: {
        const QString found = core::charactersOutsideGbk(title);
        QStringList quoted;
        for (qsizetype i = 0; i < found.size();) {
            // A surrogate pair is quoted as one character, so a character outside the BMP is not
            // split in two. A high surrogate at the very end is quoted alone.
            const qsizetype length = found.at(i).isHighSurrogate() && i + 1 < found.size() ? 2 : 1;
            quoted << QStringLiteral("“") + found.mid(i, length) + QStringLiteral("”");
            i += length;
        }
        return QStringLiteral("报件名称【") + title + QStringLiteral("】中的字符") + quoted.join(QStringLiteral("、"))
               + QStringLiteral("无法写入材料清单,请重新输入...");
    }
    }
    // Reached only through the None case's break.
    return QString();
}

}  // namespace attachments
