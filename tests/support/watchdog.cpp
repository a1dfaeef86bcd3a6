// Part of every test program: a test that runs far longer than any should is named and the program ends, so that a
// hang costs minutes rather than the program's whole time-out and says where it was.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kExitCode = 124;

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

// scripts/wine names a file for us to create when a test hangs; it then takes the stacks of our threads, which only a
// debugger outside can read, and ends the program.
void LetTheRunnerLook(const std::string& test)
{
    constexpr auto kLookingTime = std::chrono::seconds(120);
    const char* szMark = std::getenv("VANTU_HANG_MARK");
    if (!szMark)
        return;
    if (std::FILE* pMark = std::fopen(szMark, "w")) {
        std::fputs(test.c_str(), pMark);
        std::fclose(pMark);
        std::this_thread::sleep_for(kLookingTime);
    }
}

[[noreturn]] void EndProgram()
{
#ifdef _WIN32
    // ExitProcess would wait for the loader lock, which a hung thread may hold.
    TerminateProcess(GetCurrentProcess(), kExitCode);
#endif
    _exit(kExitCode);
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
            std::fprintf(stderr, "\n[watchdog] %s has run for over %lld s: ending the program\n", test.c_str(),
                         static_cast<long long>(m_limit.count()));
            std::fflush(stderr);
            std::fflush(stdout);
            LetTheRunnerLook(test);
            EndProgram();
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
