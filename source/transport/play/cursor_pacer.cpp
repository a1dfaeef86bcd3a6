#include "transport/play/cursor_pacer.h"

#include "transport/play/play_pacing.h"

namespace vantu {
namespace {

// By the number of updates waiting.
constexpr float kCoefficients[] = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f};
constexpr float kCrowdedCoefficient = 0.8f;

// With more than this many waiting, updates are thinned out to this interval.
constexpr uint32_t kCrowdedCount = 5;
constexpr uint32_t kThinnedIntervalMs = 100;

constexpr uint32_t kWindowMs = 200;

} // namespace

std::optional<uint32_t> CCursorPacer::GetDelay(uint32_t ulCursorCount, uint32_t ulCursorTimeMs, uint32_t ulNow)
{
    const PlayStep step{ulCursorTimeMs - m_ulLastCursorPlayRtpTimeMs, ulNow - m_ulLastCursorPlayLocalTimeMs};
    if (ulCursorCount > kCrowdedCount && step.ulIntervalMs < kThinnedIntervalMs)
        return std::nullopt;

    const uint32_t ulDelayMs =
        step.GetDelayWithin(kWindowMs, LookUpCoefficient(kCoefficients, ulCursorCount, kCrowdedCoefficient));
    m_ulLastCursorPlayRtpTimeMs = ulCursorTimeMs;
    m_ulLastCursorPlayLocalTimeMs = ulNow + ulDelayMs;
    return ulDelayMs;
}

} // namespace vantu
