#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vantu::bench {

// Ends a benchmark that has not finished within its limit as a hung test ends (support/hang.h), so that a deadlock
// below us costs a known time and shows where each thread was. It watches from its own thread while it lives.
class CWatchdog final
{
public:
    CWatchdog(std::string name, std::chrono::seconds limit);
    ~CWatchdog();

    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

    // For a run of any length: grants the limit anew from now, so that it is what a step of the run may take.
    void Alive();

private:
    using Clock = std::chrono::steady_clock;

    void Watch();

    const std::string m_name;
    const std::chrono::seconds m_limit;
    std::mutex m_mutex; // guards what follows
    std::condition_variable m_finished;
    bool m_bFinished = false;
    Clock::time_point m_deadline = Clock::now() + m_limit;
    std::thread m_thread;
};

} // namespace vantu::bench
