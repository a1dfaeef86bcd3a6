/*
 * Models the send queue as a bucket and compares its fill with a threshold that falls with the
 * packet's priority.
 */
#include "send/control/video_send_switch.h"

#include "core/trace.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint32_t kIdleResetMs = 1500;

} // namespace

CVideoSendSwitch::Verdict CVideoSendSwitch::FilterResult(uint32_t ulNow, uint32_t ulBytes, uint8_t uPriority,
                                                         bool bForced)
{
    // Bits per second times milliseconds over 8000 gives bytes: 1 Mbit/s drains 12500 in 100 ms.
    // The minimum keeps the unsigned fill from going below zero.
    const uint32_t ulElapsed = ulNow - m_lastTime.value_or(0);
    if (!m_lastTime || ulElapsed > kIdleResetMs)
        m_buffer_fullness = 0;
    else
        m_buffer_fullness -= std::min(m_buffer_fullness, uint64_t{m_ulBandwidth} * ulElapsed / 8000);
    m_lastTime = ulNow;

    const uint32_t ulThreshold = Threshold(std::min(uPriority, kPriorityLowest));
    // Tests the fill before this packet is added, so one packet may overshoot. The verdict reports
    // this test even when the packet is forced through.
    const bool bFits = m_buffer_fullness <= ulThreshold;
    const bool bPasses = bFits || bForced || uPriority == kPriorityHighest;
    TraceObj(kTraceInfo, this,
             "CVideoSendSwitch::FilterResult, %s interval = %5d, priority=%d, packet_size=%d, m_buffer_fullness = %6d, "
             "thresold=%6d",
             bPasses ? "pass" : "drop", ulElapsed, uPriority, ulBytes, static_cast<int>(m_buffer_fullness),
             ulThreshold);
    if (bPasses)
        m_buffer_fullness += ulBytes;
    return bFits ? Verdict::kFits : Verdict::kOverThreshold;
}

uint32_t CVideoSendSwitch::Threshold(uint8_t uPriority) const
{
    const uint64_t ullOneSecond = m_ulBandwidth / 8;
    if (uPriority == kPriorityHighest)
        return static_cast<uint32_t>(ullOneSecond);
    const uint64_t ullStepsAboveLowest = kPriorityLowest - uPriority;
    // At 1 Mbit/s, priority 7 gets 31250 + 31250 = 62500 bytes, half a second.
    return static_cast<uint32_t>(ullStepsAboveLowest * ullOneSecond / 2 / kPriorityLowest + ullOneSecond / 4);
}

} // namespace vantu
