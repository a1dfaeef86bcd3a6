#include "core/time/time_schedule.h"

#include "core/os/system.h"
#include "core/trace.h"

namespace vantu {
namespace {

constexpr uint32_t kErrorInvalidHandle = 6;

} // namespace

CTimeSchedule::~CTimeSchedule()
{
    for (const auto& [ulCookie, pTimer] : m_mapTimers)
        (void)m_queue.DeleteTimer(pTimer); // a failure is traced, and teardown goes on
}

bool CTimeSchedule::Init()
{
    if (m_queue.Create())
        return true;
    TraceObj(kTraceError, this, "CTimeSchedule::Init() CreateTimerQueue failed! error = 0x%x.", LastSystemError());
    return false;
}

KvResult CTimeSchedule::AdviseTime(uint32_t ulMs, bool bPeriodic, ITimeScheduleSink* pSink, uint32_t* pulCookie)
{
    if (!pSink) {
        TraceObj(kTraceError, this, "CTimeSchedule::AdviseTime() pSink is empty!");
        return kInvalidArgument;
    }
    if (!pulCookie)
        return kInvalidArgument;

    // A timer has nobody to tell.
    const auto fire = [](void* pContext) { (void)static_cast<ITimeScheduleSink*>(pContext)->OnTime(); };
    CTimerQueue::Timer* pTimer = m_queue.CreateTimer(ulMs, bPeriodic, fire, pSink);
    if (!pTimer) {
        TraceObj(kTraceError, this, "CTimeSchedule::AdviseTime() CreateTimerQueueTimer failed! errorcode = 0x%x.",
                 LastSystemError());
        return kFailed;
    }
    *pulCookie = Register(pTimer);
    return kOk;
}

KvResult CTimeSchedule::UnadviseTime(uint32_t ulCookie)
{
    CTimerQueue::Timer* pTimer = Unregister(ulCookie);
    if (!pTimer || !m_queue.DeleteTimer(pTimer)) {
        TraceObj(kTraceWarning, this,
                 "CTimeSchedule::UnadviseTime() DeleteTimerQueueTimer failed! ulCookie = %d,errorcode = 0x%x.",
                 ulCookie, pTimer ? LastSystemError() : kErrorInvalidHandle);
    }
    return kOk;
}

uint32_t CTimeSchedule::Register(CTimerQueue::Timer* pTimer)
{
    const CAutoLock lock(m_cs);
    do {
        ++m_ulLastCookie;
    } while (m_ulLastCookie == 0 || !m_mapTimers.emplace(m_ulLastCookie, pTimer).second);
    return m_ulLastCookie;
}

CTimerQueue::Timer* CTimeSchedule::Unregister(uint32_t ulCookie)
{
    const CAutoLock lock(m_cs);
    const auto entry = m_mapTimers.extract(ulCookie);
    return entry ? entry.mapped() : nullptr;
}

KvResult CTimeScheduleSink::OnTime()
{
    if (m_pfnOnTime)
        m_pfnOnTime(m_pContext);
    return kOk;
}

KvResult CTimerHolder::Advise(ITimeSchedule* pSchedule, uint32_t ulMs, bool bPeriodic, ITimeScheduleSink* pSink)
{
    Unadvise();
    const KvResult result = pSchedule->AdviseTime(ulMs, bPeriodic, pSink, &m_ulCookie);
    if (Succeeded(result))
        m_pSchedule = RefPtr(pSchedule);
    return result;
}

void CTimerHolder::Unadvise()
{
    if (m_pSchedule)
        (void)m_pSchedule->UnadviseTime(m_ulCookie); // it always returns 0, tracing a failure
    m_pSchedule.Reset();
}

} // namespace vantu
