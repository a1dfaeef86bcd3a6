/*
 * Keeps one link's recent switch reports, newest first, and turns them into a pass rate in which
 * age lowers weight. The bandwidth queries use no reports, only the bandwidth and FEC fields that
 * the owner sets.
 */
#include "send/control/link_feedback.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr size_t kMaxEntries = 20;
constexpr uint64_t kMaxFecPercent = 99;
constexpr double kAgeWeight = 0.8;
constexpr double kRoundingSlack = 1e-9; // so that an exact percentage is not truncated to the one below

} // namespace

uint8_t SwitchFeedback::FecPercent() const
{
    return static_cast<uint8_t>(std::min(uint64_t{ulFec} * 100 / ulTotal, kMaxFecPercent));
}

void CLinkFeedback::Add(const SwitchFeedback& feedback, uint32_t ulNow)
{
    if (m_entries.size() == kMaxEntries)
        m_entries.pop_back();
    m_entries.push_front({feedback, ulNow});
    m_uiFBIndex = (m_uiFBIndex + 1) % kMaxEntries;
}

uint32_t CLinkFeedback::PassRate(uint32_t ulWindowMs, uint32_t ulNow) const
{
    double dTotal = 0;
    double dPassed = 0;
    double dWeight = 1;
    for (const Entry& entry : m_entries) {
        // The unsigned difference stays right when the clock wraps. What follows is older still,
        // so the loop can end.
        if (ulNow - entry.ulTime > ulWindowMs)
            break;
        dTotal += dWeight * entry.feedback.ulTotal;
        dPassed += dWeight * entry.feedback.ulPassed;
        dWeight *= kAgeWeight;
    }
    // An empty window compares 0 with 0 and never divides. With 50 of 100 passed now and 100 of
    // 100 before, 130 / 180 gives 72.
    return dPassed >= dTotal ? kAllPassed : static_cast<uint32_t>(kAllPassed * dPassed / dTotal + kRoundingSlack);
}

uint64_t CLinkFeedback::UsableBitrate(uint32_t ulBandwidthRatio) const
{
    return BandwidthWithoutFec(ulBandwidth, uFecPercent) * ulBandwidthRatio / 100;
}

bool CLinkFeedback::HasRoomFor(uint32_t ulBitrate, uint32_t ulBandwidthRatio) const
{
    // 20% FEC at a ratio of 80 becomes 25, so 600000 needs more than 800000. A share of 100 fails
    // before the division.
    const uint32_t ulFecShare = uFecPercent * 100u / ulBandwidthRatio;
    return ulFecShare < 100 && ulBandwidth > uint64_t{ulBitrate} * 100 / (100 - ulFecShare);
}

} // namespace vantu
