/*
 * Adds a start condition and cursor pacing to the layered play-out, which is set up through
 * kTuning. Until a reference NTP time arrives or the wait runs out, DecodeControl passes every
 * frame without asking the base class. Cursor updates are paced against the previous cursor, with
 * a coefficient chosen by their distance from the picture now on screen. That distance relies on
 * the last play times that the base class keeps.
 */
#include "transport/play/as_video_play_control.h"

#include "transport/play/play_tuning.h"
#include "transport/rtp/rtp_packet.h"

#include <algorithm>
#include <cinttypes>

namespace vantu {
namespace {

constexpr PaceStep kUnsyncedLadder[] = {{300, 0.1f}, {150, 0.5f}, {100, 0.8f}, {60, 0.9f}};

constexpr PlayTuning kTuning{
    .szClass = "CASVideoPlayControl",
    .szOperation = "GetPlayTime_Smooth",
    .unsyncedLadder = kUnsyncedLadder,
    .unsyncedLagFrames = {100, 150, 300},
    .ulBehindWindowMs = kScreenBehindWindowMs,
    .behindLagFrames = kScreenBehindLagFrames,
    .aheadLadder = kScreenAheadLadder,
    .bWaitsOutLead = true,
    .ulMaxDelayMs = kScreenMaxDelayMs,
    .ulDelayBeyondMaxMs = kScreenMaxDelayMs,
};

// By the cursor's distance from the picture on screen.
constexpr PaceStep kCursorAheadLadder[] = {{2000, 2.0f}, {1000, 1.5f}, {500, 1.2f}, {300, 1.1f}};
// The farther the cursor is from the picture, the farther the coefficient is from 1: above it when
// ahead, below it when behind.
constexpr PaceStep kCursorBehindLadder[] = {{2000, 0.2f}, {1000, 0.5f}, {500, 0.8f}, {300, 0.9f}};
constexpr uint32_t kCursorUnrelatedMs = 5000;
constexpr float kCursorUnrelatedCoefficient = 0.5f;
constexpr uint32_t kMaxCursorDelayMs = 300;

} // namespace

CASVideoPlayControl::CASVideoPlayControl() : CLayeredPlayControl(kTuning) {}

// This also returns to waiting for audio and clears the first arrival, so the two seconds start
// over.
bool CASVideoPlayControl::Init()
{
    *this = {};
    return true;
}

void CASVideoPlayControl::UpdateRefNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow)
{
    CLayeredPlayControl::UpdateRefNTPTimestamp(ulNtpLow, ulNtpHigh, ulNow);
    // Ends the wait at once, however little of it has passed. Apart from Init nothing goes back to
    // waiting.
    m_play_status = PlayStatus::kPlaying;
}

void CASVideoPlayControl::UpdateParseFrame(uint32_t ulNow)
{
    if (m_ulFirstPacketArriveTime == 0)
        m_ulFirstPacketArriveTime = ulNow;
    // No timer runs, so the wait can end only when media arrives. Exactly 2000 ms still waits and
    // 2001 starts. The unsigned difference holds when the clock wraps: from 4294967000 to 1000 is
    // 1296 ms.
    if (IsPlaying() || ulNow - m_ulFirstPacketArriveTime <= kAudioWaitMs)
        return;

    m_play_status = PlayStatus::kPlaying;
    TraceObj(kTraceInfo, this,
             "CASVideoPlayControl::UpdateParseFrame() begin to play, no audio for more than 2s, "
             "m_ulFirstPacketArriveTime=%d, now=%d",
             m_ulFirstPacketArriveTime, ulNow);
}

bool CASVideoPlayControl::DecodeControl(const FrameToDecode& frame) const
{
    return !IsPlaying() || CLayeredPlayControl::DecodeControl(frame);
}

