#include "video/paced_thread.h"

#include <algorithm>

namespace vantu {

CPacedThread::CPacedThread(const void* pOwner, const char* szClass, std::function<bool()> step)
    : m_pOwner(pOwner), m_szClass(szClass), m_step(std::move(step))
{}

bool CPacedThread::Create(const char* szOperation)
{
    const CAutoLock control(m_csControl);
    {
        const CAutoLock lock(m_cs);
        m_bStop = false;
        m_bRestartPeriod = true;
    }
    if (m_threadWorking.Create<&CPacedThread::Thread_Working>(this))
        return true;
    Site(szOperation).Error("m_threadWorking.Create failed!");
    return false;
}

KvResult CPacedThread::Start(const char* szOperation, const char* szWhenRunning)
{
    TraceObj(kTraceInfo, m_pOwner, "%s::%s().", m_szClass, szOperation);
    const CAutoLock control(m_csControl);
    if (!m_threadWorking.IsCreated())
        return Create(szOperation) ? kOk : kFailed;
    Site(szOperation).Error("%s", szWhenRunning);
    return kOk;
}

KvResult CPacedThread::Stop()
{
    TraceObj(kTraceInfo, m_pOwner, "%s::Stop().", m_szClass);
    Join();
    return kOk;
}

void CPacedThread::Join()
{
    const CAutoLock control(m_csControl);
    {
        const CAutoLock lock(m_cs);
        m_bStop = true;
        m_cv.Wake();
    }
    m_threadWorking.Join();
}

void CPacedThread::SetRate(float fRate, Effect effect)
{
    const CAutoLock lock(m_cs);
    if (fRate == m_fRate)
        return;
    // Without a rate the period in progress would never end.
    if (effect == Effect::kAtOnce || m_fRate == 0) {
        m_bRestartPeriod = true;
        m_cv.Wake();
    }
    m_fRate = fRate;
}

float CPacedThread::Rate() const
{
    const CAutoLock lock(m_cs);
    return m_fRate;
}

bool CPacedThread::Wait(const std::function<bool()>& condition)
{
    uint32_t ulPeriod = PeriodMs();
    for (bool bSlept = false; !m_bStop; bSlept = true) {
        const uint32_t ulNow = SystemNowMs();
        const bool bReady = condition && condition();
        if (bReady || m_bRestartPeriod) {
            m_bRestartPeriod = false;
            m_ulPeriodStart = ulNow;
            ulPeriod = PeriodMs();
        }
        if (bReady)
            return true;

        const uint32_t ulElapsed = ulNow - m_ulPeriodStart;
        if (ulPeriod == kWaitForever) {
            m_cv.Sleep(m_cs);
        } else if (ulElapsed < ulPeriod) {
            (void)m_cv.SleepCS(m_cs, ulPeriod - ulElapsed); // early or late, the loop looks at the clock again
        } else if (!bSlept) {
            // Even a late thread pauses, or it would starve whoever waits for the locks that its step takes.
            (void)m_cv.SleepCS(m_cs, 1); // early or late, the loop looks at the clock again
        } else {
            // Ticks that were missed altogether are not made up for.
            m_ulPeriodStart = ulElapsed / 2 < ulPeriod ? m_ulPeriodStart + ulPeriod : ulNow;
            return true;
        }
    }
    return false;
}

uint32_t CPacedThread::StampDelivery(bool bRepeat, const char* szDelivery) const
{
    const uint32_t ulNow = NowMs();
    Site("Thread_Working").Info(bRepeat ? "%s repeat now = %u." : "%s now = %u.", szDelivery, ulNow);
    return ulNow;
}

void CPacedThread::Thread_Working()
{
    Site(__func__).Info("begin.");
    while (m_step()) {
    }
    Site(__func__).Info("end.");
}

uint32_t CPacedThread::PeriodMs() const
{
    constexpr double kMsPerSecond = 1000;
    return m_fRate > 0 ? uint32_t(std::clamp<double>(kMsPerSecond / m_fRate, 1, INT32_MAX)) : kWaitForever;
}

} // namespace vantu
