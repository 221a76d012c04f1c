#pragma once
// A step of a test run as an ordinary user, for tests that run as root and need what such a user meets
// (another user's files it cannot give away, a folder it cannot write): a child process takes an
// unused user number (no account is made for it) and runs the step; what the step returns comes back.
#include <QByteArray>
#include <QFile>

#include <functional>
#include <optional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing {

// The user that runs the program, and two others (unused numbers: no account has them).
constexpr uid_t kUser = 64000;
constexpr uid_t kOtherUser = 64001;
constexpr uid_t kThirdUser = 64002;

// Runs `step` in a child process as the user `uid` with the group `gid` only; what it returns, or
// nothing when the child could not become that user or did not end by itself.
inline std::optional<QByteArray> runAsUser(uid_t uid, gid_t gid, const std::function<QByteArray()>& step)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            std::_Exit(2);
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

// /proc/sys/fs/protected_hardlinks: 1 where a user may not hard-link another user's file it cannot
// both read and write; 0 where it may.
inline int protectedHardLinks()
{
    QFile file(QStringLiteral("/proc/sys/fs/protected_hardlinks"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 1;
}

}  // namespace testing
