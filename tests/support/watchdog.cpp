// Part of every test program: a test that runs far longer than any should is named and the program ends, so that a
// hang costs minutes rather than the program's whole time-out and says where it was.
#include "support/hang.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// VANTU_TEST_WATCHDOG_SECONDS sets the limit, 0 turns the watchdog off. Otherwise a test may take half of its program's
// CTest time-out, which leaves time for a second run of the program.
std::chrono::seconds Limit()
{
    constexpr long kDefaultSeconds = 300;
    if (const char* szSetting = std::getenv("VANTU_TEST_WATCHDOG_SECONDS"))
        return std::chrono::seconds(std::strtol(szSetting, nullptr, 10));
    if (const char* szTimeout = std::getenv("VANTU_TEST_TIMEOUT"))
        return std::chrono::seconds(std::strtol(szTimeout, nullptr, 10) / 2);
    return std::chrono::seconds(kDefaultSeconds);
}

class CWatchdog final : public testing::EmptyTestEventListener
{
public:
    explicit CWatchdog(std::chrono::seconds limit) : m_limit(limit) {}

    void OnTestProgramStart(const testing::UnitTest& /*unitTest*/) override
    {
        m_thread = std::thread([this] { Watch(); });
    }

    void OnTestStart(const testing::TestInfo& info) override
    {
        const std::lock_guard lock(m_mutex);
        m_test = std::string(info.test_suite_name()) + "." + info.name();
        ++m_ulStarted;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
        m_bRunning = true;
        m_changed.notify_one();
    }

    void OnTestEnd(const testing::TestInfo& /*info*/) override
    {
        const std::lock_guard lock(m_mutex);
        m_bRunning = false;
        m_changed.notify_one();
    }

    void OnTestProgramEnd(const testing::UnitTest& /*unitTest*/) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bEnded = true;
            m_changed.notify_one();
        }
        m_thread.join();
    }

private:
    void Watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_bEnded) {
            if (!m_bRunning) {
                m_changed.wait(lock);
                continue;
            }
            const uint64_t ulWatched = m_ulStarted;
            if (m_changed.wait_until(lock, m_deadline,
                                     [&] { return m_bEnded || !m_bRunning || m_ulStarted != ulWatched; }))
                continue;
            const std::string test = m_test;
            lock.unlock();
            vantu::hang::EndHungProgram(test.c_str(), m_limit);
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    std::string m_test;
    uint64_t m_ulStarted = 0;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_bRunning = false;
    bool m_bEnded = false;
};

const bool g_bInstalled = [] {
    const std::chrono::seconds limit = Limit();
    if (limit.count() > 0)
        testing::UnitTest::GetInstance()->listeners().Append(new CWatchdog(limit));
    return true;
}();

} // namespace
