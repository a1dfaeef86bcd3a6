/*
 * Decides how long each frame of sharing data waits before it is shown, and when rendering should
 * be skipped. If both the frame and the present have an NTP time, FollowAudio sets the delay;
 * otherwise it comes from the spacing of frames alone. Either way the planned play time is noted,
 * so every decision builds on the one before, and calls must follow play order.
 */
#include "transport/play/as_play_control.h"

#include <algorithm>

namespace vantu {
namespace {

// By the number of frames waiting. 0.6 does come before 0.65.
constexpr float kCoefficients[] = {0.9f,  0.9f, 0.85f, 0.85f, 0.8f,  0.75f, 0.7f,  0.6f, 0.65f, 0.5f,
                                   0.45f, 0.4f, 0.35f, 0.3f,  0.25f, 0.2f,  0.15f, 0.1f, 0.05f};

constexpr uint32_t kWindowMs = 300;

constexpr uint32_t kBusyFrames = 10;
constexpr uint32_t kBusyRenderTimes = 2;
constexpr uint32_t kCrowdedFrames = 15;
constexpr uint32_t kCrowdedRenderTimes = 3;

} // namespace

CASPlayControl::CASPlayControl() : CPlayControl("CASPlayControl") {}

bool CASPlayControl::Init()
{
    *this = {};
    return true;
}

PlayTime CASPlayControl::GetPlayTime_Smooth(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
{
    PlayTime time = MapFrameTime(ulRtpTimestamp);
    const std::optional<uint64_t> ullNowNTPTimeMs = MapNow(ulNow);
    const PlayStep step = MeasureStep(ulNow, ulRtpTimestamp);
    const float fCoefficient = LookUpCoefficient(kCoefficients, backlog.ulCntBufferedBsData, 0.0f);

    if (time.bNtpValid && ullNowNTPTimeMs)
        time.ulDelayMs = FollowAudio(*ullNowNTPTimeMs, time.ullFrameNTPTimeMs, step.ulIntervalMs, fCoefficient);
    else
        time.ulDelayMs = step.GetDelayWithin(kWindowMs, fCoefficient);
    // Notes when the frame will be shown, not when this was called, so the delay counts in the
    // next step.
    NotePlayed(ulNow + time.ulDelayMs, ulRtpTimestamp);
    return time;
}

// The first frame after a pause waits for the audio; those that follow closely keep their rhythm.
uint32_t CASPlayControl::FollowAudio(uint64_t ullNowNTPTimeMs, uint64_t ullFrameNTPTimeMs, uint32_t ulIntervalMs,
                                     float fCoefficient)
{
    // The cap lets the value fit in 32 bits. A last play time still ahead of now wraps to a huge
    // difference and also becomes 300.
    const uint64_t ullSinceLastMs = std::min<uint64_t>(ullNowNTPTimeMs - m_ullLastPlayNtpTimeMs, kWindowMs);
    const PlayStep step{ulIntervalMs, static_cast<uint32_t>(ullSinceLastMs)};
    // Unsigned on purpose of the test below: a frame 20 ms late wraps to a huge lead, fails the
    // limit and plays at once. A lead of 1200 waits 1200 ms, and one of 5000 or more does not
    // wait.
    const uint64_t ullLeadMs = ullFrameNTPTimeMs - ullNowNTPTimeMs;

    uint32_t ulDelayMs = 0;
    if (step.IsWithin(kWindowMs))
        ulDelayMs = step.GetDelay(fCoefficient);
    else if (ullLeadMs < kMaxLeadMs)
        ulDelayMs = static_cast<uint32_t>(ullLeadMs);
    m_ullLastPlayNtpTimeMs = ullNowNTPTimeMs + ulDelayMs;
    return ulDelayMs;
}

bool CASPlayControl::SkipRendering(uint32_t ulCntBufferedBsData, uint32_t ulNow)
{
    // The larger limit comes first, or it would never be reached. With 16 frames waiting the
    // factor is 3, with 11 to 15 it is 2, and with 10 or fewer it is 0.
    if (ulCntBufferedBsData > kCrowdedFrames)
        return SkipRenderingWithin(kCrowdedRenderTimes, ulNow);
    return SkipRenderingWithin(ulCntBufferedBsData > kBusyFrames ? kBusyRenderTimes : 0, ulNow);
}

std::optional<uint32_t> CASPlayControl::GetCursorPlayTime(uint32_t ulCursorCount, uint32_t ulCursorTimeMs,
                                                          uint32_t ulNow)
{
    return m_cursor.GetDelay(ulCursorCount, ulCursorTimeMs, ulNow);
}

} // namespace vantu
