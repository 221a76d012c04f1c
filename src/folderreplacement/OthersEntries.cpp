/*
 * Reads and writes the two records a folder replacement keeps beside its folder. The known record
 * is line-based text: knownRecordBytes writes it and readKnownRecord parses it back. The name
 * record holds one folder name, which readNameRecord checks against the short hash the record's
 * name carries. Both readers go through readPlainFile, which opens the record without following
 * links and accepts it only as a regular file of the running user's own within a size limit. It
 * also rejects a file that shrank or grew while read. Paths in the known record are
 * percent-encoded and must pass isPlainRelativePath, so no record names a path outside its folder.
 */
#include "folderreplacement/OthersEntries.h"

#include "core/ShortList.h"

#include <QStringList>

#include <pwd.h>

namespace core {

QString ownerText(uid_t owner)
{
    const struct passwd* user = ::getpwuid(owner);
    // getpwuid gives null for a uid with no account; the number, e.g. 1005, is shown then.
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(owner);
}

QString othersEntriesReason(const QList<OthersEntry>& entries)
{
    QStringList lines;
    for (const OthersEntry& entry : entries)
        lines << entry.path + QStringLiteral("(") + ownerText(entry.owner) + QStringLiteral(")");
    return shortList(lines, QStringLiteral("文件或文件夹")) + QStringLiteral("\r\n")
           + QStringLiteral("以上文件或文件夹属于其他用户,本用户无法删除,需由其所有者或系统管理员删除后重新保存");
}

}  // namespace core
