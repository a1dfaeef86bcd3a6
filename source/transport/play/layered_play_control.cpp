/*
 * Turns the queue length and two clock mappings into a delay for each frame. The first frame plays
 * at once; a later one is measured against its predecessor, loses any clock that has expired, and
 * is then timed as unsynchronised, behind the audio or ahead of it. Those three paths also set the
 * lag level, which DecodeControl and SkipRendering read to drop frames until another frame is
 * timed or the level is cleared. The play time noted at the end is what the next frame is measured
 * from.
 */
#include "transport/play/layered_play_control.h"

#include "transport/play/play_tuning.h"

#include <algorithm>
#include <cinttypes>

namespace vantu {
namespace {

// Indexed by the number of frames queued, so ten or more fall off the end and get the fallback of
// GetBacklogCoefficient.
constexpr float kBacklogCoefficients[] = {0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f};

// By lag in milliseconds. The order must stay highest first, because ClimbLadder stops at the
// first threshold exceeded: a lag of 1200 gives 0.5.
constexpr PaceStep kBehindLadder[] = {{2000, 0.1f}, {1000, 0.5f}, {500, 0.6f}, {300, 0.8f}, {100, 0.9f}};
constexpr float kSlightlyBehindCoefficient = 0.95f;
constexpr LagLimits kBehindLagMs{500, 1000, 3000};

constexpr uint32_t kAheadWindowMs = 500;

constexpr uint32_t kAudioLifeMs = 5000;

// While the audio reference is younger than these, a queue that A/V sync built up is not rushed out when sync lapses.
constexpr uint32_t kGentleAfterAudioMs = 10000;
constexpr uint32_t kGentleAfterReportMs = 25000;
constexpr float kGentleCoefficient = 0.5f;

// Equals the number of limits in LagLimits, so a level from GetLagLevel is a valid index into
// kRenderTimes.
constexpr uint8_t kTopLagLevel = 3;

// By lag level: how many average deliveries must pass between two frames rendered.
constexpr uint32_t kRenderTimes[kTopLagLevel + 1] = {0, 2, 3, 3};

} // namespace

// What is known about the frame being timed.
struct CLayeredPlayControl::Frame
{
    uint32_t ulNow;
    PlayBacklog backlog;
    PlayStep step;
    float fCoefficient;
    PlayTime time;
    std::optional<uint64_t> ullNowNTPTimeMs;

