#include "transport/play/video_play_control.h"

#include "transport/play/play_tuning.h"

namespace vantu {
namespace {

constexpr LagLimits kLagFrames{10, 15, 40};
constexpr PaceStep kAheadLadder[] = {{999, 1.5f}, {299, 1.2f}, {99, 1.1f}};

constexpr PlayTuning kTuning{
    .szClass = "CVideoPlayControl",
    .szOperation = "GetPlayTime_Smooth",
    .ulUnsyncedWindowMs = 300,
    .unsyncedLagFrames = kLagFrames,
    .ulTopLagBytes = 1024 * 1024,
    .ulBehindWindowMs = 500,
    .behindLagFrames = kLagFrames,
    .aheadLadder = kAheadLadder,
    .bWaitsOutLead = false,
    .ulMaxDelayMs = 750,
    .ulDelayBeyondMaxMs = 0,
};

} // namespace

CVideoPlayControl::CVideoPlayControl() : CLayeredPlayControl(kTuning) {}

bool CVideoPlayControl::Init()
{
    *this = {};
    return true;
}

} // namespace vantu
