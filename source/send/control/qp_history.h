#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vantu {

constexpr uint8_t kMaxQp = 51;

// Averages the quantisers of one spatial layer's pictures second by second.
class CQpWindow
{
public:
    // Gives the average when this picture ends a second.
    std::optional<uint8_t> Add(uint8_t uQp, uint32_t ulNow);
    uint32_t RunningAverage() const { return m_ulCount ? m_ulSum / m_ulCount : 0; }

private:
    uint32_t m_ulSum = 0;
    uint32_t m_ulCount = 0;
    std::optional<uint32_t> m_start;
};

// The averages of the last seconds.
class CQpHistory
{
public:
    void Add(uint8_t uQp, uint32_t ulNow);
    uint32_t RunningAverage() const { return m_window.RunningAverage(); }
    std::optional<uint8_t> Latest() const;

    // Quality to spare must last five seconds before it counts, a lack of it only two.
    bool IsQpLow(uint8_t uLow) const;
    bool IsQpHigh(uint8_t uHigh) const;

private:
    CQpWindow m_window;
    std::vector<uint8_t> m_averages; // newest last
};

} // namespace vantu
