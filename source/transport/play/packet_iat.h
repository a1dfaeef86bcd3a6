#pragma once

#include <cstdint>

namespace vantu {

// Estimates network jitter as the largest sum by which arrivals have fallen behind their time stamps. It takes no lock.
class CPacketIat
{
public:
    // Once for each frame produced, with its 90 kHz time stamp and the local time in milliseconds.
    void UpdateIat(uint32_t ulRtpTimestamp, uint32_t ulNow);

    uint32_t GetJitterMs() const { return static_cast<uint32_t>(m_max_sum_iat / kUnitsPerMs); }

private:
    static constexpr int32_t kUnitsPerMs = 256; // of the three sums
    static constexpr int32_t kInitialBound = 200 * kUnitsPerMs;

    void RaiseBound(uint32_t ulNow);
    void DecayBound(uint32_t ulNow, int32_t iElapsedMs);
    void LeaveTransmitPeriod();
    void TraceSums(const char* szEvent) const;

    uint32_t m_ulLastRtpTimestamp = 0;
    uint32_t m_ulLastArrivalMs = 0;
    uint32_t m_ulMaxUpdateMs = 0;
    int32_t m_cur_sum_iat = 0;
    int32_t m_max_sum_iat = kInitialBound;
    int32_t m_sub_max_sum_iat = 0; // the largest sum since the bound was raised
    bool m_bInTransmitPeriod = true;
};

} // namespace vantu
