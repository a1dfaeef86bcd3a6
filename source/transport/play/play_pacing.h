// The arithmetic that the play controls share.
#pragma once

#include <cstdint>
#include <span>

namespace vantu {

// One rung of a ladder that runs from the highest threshold down.
struct PaceStep
{
    uint32_t ulAbove;
    float fCoefficient;
};

// The coefficient of the first step that the value is above.
inline float ClimbLadder(std::span<const PaceStep> ladder, uint64_t ullValue, float fOtherwise)
{
    for (const PaceStep& step : ladder) {
        if (ullValue > step.ulAbove)
            return step.fCoefficient;
    }
    return fOtherwise;
}

inline float LookUpCoefficient(std::span<const float> table, uint32_t ulCount, float fBeyond)
{
    return ulCount < table.size() ? table[ulCount] : fBeyond;
}

// A frame or cursor update, measured against the one before it.
struct PlayStep
{
    uint32_t ulIntervalMs;  // between their time stamps
    uint32_t ulSinceLastMs; // from the play time of the one before until now

    bool IsWithin(uint32_t ulWindowMs) const { return ulIntervalMs < ulWindowMs && ulSinceLastMs < ulWindowMs; }

    // What is left of the scaled interval. Time stamps in milliseconds step back when the 90 kHz clock wraps, and a
    // step back leaves nothing to wait for.
    uint32_t GetDelay(float fCoefficient) const
    {
        if (static_cast<int32_t>(ulIntervalMs) < 0)
            return 0;
        const auto llScaledMs = static_cast<int64_t>(static_cast<float>(ulIntervalMs) * fCoefficient);
        const int64_t llDelayMs = llScaledMs - static_cast<int32_t>(ulSinceLastMs);
        return llDelayMs > 0 ? static_cast<uint32_t>(llDelayMs) : 0;
    }

    // After a gap in either clock there is no rhythm to keep.
    uint32_t GetDelayWithin(uint32_t ulWindowMs, float fCoefficient) const
    {
        return IsWithin(ulWindowMs) ? GetDelay(fCoefficient) : 0;
    }
};

} // namespace vantu
