#pragma once

#include "send/control/link_feedback.h"

#include <optional>
#include <utility>

namespace vantu {

// What a sender did in about one second. All but the first and last are bytes of whole packets.
struct SendCounts
{
    uint32_t ulPackets = 0;
    uint32_t ulTotal = 0; // built, FEC included
    uint32_t ulFec = 0;
    uint32_t ulBase = 0;
    uint32_t ulSent = 0;
    uint32_t ulOverflow = 0; // sent although the switch was over its threshold
    uint32_t ulElapsedMs = 0;

    uint32_t Kbps(uint32_t ulBytes) const { return static_cast<uint32_t>(uint64_t{ulBytes} * 8 / ulElapsedMs); }
    uint32_t Fitted() const { return ulSent - ulOverflow; }
    uint32_t FecPercent() const { return AsFeedback(ulSent).FecPercent(); }
    SwitchFeedback AsFeedback(uint32_t ulPassed) const { return {ulTotal, ulPassed, ulFec, ulElapsedMs}; }
};

class CSendWindow
{
public:
    SendCounts& Counts() { return m_counts; }

    // Called after each frame. Gives the counts and starts anew once a second has passed in which bytes were built.
    std::optional<SendCounts> Close(uint32_t ulNow)
    {
        m_counts.ulElapsedMs = ulNow - m_start.value_or(ulNow);
        const bool bDue = m_counts.ulElapsedMs > kPeriodMs && m_counts.ulTotal > 0;
        if (bDue || !m_start)
            m_start = ulNow;
        return bDue ? std::optional(std::exchange(m_counts, {})) : std::nullopt;
    }

private:
    static constexpr uint32_t kPeriodMs = 1000;

    SendCounts m_counts;
    std::optional<uint32_t> m_start;
};

} // namespace vantu
