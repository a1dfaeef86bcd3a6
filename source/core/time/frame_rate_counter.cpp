#include "core/time/frame_rate_counter.h"

namespace vantu {
namespace {

constexpr uint32_t kWindowMs = 1000;
constexpr float kRateOfGaps = 1.0F;

} // namespace

float CFrameRateCounter::Update(uint32_t ulNow)
{
    if (Count(ulNow))
        CloseWindowIfDue(ulNow);
    return m_fRate;
}

float CFrameRateCounter::GetRate(uint32_t ulNow)
{
    if (m_bStarted)
        CloseWindowIfDue(ulNow);
    else
        StartWindow(ulNow, 0);
    return m_fRate;
}

bool CFrameRateCounter::Count(uint32_t ulNow)
{
    if (m_bStarted && ulNow - m_ulLastTick <= kWindowMs) {
        m_ulLastTick = ulNow;
        m_bAfterGap = false;
        ++m_ulCount;
        return true;
    }
    if (m_bAfterGap)
        m_fRate = kRateOfGaps;
    m_bAfterGap = m_bStarted;
    StartWindow(ulNow, 1);
    return false;
}

void CFrameRateCounter::StartWindow(uint32_t ulNow, uint32_t ulCount)
{
    m_bStarted = true;
    m_ulWindowStart = m_ulLastTick = ulNow;
    m_ulCount = ulCount;
}

void CFrameRateCounter::CloseWindowIfDue(uint32_t ulNow)
{
    const uint32_t ulElapsed = ulNow - m_ulWindowStart;
    if (ulElapsed < kWindowMs)
        return;
    m_fRate = static_cast<float>(m_ulCount) * kWindowMs / static_cast<float>(ulElapsed);
    StartWindow(ulNow, 0);
}

} // namespace vantu
