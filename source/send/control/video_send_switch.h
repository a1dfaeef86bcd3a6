#pragma once

#include "send/control/link_feedback.h"

#include <optional>

namespace vantu {

// Priorities run from 0, most important, to 14.
constexpr uint8_t kPriorityHighest = 0;
constexpr uint8_t kPriorityLowest = 14;
constexpr uint8_t kPriorityNotNeeded = 15;

// A leaky bucket that drains at the allowed bandwidth. Priority 0 may fill it with a second of data, the others with
// between about 0.7 and 0.25 seconds.
class CVideoSendSwitch
{
public:
    enum class Verdict
    {
        kFits,
        kOverThreshold,
    };

    void SetBandwidth(uint32_t ulBandwidth) { m_ulBandwidth = ulBandwidth; }
    uint32_t GetBandWidth() const { return m_ulBandwidth; }

    // Counts the bytes when they fit, have priority 0 or are forced. Priorities beyond the lowest count as it.
    Verdict FilterResult(uint32_t ulNow, uint32_t ulBytes, uint8_t uPriority, bool bForced);
    void Empty() { m_lastTime.reset(); }

private:
    uint32_t Threshold(uint8_t uPriority) const;

    uint32_t m_ulBandwidth = kInitialBandwidth;
    uint64_t m_buffer_fullness = 0;
    std::optional<uint32_t> m_lastTime;
};

} // namespace vantu
