#pragma once

#include "transport/play/play_pacing.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vantu {

// The values above which lag levels 1, 2 and 3 begin.
using LagLimits = std::array<uint32_t, 3>;

inline uint8_t GetLagLevel(const LagLimits& limits, uint32_t ulValue)
{
    return static_cast<uint8_t>(std::ranges::count_if(limits, [&](uint32_t ulLimit) { return ulValue > ulLimit; }));
}

// All that differs between the controls built on CLayeredPlayControl.
struct PlayTuning
{
    const char* szClass;
    const char* szOperation;

    // Without A/V sync.
    std::span<const PaceStep> unsyncedLadder;   // by frames queued; empty for the common backlog coefficients
    std::optional<uint32_t> ulUnsyncedWindowMs; // none keeps the rhythm across any gap
    LagLimits unsyncedLagFrames;
    std::optional<uint32_t> ulTopLagBytes; // level 3 also needs more than this queued

    // Behind the audio.
    uint32_t ulBehindWindowMs;
    LagLimits behindLagFrames;

    // Ahead of it.
    std::span<const PaceStep> aheadLadder; // by lead
    bool bWaitsOutLead;                    // waits no longer than the lead, and all of it after a gap

    uint32_t ulMaxDelayMs;
    uint32_t ulDelayBeyondMaxMs; // what a longer delay becomes
};

// What sharing as video and desktop sharing have in common.
constexpr uint32_t kScreenBehindWindowMs = 300;
constexpr LagLimits kScreenBehindLagFrames{40, 50, 150};
inline constexpr PaceStep kScreenAheadLadder[] = {{499, 2.0f}, {299, 1.3f}, {149, 1.2f}, {99, 1.1f}};
constexpr uint32_t kScreenMaxDelayMs = 3000;

} // namespace vantu
