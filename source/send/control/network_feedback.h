#pragma once

#include "core/trace.h"
#include "send/control/level_ladder.h"
#include "send/control/link_feedback.h"

#include <span>

namespace vantu {

enum class Link
{
    kUp,
    kDown,
};

// What the uplink and, where the ladder's info asks for it, the downlink report, and the levels that their bandwidths
// allow. The encode controller owns it and calls it from its owner's one thread; it traces on the controller's behalf.
class CNetworkFeedback
{
public:
    // The results of the last LevelByBandwidth, for the traces.
    struct BandwidthLevels
    {
        uint32_t uiLevelByBw = kInitialBandwidth;
        std::array<uint32_t, 2> byLink{kInitialBandwidth, kInitialBandwidth};
        uint32_t uiLevelByMaxSLevel = kInitialBandwidth;
    };

    // ulBandwidthRatio is the percentage of the bandwidth to plan with.
    CNetworkFeedback(const CLevelLadder& ladder, const EncodeControllerInfo& info, uint32_t ulBandwidthRatio,
                     const TraceSite& site);

    // After a new ladder: a downlink that is not reported never limits.
    void FollowInfo();
    void SetBandwidth(Link link, uint32_t ulBandwidth, uint16_t usLoss);
    void SetMaxSpatialBandwidth(uint32_t ulBandwidth) { m_ulMaxSpatialBandwidth = ulBandwidth; }
    // Outside kConnectFecCoupled the report also gives the link's FEC share.
    const CLinkFeedback& Add(const SwitchFeedback& report, Link link);
    // The temporal structure decides the uplink's FEC share where it can.
    void SetUplinkFecPercent(uint8_t uFecPercent) { Of(Link::kUp).uFecPercent = uFecPercent; }

    const CLinkFeedback& Feedback(Link link) const { return m_links[static_cast<size_t>(link)]; }
    // Of the links in use together.
    uint32_t PassRate(uint32_t ulWindowMs) const;
    // The highest level up to uiMaxLevel that every link and the largest layer's bandwidth allow. Kept for the traces.
    uint32_t LevelByBandwidth(uint32_t uiMaxLevel);
    const BandwidthLevels& Levels() const { return m_levels; }
    // The downlink's level for the traces, kNoLevel while it is not reported.
    uint32_t TracedDownlinkLevel() const;

    // What the narrowest link leaves for media.
    uint64_t UsableBitrate() const;
    bool HasRoomFor(uint32_t ulBitrate) const;

    // Part of the controller's TraceControlInfo.
    void TraceLinks() const;

private:
    CLinkFeedback& Of(Link link) { return m_links[static_cast<size_t>(link)]; }
    bool HasDownlink() const { return m_info.ulDownlinkFeedbackFlag != 0; }
    std::span<const CLinkFeedback> InUse() const;

    const CLevelLadder& m_ladder;
    const EncodeControllerInfo& m_info;
    const uint32_t m_ulBandwidthRatio;
    const TraceSite m_trace;
    std::array<CLinkFeedback, 2> m_links;
    uint32_t m_ulMaxSpatialBandwidth = 1'024'000'000;
    BandwidthLevels m_levels;
};

} // namespace vantu
