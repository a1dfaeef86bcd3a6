#pragma once

#include "core/component.h"
#include "core/os/lock.h"
#include "core/os/timer_queue.h"

#include <map>

namespace vantu {

class ITimeScheduleSink
{
public:
    // Called on one of the system's timer threads. The result is not looked at.
    [[nodiscard]] virtual KvResult OnTime() = 0;
};

class ITimeSchedule : public IKvUnknown
{
public:
    static constexpr InterfaceId<ITimeSchedule> kIid{"8F403E7E-08F6-4B3F-ADA3-E4EEE9C095E6"};

    // Every AdviseTime needs one UnadviseTime, also after a one-shot timer has fired.
    [[nodiscard]] virtual KvResult AdviseTime(uint32_t ulMs, bool bPeriodic, ITimeScheduleSink* pSink,
                                              uint32_t* pulCookie) = 0;
    // Waits for a running callback: never call it from that callback, or under a lock that the callback takes.
    [[nodiscard]] virtual KvResult UnadviseTime(uint32_t ulCookie) = 0;
};

class CTimeSchedule final : public CComponent<ITimeSchedule>
{
public:
    [[nodiscard]] static KvResult CreateInstance(ITimeSchedule** ppOut)
    {
        return CreateComponent<CTimeSchedule>(ppOut);
    }
    ~CTimeSchedule() override;
    [[nodiscard]] bool Init();

    [[nodiscard]] KvResult AdviseTime(uint32_t ulMs, bool bPeriodic, ITimeScheduleSink* pSink,
                                      uint32_t* pulCookie) override;
    [[nodiscard]] KvResult UnadviseTime(uint32_t ulCookie) override;

private:
    uint32_t Register(CTimerQueue::Timer* pTimer);
    CTimerQueue::Timer* Unregister(uint32_t ulCookie);

    CTimerQueue m_queue;
    CCriticalSection m_cs; // Guards what follows; never held while waiting for a callback.
    std::map<uint32_t, CTimerQueue::Timer*> m_mapTimers VANTU_GUARDED_BY(m_cs);
    uint32_t m_ulLastCookie VANTU_GUARDED_BY(m_cs) = 0;
};

// A sink that calls a plain function.
class CTimeScheduleSink final : public ITimeScheduleSink
{
public:
    CTimeScheduleSink(void (*pfnOnTime)(void* pContext), void* pContext) : m_pfnOnTime(pfnOnTime), m_pContext(pContext)
    {}

    // A sink that calls a member function: CTimeScheduleSink::For<&CFoo::OnTimeout>(this).
    template <auto Member, class Owner>
    static CTimeScheduleSink For(Owner* pOwner)
    {
        return {[](void* pContext) { (static_cast<Owner*>(pContext)->*Member)(); }, pOwner};
    }

    [[nodiscard]] KvResult OnTime() override;

private:
    void (*m_pfnOnTime)(void*);
    void* m_pContext;
};

// Holds one timer, and gives it up at the latest when it goes. Advise, Unadvise and the destructor all wait as
// UnadviseTime does.
class CTimerHolder
{
public:
    CTimerHolder() = default;
    ~CTimerHolder() { Unadvise(); }
    CTimerHolder(const CTimerHolder&) = delete;
    CTimerHolder& operator=(const CTimerHolder&) = delete;

    [[nodiscard]] KvResult Advise(ITimeSchedule* pSchedule, uint32_t ulMs, bool bPeriodic, ITimeScheduleSink* pSink);
    void Unadvise();

private:
    RefPtr<ITimeSchedule> m_pSchedule;
    uint32_t m_ulCookie = 0;
};

} // namespace vantu
