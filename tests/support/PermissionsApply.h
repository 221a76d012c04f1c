#pragma once
// A read-only folder for a test that may run as root: while a PermissionsApply lives, the calling
// thread loses the capabilities that let root pass over file permissions (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH leave its effective set), so a folder without write permission refuses it
// as it refuses any user. They come back when it goes. For a process without them it changes nothing.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace testing {

class PermissionsApply {
public:
    PermissionsApply()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_previous) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_previous[0], m_previous[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        m_active = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~PermissionsApply()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_previous);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

    // False when the capabilities could not be dropped (the test should then fail, not pass unseen).
    bool active() const { return m_active; }

private:
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_previous[2] {};
    bool m_active = false;
};

}  // namespace testing
