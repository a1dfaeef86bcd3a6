/*
 * Tracks how far arrivals fall behind their time stamps as a running sum that never drops below
 * zero, and keeps an upper bound of that sum, which is reported as the jitter. Each update
 * computes the sum first, then lets it raise the bound, then lets an old bound sink. The sums are
 * fixed-point, with 256 units to the millisecond.
 */
#include "transport/play/packet_iat.h"

#include "core/trace.h"
#include "transport/rtp/rtp_packet.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint32_t kRestartAfterMs = 10000;

// How long after the bound was raised its runner-up is collected, and when the bound begins to sink.
constexpr uint32_t kRunnerUpAfterMs = 15000;
constexpr uint32_t kDecayAfterMs = 200000;
constexpr int32_t kDecayFloorMs = 500;

constexpr int32_t kTransmitPeriodDecayRate = 16;

} // namespace

void CPacketIat::UpdateIat(uint32_t ulRtpTimestamp, uint32_t ulNow)
{
    // After a long pause the sums start afresh, but the bound is kept. With the last values set to
    // the current ones, this frame adds nothing to the sum.
    if ((m_ulLastRtpTimestamp == 0 && m_ulLastArrivalMs == 0) || ulNow - m_ulLastArrivalMs > kRestartAfterMs) {
        m_ulLastRtpTimestamp = ulRtpTimestamp;
        m_ulLastArrivalMs = ulNow;
        m_cur_sum_iat = m_sub_max_sum_iat = 0;
        m_ulMaxUpdateMs = 0;
    }

    // The sum also leaks one unit each millisecond, so that a sender's slow clock does not pass for jitter.
    const auto iElapsedMs = static_cast<int32_t>(ulNow - m_ulLastArrivalMs);
    // The difference is made signed before the division, so a time stamp older than the last gives
    // a negative spacing.
    const int32_t iSpacingMs =
        static_cast<int32_t>(ulRtpTimestamp - m_ulLastRtpTimestamp) / int32_t{kRtpVideoTicksPerMs};
    const int32_t iat = iElapsedMs - iSpacingMs;
    // Arriving 50 ms after the last frame with stamps 3600 ticks, or 40 ms, apart adds 10 * 256 -
    // 50 = 2510 units. The 64-bit sum cannot overflow before it is clamped.
    const int64_t llSum = m_cur_sum_iat + int64_t{iat} * kUnitsPerMs - iElapsedMs;
    m_cur_sum_iat = static_cast<int32_t>(std::clamp<int64_t>(llSum, 0, INT32_MAX));

    RaiseBound(ulNow);
    DecayBound(ulNow, iElapsedMs);

    m_ulLastRtpTimestamp = ulRtpTimestamp;
    m_ulLastArrivalMs = ulNow;
    TraceObj(kTraceInfo, this,
             "CPacketIat::UpdateIat send_time=%u, recv_time=%u, iat=%d, sum_iat=%d, sub_max_sum_iat=%d, max_sum_iat=%d",
             ulRtpTimestamp / kRtpVideoTicksPerMs, ulNow, iat, m_cur_sum_iat / kUnitsPerMs,
             m_sub_max_sum_iat / kUnitsPerMs, m_max_sum_iat / kUnitsPerMs);
}

void CPacketIat::RaiseBound(uint32_t ulNow)
{
    // The runner-up counts too, so a bound that has sunk below it is set back to it.
    const int32_t iLargest = std::max(m_cur_sum_iat, m_sub_max_sum_iat);
    if (iLargest > m_max_sum_iat) {
        TraceSums("update max sum iat");
        m_max_sum_iat = iLargest;
        m_sub_max_sum_iat = 0;
        m_ulMaxUpdateMs = ulNow;
        if (m_bInTransmitPeriod)
            LeaveTransmitPeriod();
    } else if (m_cur_sum_iat > m_sub_max_sum_iat && ulNow - m_ulMaxUpdateMs > kRunnerUpAfterMs) {
        TraceSums("update sub sum iat");
        // Waiting before collecting keeps the tail of the burst that raised the bound from
        // becoming its own runner-up.
        m_sub_max_sum_iat = m_cur_sum_iat;
    }
}

void CPacketIat::DecayBound(uint32_t ulNow, int32_t iElapsedMs)
{
    if (m_bInTransmitPeriod) {
        if (m_max_sum_iat > kInitialBound)
            m_max_sum_iat = std::max(0, m_max_sum_iat - kTransmitPeriodDecayRate * iElapsedMs);
        if (m_max_sum_iat <= kInitialBound)
            LeaveTransmitPeriod();
    } else if (ulNow - m_ulMaxUpdateMs > kDecayAfterMs && m_max_sum_iat > kDecayFloorMs * kUnitsPerMs) {
        // One unit per millisecond is slow: the bound takes 256 ms to sink by 1 ms.
        m_max_sum_iat -= iElapsedMs;
    }
}

void CPacketIat::LeaveTransmitPeriod()
{
    m_bInTransmitPeriod = false;
    TraceObj(kTraceInfo, this, "CPacketIat::UpdateIat leave transmit period, m_max_sum_iat=%d",
             m_max_sum_iat / kUnitsPerMs);
}

void CPacketIat::TraceSums(const char* szEvent) const
{
    TraceObj(kTraceInfo, this, "CPacketIat::UpdateIat %s , m_max_sum_iat=%d, sub_max_sum_iat=%d, cur_sum_iat=%d, ",
             szEvent, m_max_sum_iat / kUnitsPerMs, m_sub_max_sum_iat / kUnitsPerMs, m_cur_sum_iat / kUnitsPerMs);
}

} // namespace vantu