std::optional<uint32_t> CASVideoPlayControl::GetCursorPlayTime(uint32_t ulCursorRtpTimestamp, uint32_t ulNow)
{
    // Brought to milliseconds so that it can be compared with the local clock.
    const uint32_t ulCursorTimeMs = ulCursorRtpTimestamp / kRtpVideoTicksPerMs;
    uint32_t ulDelayMs = 0;
    // The first cursor has nothing to be paced against and is shown without delay.
    if (m_ulLastCursorPlayLocalTimeMs != 0) {
        // Sets the time between the two cursors at the sender against the time passed here since
        // the last one was due.
        const PlayStep step{ulCursorTimeMs - m_ulLastCursorPlayRtpTimeMs, ulNow - m_ulLastCursorPlayLocalTimeMs};
        ulDelayMs = std::min(step.GetDelay(GetCursorCoefficient(ulCursorTimeMs, ulNow)), kMaxCursorDelayMs);
    }
    m_ulLastCursorPlayRtpTimeMs = ulCursorTimeMs;
    // The next cursor is measured from when this one is due, so the delay must be included. Both
    // values are replaced only after the step above has used the old ones.
    m_ulLastCursorPlayLocalTimeMs = ulNow + ulDelayMs;
    return ulDelayMs;
}

float CASVideoPlayControl::GetCursorCoefficient(uint32_t ulCursorTimeMs, uint32_t ulNow) const
{
    // No picture has been played yet, so there is nothing to compare the cursor with.
    if (m_ulLastPlayLocalTimeMs == 0)
        return kCursorUnrelatedCoefficient;

    // Carries the last picture's time forward by the local time since. A picture of time 10000
    // played at 500 puts the screen at 10040 when now is 540. If it is due only at 560, the
    // difference wraps and the sum is correctly 9980.
    const uint32_t ulShownTimeMs = m_ulLastPlayRtpTimeMs + (ulNow - m_ulLastPlayLocalTimeMs);
    // With the screen at 10040, a cursor of 10640 leads by 600. One of 9900 wraps to a huge lead,
    // fails this test and is found 140 behind by the next.
    if (const uint32_t ulLeadMs = ulCursorTimeMs - ulShownTimeMs; ulLeadMs < kCursorUnrelatedMs)
        return ClimbLadder(kCursorAheadLadder, ulLeadMs, 1.0f);
    if (const uint32_t ulLagMs = ulShownTimeMs - ulCursorTimeMs; ulLagMs < kCursorUnrelatedMs)
        return ClimbLadder(kCursorBehindLadder, ulLagMs, 1.0f);
    // Both distances are 5000 ms or more, too far apart for the ladders.
    return kCursorUnrelatedCoefficient;
}

void CASVideoPlayControl::Inquire() const
{
    // Conversions and arguments pair up by position, so a new field has to go into the same place
    // in both lists.
    TraceObj(kTraceWarning, this,
             "CASVideoPlayControl::Inquire(), m_ullLastPlayNtpTimeMs = %" PRIu64 ",m_ulLastPlayRtpTimeMs = %u,"
             "m_ulLastPlayLocalTimeMs = %u,m_ulSmoothDeliverMs = %u,m_ulLastDeliverMs = %u,"
             "m_b_smooth_play_received_first_frame = %u,m_ulLastRefNtpUpdateTime = %u,m_ulLastSyncNtpReceiveTime = %u,"
             "m_video_lag_level = %u,m_uiVideoBehindFrameCnt = %u,m_uiFirstVideoBehindBuffSize = %u,"
             "m_uiFirstVideoBehindTime = %u,m_uiFirstVideoBehindDiffMs = %u,m_b_fast_catch_up_mode = %u,"
             "m_ulLastCursorPlayRtpTimeMs = %u,m_ulLastCursorPlayLocalTimeMs = %u,m_play_status = %u",
             m_ullLastPlayNtpTimeMs, m_ulLastPlayRtpTimeMs, m_ulLastPlayLocalTimeMs, m_ulSmoothDeliverMs,
             m_ulLastDeliverMs, m_b_smooth_play_received_first_frame, m_ulLastRefNtpUpdateTime,
             m_ulLastSyncNtpReceiveTime, m_video_lag_level, m_catchUp.m_uiVideoBehindFrameCnt,
             m_catchUp.m_uiFirstVideoBehindBuffSize, m_catchUp.m_uiFirstVideoBehindTime,
             m_catchUp.m_uiFirstVideoBehindDiffMs, m_catchUp.m_b_fast_catch_up_mode, m_ulLastCursorPlayRtpTimeMs,
             m_ulLastCursorPlayLocalTimeMs, static_cast<uint32_t>(m_play_status));
}

} // namespace vantu
