#pragma once
// A step of a test run as an ordinary user, for tests that run as root and need what such a user meets
// (another user's files it cannot give away, a folder it cannot write): a child process takes an
// unused user number (no account is made for it) and runs the step; what the step returns comes back.
// And a real account, where a test needs one.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing {

// The user that runs the program, and two others (unused numbers: no account has them).
constexpr uid_t kUser = 64000;
constexpr uid_t kOtherUser = 64001;
constexpr uid_t kThirdUser = 64002;

// Runs `step` in a forked child of this test, which may change its identity for good; what it returns,
// or nothing when the child did not end by itself with status 0.
inline std::optional<QByteArray> inChild(const std::function<QByteArray()>& step)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const QByteArray out = step();
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t n = ::write(pipe[1], out.constData() + at, size_t(out.size() - at));
            if (n <= 0)
                std::_Exit(3);
            at += n;
        }
        std::_Exit(0);
    }
    ::close(pipe[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        out.append(buffer, n);
    }
    ::close(pipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

// Runs `step` in a child process as the user `uid` with the group `gid` only; what it returns, or
// nothing when the child could not become that user or did not end by itself.
inline std::optional<QByteArray> runAsUser(uid_t uid, gid_t gid, const std::function<QByteArray()>& step)
{
    return inChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            std::_Exit(2);
        return step();
    });
}

// A real account for a test that needs what only an account gives (its name, the groups a login of it
// gets): made with useradd, with a group of its own, no home folder and no login shell, and the
// further groups `groups`; removed again (userdel) when it goes.
class UserAccount {
public:
    explicit UserAccount(const QStringList& groups = {})
        : m_name(QStringLiteral("vlmtest%1").arg(QCoreApplication::applicationPid()))
    {
        QStringList args{QStringLiteral("--no-create-home"), QStringLiteral("--user-group"),
                         QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin")};
        if (!groups.isEmpty())
            args << QStringLiteral("--groups") << groups.join(QLatin1Char(','));
        m_made = QProcess::execute(QStringLiteral("useradd"), args << m_name) == 0;
        if (const struct passwd* account = m_made ? ::getpwnam(m_name.toLocal8Bit().constData()) : nullptr) {
            m_uid = account->pw_uid;
            m_gid = account->pw_gid;
        } else {
            m_made = false;
        }
    }
    ~UserAccount()
    {
        if (m_made)
            QProcess::execute(QStringLiteral("userdel"), {m_name});
    }
    UserAccount(const UserAccount&) = delete;
    UserAccount& operator=(const UserAccount&) = delete;

    // False when useradd failed (the test should then fail, not pass unseen).
    bool made() const { return m_made; }
    QString name() const { return m_name; }
    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }

private:
    QString m_name;
    bool m_made = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// Gives `path` to `owner` and `group`, with `mode`.
inline bool give(const QString& path, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode) == 0;
}
// The same, with the group numbered as the owner.
inline bool give(const QString& path, uid_t owner, mode_t mode)
{
    return give(path, owner, gid_t(owner), mode);
}

// /proc/sys/fs/protected_hardlinks: 1 where a user may not hard-link another user's file it cannot
// both read and write; 0 where it may.
inline int protectedHardLinks()
{
    QFile file(QStringLiteral("/proc/sys/fs/protected_hardlinks"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 1;
}

}  // namespace testing
