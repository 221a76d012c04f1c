/*
 * Turns a StoreReport into the messages the user reads after a store. The incomplete-store and
 * nothing-saved messages list every name in full; the trailing notes pass their lists through
 * core::shortList. Each note is "" when its list is empty and otherwise begins with "\r\n", so a
 * caller can append any of them to a message unchanged.
 */
#include "attachments/StoreReport.h"

#include "core/ShortList.h"

namespace attachments {

namespace {

// The lines that name the stored documents kept out of the storage folder under `heading`: the folder
// they are in, then each of them ("" for none).
QString keptNote(const StoreReport& report, const QString& heading, const QStringList& kept)
{
    // An empty list gives "" rather than a bare heading, which lets KeptNotes join both notes
    // without checks.
    if (kept.isEmpty())
        return QString();
    return QStringLiteral("\r\n") + heading + QStringLiteral(",已移出存储目录,保留在【") + report.keptFolder
           + QStringLiteral("】中：\r\n") + core::shortList(kept, QStringLiteral("文件"));
}

}  // namespace

QString NamedReason(const QString& name, const QString& reason)
{
    // With no reason the name stands alone; for example "材料/标题" with reason "x" gives "材料/标题：x".
    return reason.isEmpty() ? name : name + QStringLiteral("：") + reason;
}

QString IncompleteStoreMessage(const StoreReport& report, bool formFaults)
{
    const QString crLf = QStringLiteral("\r\n");
    QString text = QStringLiteral("申报资料未能完整保存,存储目录中共有") + QString::number(report.stored)
                   + QStringLiteral("个附件文件。");
    // A section with no lines adds nothing, so the order of the calls below alone fixes the order
    // of the headings.
    auto section = [&](const QString& heading, const QStringList& lines) {
        if (!lines.isEmpty())
            text += crLf + heading + crLf + lines.join(crLf);
    };
    section(QStringLiteral("以下附件文件无法读取或复制,未能保存到存储目录,请重新选择："), report.notStored);
    section(QStringLiteral("以下附件文件无法读取或复制,存储目录中保留的是上次保存的文件,请重新选择："), report.kept);
    section(QStringLiteral("以下附件文件无法复制到存储目录,未能保存："), report.copyFailed);
    section(QStringLiteral("以下附件文件无法复制到存储目录,存储目录中保留的是上次保存的文件："), report.copyFailedKept);
    // This is a local copy, so putting the text file first never changes the report itself.
    QStringList unwritten = report.unwritten;
    if (!report.textWritten)
        unwritten.prepend(report.textFile);
    section(QStringLiteral("以下文件无法写入："), unwritten);
    // The text-file warning follows the list of unwritten files, which already names that file.
    if (!report.textWritten)
        text += crLf + QStringLiteral("报盘文件失败,无法形成完整的电子申报资料...");
    if (formFaults)
        text += crLf + QStringLiteral("申请表单内容有错误，请执行【检查】并按照提示进行修改...");
    return text;
}

QString NothingSavedMessage(const QString& folder, const QStringList& unwritable, const QStringList& unreadable)
{
    QString text = QStringLiteral("无法保存到存储目录【") + folder + QStringLiteral("】,没有保存任何内容...");
    if (!unreadable.isEmpty())
        text += QStringLiteral("\r\n以下文件无法读取：\r\n") + unreadable.join(QStringLiteral("\r\n"));
    if (!unwritable.isEmpty())
        text += QStringLiteral("\r\n以下文件无法写入：\r\n") + unwritable.join(QStringLiteral("\r\n"));
    return text;
}

QString WrittenMeanwhileNote(const StoreReport& report)
{
    if (report.writtenMeanwhile.isEmpty())
        return QString();
    return QStringLiteral("\r\n保存期间写入存储目录的以下文件已保留在其中：\r\n")
           + core::shortList(report.writtenMeanwhile, QStringLiteral("文件"));
}

QString OthersLinksNote(const StoreReport& report)
{
    if (report.othersLinks.isEmpty())
        return QString();
    return QStringLiteral("\r\n存储目录中的以下链接为其他用户所有,已保留在其中,请确认其指向的内容：\r\n")
           + core::shortList(report.othersLinks, QStringLiteral("链接"));
}

QString EditedKeptNote(const StoreReport& report)
{
    return keptNote(report, QStringLiteral("以下文件在上次保存后被修改过"), report.editedKept);
}

QString UnprovenKeptNote(const StoreReport& report)
{
    return keptNote(report, QStringLiteral("以下文件无法确认是上次保存时写入的附件文件"), report.unprovenKept);
}

QString KeptNotes(const StoreReport& report)
{
    // The edited documents come before the unproven ones, and either part may be "".
    return EditedKeptNote(report) + UnprovenKeptNote(report);
}

}  // namespace attachments
