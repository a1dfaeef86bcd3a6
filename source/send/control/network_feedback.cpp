/*
 * Merges the links' reports into one pass rate, one usable bit rate and one level for the
 * controller. The queries walk InUse, so the downlink counts only while the info's flag is set.
 * LevelByBandwidth also stores its results, and TraceLinks and TracedDownlinkLevel show what its
 * last call left.
 */
#include "send/control/network_feedback.h"

#include "core/os/clock.h"

#include <algorithm>

namespace vantu {

CNetworkFeedback::CNetworkFeedback(const CLevelLadder& ladder, const EncodeControllerInfo& info,
                                   uint32_t ulBandwidthRatio, const TraceSite& site)
    : m_ladder(ladder), m_info(info), m_ulBandwidthRatio(ulBandwidthRatio), m_trace(site)
{}

void CNetworkFeedback::FollowInfo()
{
    // The maximum stays in place until the next SetBandwidth for the downlink.
    if (!HasDownlink())
        Of(Link::kDown).ulBandwidth = UINT32_MAX;
}

void CNetworkFeedback::SetBandwidth(Link link, uint32_t ulBandwidth, uint16_t usLoss)
{
    CLinkFeedback& feedback = Of(link);
    feedback.ulBandwidth = ulBandwidth;
    feedback.usLoss = usLoss;
}

const CLinkFeedback& CNetworkFeedback::Add(const SwitchFeedback& report, Link link)
{
    CLinkFeedback& feedback = Of(link);
    feedback.Add(report, NowMs());
    // FecPercent divides by the report's total, so a report added outside the coupled mode must
    // have counted something.
    if (!IsFecCoupled(m_info))
        feedback.uFecPercent = report.FecPercent();
    return feedback;
}

std::span<const CLinkFeedback> CNetworkFeedback::InUse() const
{
    // Relies on Link::kUp being index 0, so that the first element alone is the uplink.
    return std::span(m_links).first(HasDownlink() ? 2 : 1);
}

uint32_t CNetworkFeedback::PassRate(uint32_t ulWindowMs) const
{
    uint32_t uiRate = kAllPassed;
    // Data has to pass both links, so their rates multiply: 90 and 80 give 72.
    for (const CLinkFeedback& link : InUse())
        uiRate = uiRate * link.PassRate(ulWindowMs, NowMs()) / kAllPassed;
    return uiRate;
}

uint32_t CNetworkFeedback::LevelByBandwidth(uint32_t uiMaxLevel)
{
    // The largest layer's bandwidth sets the ceiling, which each link in use can only lower.
    // byLink keeps each link's own answer, so a trace shows which one was the limit.
    m_levels.uiLevelByBw = m_levels.uiLevelByMaxSLevel =
        m_ladder.FindLevelByTopBitrate(uiMaxLevel, m_ulMaxSpatialBandwidth);
    for (size_t i = 0; i < InUse().size(); ++i) {
        m_levels.byLink[i] = m_ladder.FindLevelByBitrate(uiMaxLevel, m_links[i].UsableBitrate(m_ulBandwidthRatio));
        m_levels.uiLevelByBw = std::min(m_levels.uiLevelByBw, m_levels.byLink[i]);
    }
    return m_levels.uiLevelByBw;
}

uint32_t CNetworkFeedback::TracedDownlinkLevel() const
{
    // LevelByBandwidth leaves byLink[1] untouched while the downlink is unused, so an old value
    // could stand there.
    return HasDownlink() ? m_levels.byLink[1] : kNoLevel;
}

uint64_t CNetworkFeedback::UsableBitrate() const
{
    uint64_t ullUsable = UINT32_MAX;
    for (const CLinkFeedback& link : InUse())
        ullUsable = std::min(ullUsable, link.UsableBitrate(m_ulBandwidthRatio));
    return ullUsable;
}

bool CNetworkFeedback::HasRoomFor(uint32_t ulBitrate) const
{
    return std::ranges::all_of(
        InUse(), [&](const CLinkFeedback& link) { return link.HasRoomFor(ulBitrate, m_ulBandwidthRatio); });
}

void CNetworkFeedback::TraceLinks() const
{
    for (uint32_t i = 0; i < InUse().size(); ++i) {
        const CLinkFeedback& link = m_links[i];
        m_trace.Info("TraceControlInfo, uiFBIndex = %d, bandwidth = %d, LevelByBandwidth = %d, MaxSpatialBW = %d, "
                     "LevelByMaxS = %d, lossrate = %d, fec = %d, total_packet = %d, pass_pacekt = %d",
                     link.NextIndex(), link.ulBandwidth, m_levels.byLink[i], m_ulMaxSpatialBandwidth,
                     m_levels.uiLevelByMaxSLevel, link.usLoss, link.uFecPercent, link.Newest().ulTotal,
                     link.Newest().ulPassed);
    }
}

} // namespace vantu
