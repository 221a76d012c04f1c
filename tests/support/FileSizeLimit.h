#pragma once
// A full disk for a test, without mounting anything: while a FileSizeLimit lives, this process cannot
// make a file longer than `bytes` (RLIMIT_FSIZE). SIGXFSZ is ignored meanwhile, so a write past the
// limit fails with EFBIG instead of ending the process. The previous limit and signal action come
// back when it goes.
#include <sys/resource.h>

#include <csignal>

namespace testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &m_previousAction);
        rlimit lowered = m_previous;
        lowered.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set (the test should then fail, not pass unseen).
    bool active() const { return m_active; }

private:
    rlimit m_previous {};
    struct sigaction m_previousAction {};
    bool m_active = false;
};

}  // namespace testing
