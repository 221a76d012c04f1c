#include "app/ProgramFolderOwner.h"

#include "app/ProgramFolder.h"
#include "core/SystemReason.h"
#include "folderreplacement/OthersEntries.h"

#include <QFile>

#include <cerrno>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

OwnerSwitch failed(OwnerSwitch at, const QString& reason)
{
    at.outcome = OwnerSwitch::Outcome::Failed;
    at.reason = reason;
    return at;
}

}  // namespace

OwnerSwitch RunAsProgramFolderOwner()
{
    if (::geteuid() != 0)
        return {};
    // (Where the executable's folder cannot be told, without /proc, the run stays root's as before.)
    const QByteArray folder = ExecutableFolder();
    return folder.isEmpty() ? OwnerSwitch() : RunAsOwnerOf(folder);
}

OwnerSwitch RunAsOwnerOf(const QByteArray& folder)
{
    OwnerSwitch at;
    at.folder = folder;
    if (::geteuid() != 0)
        return at;
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0 || st.st_uid == 0)
        return at;
    at.owner = st.st_uid;

    // The account's groups, as a login of the owner gets them. A user number that has no account here
    // (a folder unpacked with the numbers it had elsewhere) gets no supplementary group, and the
    // folder's group as its own.
    errno = 0;
    const struct passwd* account = ::getpwuid(at.owner);
    const gid_t group = account ? account->pw_gid : st.st_gid;
    if (account ? ::initgroups(account->pw_name, group) != 0 : ::setgroups(0, nullptr) != 0)
        return failed(at, core::systemReason(errno));
    if (::setresgid(group, group, group) != 0 || ::setresuid(at.owner, at.owner, at.owner) != 0)
        return failed(at, core::systemReason(errno));

    // For good: every user and group number is the owner's, and none of them can be set back to root's.
    uid_t ruid = 0, euid = 0, suid = 0;
    gid_t rgid = 0, egid = 0, sgid = 0;
    const bool all = ::getresuid(&ruid, &euid, &suid) == 0 && ::getresgid(&rgid, &egid, &sgid) == 0
                     && ruid == at.owner && euid == at.owner && suid == at.owner && rgid == group
                     && egid == group && sgid == group;
    const bool rootAgain = ::setuid(0) == 0 || ::seteuid(0) == 0
                           || (group != 0 && (::setgid(0) == 0 || ::setegid(0) == 0));
    if (!all || rootAgain)
        return failed(at, QStringLiteral("切换后仍可恢复管理员权限"));
    at.outcome = OwnerSwitch::Outcome::Switched;
    return at;
}

QString ownerSwitchFailedMessage(const OwnerSwitch& failed)
{
    const QString owner = core::ownerText(failed.owner);
    return QStringLiteral("程序所在文件夹【") + QFile::decodeName(failed.folder) + QStringLiteral("】属于用户【") + owner
           + QStringLiteral("】,以管理员身份运行时系统须改用该用户的身份运行,但切换失败(") + failed.reason
           + QStringLiteral("),系统无法启动,请以用户【") + owner + QStringLiteral("】的身份重新运行...");
}
