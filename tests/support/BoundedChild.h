#pragma once
// Runs a step that may block for good (an open of a FIFO, a read of a device) in a child process, so
// that a test fails instead of hanging: the child's exit code, or -1 when it had not ended within the
// given seconds (it is then killed). The step returns the child's exit code; it must not touch what
// the parent's threads hold (a Qt event loop, a prompter shown on screen).
#include <csignal>
#include <cstdlib>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace testing {

inline int runBounded(const std::function<int()>& step, int seconds = 30)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -2;
    if (child == 0)
        std::_Exit(step());
    for (int waited = 0; waited < seconds * 10; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        ::usleep(100000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

}  // namespace testing
