/*
 * Condenses picture quantisers into averages of about a second and judges the latest of them. Time
 * advances only when a picture arrives, so a pause adds no averages.
 */
#include "send/control/qp_history.h"

#include <algorithm>
#include <span>

namespace vantu {
namespace {

constexpr uint32_t kWindowMs = 1000;
constexpr size_t kLowSeconds = 5;
constexpr size_t kHighSeconds = 2;

} // namespace

std::optional<uint8_t> CQpWindow::Add(uint8_t uQp, uint32_t ulNow)
{
    m_ulSum += uQp;
    ++m_ulCount;
    if (!m_start)
        m_start = ulNow;
    // Unsigned subtraction survives a wrap of the clock. At exactly 1000 ms the window stays open.
    if (ulNow - *m_start <= kWindowMs)
        return std::nullopt;

    // Read before the sums are cleared; 20 and 21 average to 20.
    const auto uAverage = static_cast<uint8_t>(RunningAverage());
    m_ulSum = m_ulCount = 0;
    m_start = ulNow;
    return uAverage;
}

void CQpHistory::Add(uint8_t uQp, uint32_t ulNow)
{
    const std::optional<uint8_t> average = m_window.Add(uQp, ulNow);
    if (!average)
        return;
    if (m_averages.size() == kLowSeconds)
        m_averages.erase(m_averages.begin());
    m_averages.push_back(*average);
}

std::optional<uint8_t> CQpHistory::Latest() const
{
    return m_averages.empty() ? std::nullopt : std::optional(m_averages.back());
}

bool CQpHistory::IsQpLow(uint8_t uLow) const
{
    // With a bound of 26, a single 27 blocks the verdict until it leaves the five.
    return m_averages.size() >= kLowSeconds && std::ranges::max(std::span(m_averages).last(kLowSeconds)) <= uLow;
}

bool CQpHistory::IsQpHigh(uint8_t uHigh) const
{
    return m_averages.size() >= kHighSeconds && std::ranges::min(std::span(m_averages).last(kHighSeconds)) >= uHigh;
}

} // namespace vantu
