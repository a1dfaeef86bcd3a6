#pragma once

#include <cstdint>

namespace vantu {

// Measures frames per second over windows of a second. Times are in milliseconds.
class CFrameRateCounter
{
public:
    static constexpr float kUnknownRate = -1.0F;

    void Reset() { *this = {}; }
    // Counts a frame and returns the rate.
    float Update(uint32_t ulNow);
    // Only counts a frame, for owners that read the rate with GetRate.
    void Tick(uint32_t ulNow) { Count(ulNow); }
    float GetRate(uint32_t ulNow);

private:
    // True when the frame joined a running window.
    bool Count(uint32_t ulNow);
    void StartWindow(uint32_t ulNow, uint32_t ulCount);
    void CloseWindowIfDue(uint32_t ulNow);

    uint32_t m_ulWindowStart = 0;
    uint32_t m_ulLastTick = 0;
    uint32_t m_ulCount = 0;
    float m_fRate = kUnknownRate;
    bool m_bStarted = false;
    bool m_bAfterGap = false;
};

} // namespace vantu
