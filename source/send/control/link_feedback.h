#pragma once

#include <cstdint>
#include <deque>

namespace vantu {

constexpr uint32_t kInitialBandwidth = 512000; // bit/s, until the host reports one
constexpr uint32_t kAllPassed = 100;           // pass rates are percentages

// What a send switch, ours or the server's, counted in one period.
struct SwitchFeedback
{
    uint32_t ulTotal = 0; // bytes, as are the next two
    uint32_t ulPassed = 0;
    uint32_t ulFec = 0;
    uint32_t ulStatisticMs = 0;

    // These need a total.
    uint32_t PassRate() const { return static_cast<uint32_t>(uint64_t{ulPassed} * 100 / ulTotal); }
    uint8_t FecPercent() const; // at most 99

    uint32_t Kbps() const { return ulStatisticMs ? static_cast<uint32_t>(uint64_t{ulTotal} * 8 / ulStatisticMs) : 0; }
};

// The bit/s of a link that are left for media.
constexpr uint64_t BandwidthWithoutFec(uint32_t ulBandwidth, uint8_t uFecPercent)
{
    return uint64_t{ulBandwidth} * (100u - uFecPercent) / 100;
}

// What is known about the uplink or the downlink.
class CLinkFeedback
{
public:
    void Add(const SwitchFeedback& feedback, uint32_t ulNow);
    SwitchFeedback Newest() const { return m_entries.empty() ? SwitchFeedback{} : m_entries.front().feedback; }
    uint32_t NextIndex() const { return m_uiFBIndex; } // only traced

    // Over the reports of the window, the newer ones weighing more; kAllPassed when there are none.
    uint32_t PassRate(uint32_t ulWindowMs, uint32_t ulNow) const;

    // ulBandwidthRatio is the percentage of the bandwidth that the sender may plan with.
    uint64_t UsableBitrate(uint32_t ulBandwidthRatio) const;
    bool HasRoomFor(uint32_t ulBitrate, uint32_t ulBandwidthRatio) const;

    uint32_t ulBandwidth = kInitialBandwidth;
    uint16_t usLoss = 0;
    uint8_t uFecPercent = 0;

private:
    struct Entry
    {
        SwitchFeedback feedback;
        uint32_t ulTime;
    };

    std::deque<Entry> m_entries; // newest first
    uint32_t m_uiFBIndex = 0;    // counts the reports, modulo the number that are kept
};

} // namespace vantu
