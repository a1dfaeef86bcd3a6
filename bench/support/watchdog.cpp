#include "support/watchdog.h"

#include "support/hang.h"

#include <utility>

namespace vantu::bench {

CWatchdog::CWatchdog(std::string name, std::chrono::seconds limit)
    : m_name(std::move(name)), m_limit(limit), m_thread([this] { Watch(); })
{}

CWatchdog::~CWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bFinished = true;
    }
    m_finished.notify_one();
    m_thread.join();
}

void CWatchdog::Alive()
{
    const std::lock_guard lock(m_mutex);
    m_deadline = Clock::now() + m_limit;
}

void CWatchdog::Watch()
{
    // The lock stays held to the end, so that a run that finishes while the stacks are taken still ends as hung.
    std::unique_lock lock(m_mutex);
    while (!m_finished.wait_until(lock, m_deadline, [this] { return m_bFinished; })) {
        if (Clock::now() >= m_deadline)
            hang::EndHungProgram(m_name.c_str(), m_limit);
    }
}

} // namespace vantu::bench
