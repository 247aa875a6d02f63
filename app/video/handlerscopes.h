// SPDX-License-Identifier: GPL-3.0-or-later
// Scopes the video handler's operations hold: the busy flag, the graph guard (tried, never
// waited on) and the count of operations on the stack.
#pragma once

#include <atomic>

namespace Mq::App::Video {

// Sets the flag for the scope's life; cleared on every way out.
class BusyScope
{
public:
    explicit BusyScope(std::atomic<bool> &flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    std::atomic<bool> &m_flag;
};

// Takes the guard when it is free. On the main thread a waiting lock could never be released by
// the outer frame that holds it, so a taken guard means "refuse", not "wait".
class GuardScope
{
public:
    explicit GuardScope(std::atomic<bool> &guard) : m_guard(guard), m_held(!guard.exchange(true)) {}
    ~GuardScope()
    {
        if (m_held)
            m_guard = false;
    }
    GuardScope(const GuardScope &) = delete;
    GuardScope &operator=(const GuardScope &) = delete;
    bool held() const { return m_held; }

private:
    std::atomic<bool> &m_guard;
    bool m_held;
};

class CountScope
{
public:
    explicit CountScope(int &count) : m_count(count) { ++m_count; }
    ~CountScope() { --m_count; }
    CountScope(const CountScope &) = delete;
    CountScope &operator=(const CountScope &) = delete;

private:
    int &m_count;
};

} // namespace Mq::App::Video
