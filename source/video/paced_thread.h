#pragma once

#include "core/os/condition_variable.h"
#include "core/os/simple_thread.h"
#include "core/trace.h"

#include <functional>

namespace vantu {

// The thread of an element that delivers on its own: repeaters, the adaptor, the mixer and the sources. It runs the
// owner's step over and over; a step begins with Wait, and returns false when that does.
//
// The thread must end before anything it uses is destroyed: declare it as the owner's last member, or Join it first.
class CPacedThread
{
public:
    enum class Effect
    {
        kNextPeriod,
        kAtOnce, // The period in progress starts anew.
    };

    CPacedThread(const void* pOwner, const char* szClass, std::function<bool()> step);
    ~CPacedThread() { Join(); }

    // Starts the thread for good, or for an operation with a name of its own.
    // All of these join a thread that takes the lock.
    [[nodiscard]] bool Create(const char* szOperation) VANTU_EXCLUDES(m_cs);
    [[nodiscard]] KvResult Start(const char* szOperation = "Start", const char* szWhenRunning = "already starded!")
        VANTU_EXCLUDES(m_cs);
    [[nodiscard]] KvResult Stop() VANTU_EXCLUDES(m_cs);
    // Stop without a trace. Neither may be called from the step.
    void Join() VANTU_EXCLUDES(m_cs);

    // Guards the rate, and whatever the owner shares with its step.
    const CCriticalSection& Lock() const VANTU_RETURN_CAPABILITY(m_cs) { return m_cs; }
    void Wake() { m_cv.Wake(); }

    // Ticks per second; at 0 there are none.
    void SetRate(float fRate, Effect effect = Effect::kNextPeriod);
    float Rate() const;

    // Call it with the lock held once. It returns at the next tick or, sooner, when the condition holds, which starts a
    // new period. The time that steps take does not stretch the period. False when the thread is to end.
    [[nodiscard]] bool Wait(const std::function<bool()>& condition = {}) VANTU_REQUIRES(m_cs);

    // Traces a delivery through a port of that class, and gives its time stamp.
    uint32_t StampDelivery(bool bRepeat, const char* szDelivery = "CVideoOutput::DoDeliverVideo") const;

private:
    void Thread_Working();
    uint32_t PeriodMs() const VANTU_REQUIRES(m_cs);
    TraceSite Site(const char* szOperation) const { return {m_pOwner, m_szClass, szOperation}; }

    const void* const m_pOwner;
    const char* const m_szClass;
    const std::function<bool()> m_step;

    CCriticalSection m_csControl; // Serialises starting and stopping; never taken by the thread.
    CSimpleThread m_threadWorking VANTU_GUARDED_BY(m_csControl);

    CCriticalSection m_cs; // Guards what follows.
    CConditionVariable m_cv;
    bool m_bStop VANTU_GUARDED_BY(m_cs) = false;
    bool m_bRestartPeriod VANTU_GUARDED_BY(m_cs) = false;
    float m_fRate VANTU_GUARDED_BY(m_cs) = 0;
    uint32_t m_ulPeriodStart VANTU_GUARDED_BY(m_cs) = 0;
};

} // namespace vantu
