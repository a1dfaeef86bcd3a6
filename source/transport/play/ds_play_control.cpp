/*
 * Times desktop sharing in one of two ways, chosen by the caller with each frame: in step with the
 * audio through the layered base class, or by queue length alone. Both ways share the first-frame
 * flag, the last play time and the lag level, so a switch between them carries the rhythm on.
 * Cursor updates go through a pacer with state of its own, independent of the frames.
 */
#include "transport/play/ds_play_control.h"

#include "transport/play/play_tuning.h"
#include "transport/rtp/rtp_packet.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr PaceStep kUnsyncedLadder[] = {{60, 0.1f}, {30, 0.5f}, {15, 0.8f}, {10, 0.9f}};

constexpr PlayTuning kTuning{
    .szClass = "CDSPlayControl",
    .szOperation = "GetPlayTime_Smooth_AV",
    .unsyncedLadder = kUnsyncedLadder,
    .unsyncedLagFrames = {30, 60, 149},
    .ulBehindWindowMs = kScreenBehindWindowMs,
    .behindLagFrames = kScreenBehindLagFrames,
    .aheadLadder = kScreenAheadLadder,
    .bWaitsOutLead = true,
    .ulMaxDelayMs = kScreenMaxDelayMs,
    .ulDelayBeyondMaxMs = 0,
};

// With A/V sync switched off. The window also bounds the delay.
constexpr uint32_t kWindowMs = 300;
// Levels 2 and 3 share a limit, so the level jumps from 1 to 3: 16 frames queued give level 1, 101
// give level 3.
constexpr LagLimits kLagFrames{15, 100, 100};

// Just after the switch, the queue that A/V sync built up is not rushed out.
constexpr uint32_t kGentleAfterSwitchMs = 3000;
constexpr float kGentleCoefficient = 0.7f;

} // namespace

CDSPlayControl::CDSPlayControl() : CLayeredPlayControl(kTuning) {}

// Assigning a fresh object also clears what the base classes hold and sets sync back to disabled,
// so a first call with sync disabled counts as no switch and starts no gentle period.
bool CDSPlayControl::Init()
{
    *this = {};
    return true;
}

PlayTime CDSPlayControl::GetPlayTime_Smooth(bool bDisableAvSync, uint32_t ulNow, uint32_t ulRtpTimestamp,
                                            PlayBacklog backlog)
{
    if (bDisableAvSync != m_b_disable_av_sync)
        SwitchAvSync(bDisableAvSync, ulNow);
    if (bDisableAvSync)
        return GetPlayTimeWithoutSync(ulNow, ulRtpTimestamp, backlog.ulCntBufferedBsData);
    return GetPlayTime_Smooth_AV(ulNow, ulRtpTimestamp, backlog);
}

PlayTime CDSPlayControl::GetPlayTime_Smooth_AV(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
{
    return CLayeredPlayControl::GetPlayTime_Smooth(ulNow, ulRtpTimestamp, backlog);
}

std::optional<uint32_t> CDSPlayControl::GetCursorPlayTime(uint32_t ulCursorCount, uint32_t ulCursorRtpTimestamp,
                                                          uint32_t ulNow)
{
    return m_cursor.GetDelay(ulCursorCount, ulCursorRtpTimestamp / kRtpVideoTicksPerMs, ulNow);
}

void CDSPlayControl::SwitchAvSync(bool bDisableAvSync, uint32_t ulNow)
{
    if (bDisableAvSync)
        m_ulSyncDisabledTime = ulNow;
    m_b_disable_av_sync = bDisableAvSync;
    TraceObj(kTraceInfo, this, "CDSPlayControl::GetPlayTime_Smooth(), disable av_sync switch, m_b_disable_av_sync=%d",
             m_b_disable_av_sync);
}

PlayTime CDSPlayControl::GetPlayTimeWithoutSync(uint32_t ulNow, uint32_t ulRtpTimestamp, uint32_t ulCntBufferedBsData)
{
    PlayTime time = MapFrameTime(ulRtpTimestamp);
    if (TakeFirstFrame(ulNow, ulRtpTimestamp))
        return time;

    float fCoefficient = GetBacklogCoefficient(ulCntBufferedBsData);
    // A queue of 12 frames would give 0 and play at once; the floor makes it 0.7, so a 40 ms
    // interval still takes about 28 ms. Queues of up to four frames are not affected by the floor.
    if (m_ulSyncDisabledTime && ulNow - *m_ulSyncDisabledTime < kGentleAfterSwitchMs)
        fCoefficient = std::max(fCoefficient, kGentleCoefficient);
    // Must come before NotePlayed, which overwrites the frame that this one is measured against.
    const PlayStep step = MeasureStep(ulNow, ulRtpTimestamp);
    time.ulDelayMs = step.GetDelayWithin(kWindowMs, fCoefficient);
    m_video_lag_level = GetLagLevel(kLagFrames, ulCntBufferedBsData);

    NotePlayed(ulNow + time.ulDelayMs, ulRtpTimestamp);
    TraceObj(
        kTraceInfo, this,
        "CDSPlayControl::GetPlayTime_Smooth() no av sync, ulCntBufferedBsData=%4d, ulFrameRtpTimeMs =%d, now = %d, "
        "target_interval = %d, frame_interval = %d, delayMs = %d, smooth_coeff=%f",
        ulCntBufferedBsData, m_ulLastPlayRtpTimeMs, ulNow, step.ulIntervalMs, step.ulIntervalMs, time.ulDelayMs,
        fCoefficient);
    return time;
}

} // namespace vantu
