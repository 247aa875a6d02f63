// SPDX-License-Identifier: GPL-3.0-or-later
// Caps the size of every file this process writes while it lives, so a write that would make a
// file larger fails as on a full disk (EFBIG) while the files already there stay readable. Works
// for root too, whom file modes do not stop. The signal such a write raises is ignored meanwhile.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace Mq::Testing {

class FileSizeCap
{
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = m_old;
        capped.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace Mq::Testing
