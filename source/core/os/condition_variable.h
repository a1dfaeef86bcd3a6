#pragma once

#include "core/os/clock.h"
#include "core/os/lock.h"

namespace vantu {

constexpr uint32_t kWaitForever = 0xFFFFFFFF;

// Waits with a lock that the caller has entered exactly once. A wake with no waiter is lost and a waiter can wake for
// no reason, so waiters test their condition under the lock: WaitUntil does.
class CConditionVariable
{
public:
    enum class Mode
    {
        Best,
        Events, // What Windows XP gets. Other systems have one form only.
    };

    explicit CConditionVariable(Mode mode = Mode::Best);
    ~CConditionVariable();
    CConditionVariable(const CConditionVariable&) = delete;
    CConditionVariable& operator=(const CConditionVariable&) = delete;

    // False on time-out.
    [[nodiscard]] bool SleepCS(const CCriticalSection& cs, uint32_t ulMs) VANTU_REQUIRES(cs);
    // It waits for ever, so it cannot time out.
    void Sleep(const CCriticalSection& cs) VANTU_REQUIRES(cs) { (void)SleepCS(cs, kWaitForever); }

    // Wakes one waiter.
    void Wake();

    // The condition runs under cs, but the analysis cannot tie cs to the caller's name for it: a condition that reads
    // guarded members says VANTU_REQUIRES itself, and is checked there.
    template <class Condition>
    void WaitUntil(const CCriticalSection& cs, Condition condition) VANTU_REQUIRES(cs) VANTU_NO_THREAD_SAFETY_ANALYSIS
    {
        while (!condition())
            Sleep(cs);
    }

    // False when ulMs of real time passed first.
    template <class Condition>
    [[nodiscard]] bool WaitUntil(const CCriticalSection& cs, uint32_t ulMs, Condition condition)
        VANTU_REQUIRES(cs) VANTU_NO_THREAD_SAFETY_ANALYSIS
    {
        const uint32_t ulStart = SystemNowMs();
        while (!condition()) {
            const uint32_t ulWaited = SystemNowMs() - ulStart;
            if (ulWaited >= ulMs || !SleepCS(cs, ulMs - ulWaited))
                return condition();
        }
        return true;
    }

private:
    struct Native;
    Native& State() { return *reinterpret_cast<Native*>(m_native); }

    alignas(8) std::byte m_native[96];
};

} // namespace vantu