    // Needs ullNowNTPTimeMs to be set, which IsSynchronised checks before calling it. A frame
    // exactly in step counts as ahead, with a distance of 0.
    bool IsBehind() const { return *ullNowNTPTimeMs > time.ullFrameNTPTimeMs; }
    uint64_t GetDistanceMs() const
    {
        // The times are unsigned, so the smaller is taken from the larger to keep the difference
        // from wrapping.
        return IsBehind() ? *ullNowNTPTimeMs - time.ullFrameNTPTimeMs : time.ullFrameNTPTimeMs - *ullNowNTPTimeMs;
    }
};

// Keeps the address of the tuning, which must therefore outlive the control.
CLayeredPlayControl::CLayeredPlayControl(const PlayTuning& tuning) : CPlayControl(tuning.szClass), m_pTuning(&tuning) {}

PlayTime CLayeredPlayControl::GetPlayTime_Smooth(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
{
    if (TakeFirstFrame(ulNow, ulRtpTimestamp))
        return MapFrameTime(ulRtpTimestamp);

    Frame frame{.ulNow = ulNow,
                .backlog = backlog,
                .step = MeasureStep(ulNow, ulRtpTimestamp),
                .fCoefficient = GetBacklogCoefficient(backlog.ulCntBufferedBsData),
                .time = MapFrameTime(ulRtpTimestamp),
                .ullNowNTPTimeMs = MapNow(ulNow)};
    DropStaleClocks(frame);

    uint32_t ulDelayMs = 0;
    if (!IsSynchronised(frame))
        ulDelayMs = PlayUnsynchronised(frame);
    else
        ulDelayMs = frame.IsBehind() ? PlayBehind(frame) : PlayAhead(frame);

    // With a replacement of 0, as desktop sharing has it, a delay of 3500 ms over a maximum of
    // 3000 plays at once instead of being cut to 3000.
    frame.time.ulDelayMs = ulDelayMs > m_pTuning->ulMaxDelayMs ? m_pTuning->ulDelayBeyondMaxMs : ulDelayMs;
    // The delay is included, so the next frame is measured from when this one is due. With a 40 ms
    // interval and coefficient 0.5, a frame timed 10 ms after that moment waits 20 - 10 = 10 ms.
    NotePlayed(ulNow + frame.time.ulDelayMs, ulRtpTimestamp);
    return frame.time;
}

bool CLayeredPlayControl::DecodeControl(const FrameToDecode& frame) const
{
    const char* szReason = nullptr;
    // Tested first, so that the branch for the top level is reached by base layers alone.
    if (m_video_lag_level != 0 && !frame.bBaseLayer)
        szReason =
            "buffered bitstream more than 10 frams and total size more than 512kbyte, drop incoming nonbase frame";
    else if (m_video_lag_level == kTopLagLevel)
        szReason = "buffered bitstream more than 15 frams and total size more than 1mbyte, drop incoming frame";
    else
        return true;

    TraceObj(kTraceWarning, this,
             "%s::DecodeControl(), %s bitstream, layer_id =%6u,timestamp_90K =%u,bIntegrated =%d,datalen =%u,"
             "bIDRLayer =%d,bBaseLayer =%d,spatial_id =%u,ref_layer_id =%6u.",
             m_szClass, szReason, frame.layer_id, frame.timestamp_90K, frame.bIntegrated, frame.datalen,
             frame.bIDRLayer, frame.bBaseLayer, frame.spatial_id, frame.ref_layer_id);
    return false;
}

bool CLayeredPlayControl::SkipRendering(uint32_t ulNow)
{
    // Level 0 asks for no time between frames, so nothing is skipped there.
    return SkipRenderingWithin(kRenderTimes[m_video_lag_level], ulNow);
}

bool CLayeredPlayControl::TakeFirstFrame(uint32_t ulNow, uint32_t ulRtpTimestamp)
{
    if (m_b_smooth_play_received_first_frame)
        return false;
    m_b_smooth_play_received_first_frame = true;
    NotePlayed(ulNow, ulRtpTimestamp);
    return true;
}

float CLayeredPlayControl::GetBacklogCoefficient(uint32_t ulCntBufferedBsData)
{
    return LookUpCoefficient(kBacklogCoefficients, ulCntBufferedBsData, 0.0f);
}

void CLayeredPlayControl::DropStaleClocks(Frame& frame) const
{
    // Unsigned subtraction keeps the age right when the local clock wraps.
    const uint32_t ulAudioAgeMs = frame.ulNow - m_ulLastRefNtpUpdateTime;
    bool bGentle = false;
    if (frame.ullNowNTPTimeMs && ulAudioAgeMs > kAudioLifeMs) {
        frame.ullNowNTPTimeMs.reset();
        bGentle = ulAudioAgeMs < kGentleAfterAudioMs;
        TraceObj(kTraceInfo, this,
                 "%s::%s, audio has not updated NTP time for %d ms, stop A/V sync! ulCntBufferedBsData=%d", m_szClass,
                 m_pTuning->szOperation, ulAudioAgeMs, frame.backlog.ulCntBufferedBsData);
    }
    // Clearing the flag also shows in the PlayTime that the caller gets. The gentle verdict of the
    // audio check is replaced here, but never lost: an audio age below 10 s is also below 25 s.
    if (frame.time.bNtpValid && HasSenderReportExpired(m_ulLastSyncNtpReceiveTime, frame.ulNow)) {
        frame.time.bNtpValid = false;
        bGentle = ulAudioAgeMs < kGentleAfterReportMs;
    }
    // A queue of 12 frames gets 0.5 instead of 0. This reaches the delay when the tuning has no
    // unsynced ladder, since a ladder takes the place of this coefficient.
    if (bGentle)
        frame.fCoefficient = std::max(frame.fCoefficient, kGentleCoefficient);
}

bool CLayeredPlayControl::IsSynchronised(const Frame& frame) const
{
    if (!frame.ullNowNTPTimeMs || !frame.time.bNtpValid)
        return false;
    // The limit also guarantees that the distance fits the 32 bits to which PlayBehind and
    // PlayAhead cut it.
    if (frame.GetDistanceMs() <= kMaxSyncDistanceMs)
        return true;

    Site().Warning("%s too much, disable a/v sync ulCntBufferedBsData=%d, ullNowNTPTimeMs =%" PRIu64
                   ", ullFrameNTPTimeMs=%" PRIu64 ", ntpDiffMs=%" PRIu64 ", smooth_coeff=%f",
                   frame.IsBehind() ? "video is behind" : "video is ahead", frame.backlog.ulCntBufferedBsData,
                   *frame.ullNowNTPTimeMs, frame.time.ullFrameNTPTimeMs, frame.GetDistanceMs(), frame.fCoefficient);
    return false;
}

uint32_t CLayeredPlayControl::PlayUnsynchronised(const Frame& frame)
{
    const PlayTuning& tuning = *m_pTuning;
    const uint32_t ulCount = frame.backlog.ulCntBufferedBsData;
    const float fCoefficient =
        tuning.unsyncedLadder.empty() ? frame.fCoefficient : ClimbLadder(tuning.unsyncedLadder, ulCount, 1.0f);
    // Without a window, a long interval between time stamps is waited out too, up to the maximum
    // applied by the caller.
    const uint32_t ulDelayMs = tuning.ulUnsyncedWindowMs
                                   ? frame.step.GetDelayWithin(*tuning.ulUnsyncedWindowMs, fCoefficient)
                                   : frame.step.GetDelay(fCoefficient);

    m_video_lag_level = GetLagLevel(tuning.unsyncedLagFrames, ulCount);
    // A long queue of small frames falls back to level 2, so base layers are still decoded.
    if (m_video_lag_level == kTopLagLevel && tuning.ulTopLagBytes && frame.backlog.ulBytes <= *tuning.ulTopLagBytes)
        --m_video_lag_level;
    m_catchUp.Stop();

    // NotePlayed has not run yet, so the last time stamp plus the interval gives the one of this
    // frame.
    Site().Info(
        "no av sync, ulCntBufferedBsData=%4d, ulFrameRtpTimeMs =%u, now = %u, frame_interval = %d, delayMs = %d",
        ulCount, m_ulLastPlayRtpTimeMs + frame.step.ulIntervalMs, frame.ulNow, frame.step.ulIntervalMs, ulDelayMs);
    return ulDelayMs;
}

uint32_t CLayeredPlayControl::PlayBehind(const Frame& frame)
{
    const auto ulLagMs = static_cast<uint32_t>(frame.GetDistanceMs());
    const uint32_t ulCount = frame.backlog.ulCntBufferedBsData;
    float fCoefficient = ClimbLadder(kBehindLadder, ulLagMs, kSlightlyBehindCoefficient);
    // While catching up, the faster of the two wins: a lag of 400 ms gives 0.8, but eight queued
    // frames give 0.3, and 0.3 is used.
    if (m_catchUp.IsOn())
        fCoefficient = std::min(fCoefficient, frame.fCoefficient);
    const uint32_t ulDelayMs = frame.step.GetDelayWithin(m_pTuning->ulBehindWindowMs, fCoefficient);

    // Both the queue and the lag must be high before frames are dropped. With limits of 40, 50 and
    // 150 frames, 60 queued give level 2, but a lag of 700 ms gives 1, so the level is 1.
    m_video_lag_level = std::min(GetLagLevel(m_pTuning->behindLagFrames, ulCount), GetLagLevel(kBehindLagMs, ulLagMs));
    // Comes after the coefficient is chosen, so a change of state takes effect with the next
    // frame.
    m_catchUp.Update(ulLagMs, ulCount, frame.ulNow, Site());

    TraceSynchronised("behind", frame, fCoefficient, ulDelayMs);
    return ulDelayMs;
}

uint32_t CLayeredPlayControl::PlayAhead(const Frame& frame)
{
    const auto ulLeadMs = static_cast<uint32_t>(frame.GetDistanceMs());
    const float fCoefficient = ClimbLadder(m_pTuning->aheadLadder, ulLeadMs, 1.0f);
    uint32_t ulDelayMs = frame.step.GetDelayWithin(kAheadWindowMs, fCoefficient);
    // Example with the screen ladder: a lead of 600 ms gives 2.0, so a 40 ms interval becomes 80,
    // and 10 ms after the last play time 70 remain, well under the cap of 600. After a gap of 500
    // ms or more the rhythm is lost and the frame waits the whole 600.
    if (m_pTuning->bWaitsOutLead) {
        const uint32_t ulCapMs = std::min(ulLeadMs, m_pTuning->ulMaxDelayMs);
        ulDelayMs = frame.step.IsWithin(kAheadWindowMs) ? std::min(ulDelayMs, ulCapMs) : ulCapMs;
    }

    // Frames queued ahead of the audio are early, not late, so however long the queue is, none are
    // dropped for it.
    m_video_lag_level = 0;
    m_catchUp.Stop();

    TraceSynchronised("ahead", frame, fCoefficient, ulDelayMs);
    return ulDelayMs;
}

void CLayeredPlayControl::TraceSynchronised(const char* szWhere, const Frame& frame, float fCoefficient,
                                            uint32_t ulDelayMs) const
{
    Site().Info("video is %s, ulCntBufferedBsData=%4d, ullNowNTPTimeMs =%" PRIu64 ", ullFrameNTPTimeMs=%" PRIu64
                ", ntpDiffMs=%" PRIu64 ", ulFrameRtpTimeMs =%u, smooth_coeff=%f, frame_interval = %d, "
                "target_interval = %d, delayMs = %d, m_ulLastPlayLocalTimeMs = %u",
                szWhere, frame.backlog.ulCntBufferedBsData, *frame.ullNowNTPTimeMs, frame.time.ullFrameNTPTimeMs,
                frame.GetDistanceMs(), m_ulLastPlayRtpTimeMs + frame.step.ulIntervalMs, fCoefficient,
                frame.step.ulIntervalMs, frame.step.ulSinceLastMs + ulDelayMs, ulDelayMs, m_ulLastPlayLocalTimeMs);
}

TraceSite CLayeredPlayControl::Site() const
{
    return {this, m_szClass, m_pTuning->szOperation};
}

} // namespace vantu
