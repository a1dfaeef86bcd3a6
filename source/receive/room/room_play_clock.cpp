#include "receive/room/room_play_clock.h"

#include "core/os/clock.h"
#include "transport/play/play_pacing.h"
#include "transport/rtp/rtp_packet.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vantu {
namespace {

// The share of the interval between two pictures that is waited out, by the number of pictures queued.
constexpr float kCoefficients[] = {0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f};

// Pictures that are further apart have no rhythm to keep.
constexpr uint32_t kSynchronisedWindowMs = 200;
constexpr uint32_t kFreeWindowMs = 300;

// A picture this far ahead says that the sender's clock is wrong, not that it is early.
constexpr uint64_t kAbsurdDelayMs = 5000;

// How far two reports of one far end may place the same time stamp apart, beyond the gap between its pictures: its
// clocks drift, and some far ends stamp a report with their last picture's time stamp, which is older by up to a gap.
constexpr uint32_t kReportToleranceMs = 200;
// A longer gap between two pictures is a pause, a loss or a jump of the time stamps, not the far end's frame rate.
constexpr uint32_t kLongestPictureGapMs = 1000;

// A far end's reports and packets come from one clock: a report further than this from the newest packet is wrong.
constexpr uint32_t kReportToPacketToleranceMs = 1000;

// The later of the picture's time on the sender's clock and the smoothing's.
uint32_t SynchronisedDelay(uint64_t ullFrameMs, uint64_t ullNowMs, uint32_t ulSmoothedMs)
{
    const uint64_t ullDelayMs = std::max<uint64_t>(std::max(ullFrameMs, ullNowMs) - ullNowMs, ulSmoothedMs);
    return ullDelayMs < kAbsurdDelayMs ? static_cast<uint32_t>(ullDelayMs) : 0;
}

uint32_t RemainingUntil(uint32_t ulDueMs, uint32_t ulNow)
{
    const auto lLeftMs = static_cast<int32_t>(ulDueMs - ulNow);
    return lLeftMs > 0 ? static_cast<uint32_t>(lLeftMs) : 0;
}

uint32_t TimestampDistanceMs(uint32_t ulRtpTimestamp, uint32_t ulOther)
{
    const int32_t lTicks = static_cast<int32_t>(ulRtpTimestamp - ulOther);
    return static_cast<uint32_t>(std::abs(static_cast<int64_t>(lTicks))) / kRtpVideoTicksPerMs;
}

bool IsShownTooLate(uint32_t ulAgeMs, uint32_t ulDelayMs)
{
    return uint64_t{ulAgeMs} + ulDelayMs > CRoomPlayClock::kLatestShowMs;
}

} // namespace

CRoomPlayClock::CRoomPlayClock()
{
    m_sync.SetClockRate(kVideoClockRate);
    m_sync.SetLocalForwardOnly(true);
}

bool CRoomPlayClock::SetSenderReport(uint64_t ullNtp, uint32_t ulRtpTimestamp, ReportRefusal* pWhy)
{
    const CAutoLock lock(m_cs);
    const uint32_t ulNow = NowMs();
    ForgetExpiredReport(ulNow);
    const ReportRefusal refusal = JudgeReport({ullNtp, ulRtpTimestamp});
    if (pWhy)
        *pWhy = refusal;
    if (refusal != ReportRefusal::kNone)
        return false;

    m_report = SenderReport{ullNtp, ulRtpTimestamp};
    m_ulReportMs = ulNow;
    m_inDoubt.reset();
    m_ulLongestGapMs = m_ulLastGapMs;
    m_sync.SetSenderReport(ullNtp, ulRtpTimestamp);
    return true;
}

ReportRefusal CRoomPlayClock::JudgeReport(const SenderReport& report)
{
    if (m_newestPacket && TimestampDistanceMs(report.ulRtpTimestamp, *m_newestPacket) > kReportToPacketToleranceMs)
        return ReportRefusal::kFarFromPackets;
    const uint32_t ulToleranceMs = kReportToleranceMs + m_ulLongestGapMs;
    if (!m_report)
        return ReportRefusal::kNone;
    if (report.AgreesWith(*m_report, ulToleranceMs))
        return !m_inDoubt || report.IsNewerThan(*m_report) ? ReportRefusal::kNone : ReportRefusal::kStale;
    if (m_inDoubt && report.IsNewerThan(*m_inDoubt) && report.AgreesWith(*m_inDoubt, ulToleranceMs))
        return ReportRefusal::kNone;
    m_inDoubt = report;
    return ReportRefusal::kInDoubt;
}

void CRoomPlayClock::SetAudioReference(uint64_t ullNtp, uint32_t ulNow)
{
    const CAutoLock lock(m_cs);
    m_sync.SetLocalReference(ullNtp, ulNow);
}

void CRoomPlayClock::NotePacket(uint32_t ulRtpTimestamp)
{
    const CAutoLock lock(m_cs);
    m_newestPacket = ulRtpTimestamp;
}

RoomPlayTime CRoomPlayClock::GetPlayTime_Smooth(uint32_t ulRtpTimestamp, uint32_t ulQueued,
                                                std::optional<uint32_t> arrivalMs)
{
    const CAutoLock lock(m_cs);
    const uint32_t ulNow = NowMs(); // read under the lock, so that no audio reference is younger
    ForgetExpiredReport(ulNow);
    const uint32_t ulFrameMs = ulRtpTimestamp / kRtpVideoTicksPerMs;
    const uint32_t ulIntervalMs = ulFrameMs - std::exchange(m_ulLastFrameMs, ulFrameMs);
    if (ulIntervalMs > 0 && ulIntervalMs <= kLongestPictureGapMs) {
        m_ulLastGapMs = ulIntervalMs;
        m_ulLongestGapMs = std::max(m_ulLongestGapMs, ulIntervalMs);
    }
    const float fCoefficient = LookUpCoefficient(kCoefficients, ulQueued, 0);
    const uint32_t ulAgeMs = arrivalMs ? RemainingUntil(ulNow, *arrivalMs) : 0;

    RoomPlayTime time;
    time.bNtpValid = m_sync.RtpToNtpMs(ulRtpTimestamp, &time.ullFrameNTPTimeMs);
    if (uint64_t ullNowMs = 0; time.bNtpValid && !m_inDoubt && m_sync.LocalToNtpMs(ulNow, &ullNowMs)) {
        const uint32_t ulSmoothedMs =
            PlayStep{ulIntervalMs, SinceLastPlay(ullNowMs)}.GetDelayWithin(kSynchronisedWindowMs, fCoefficient);
        const uint32_t ulDelayMs = SynchronisedDelay(time.ullFrameNTPTimeMs, ullNowMs, ulSmoothedMs);
        // A picture that came too long ago for the smoothing alone is not the report's doing.
        if (!IsShownTooLate(ulAgeMs, ulDelayMs) || IsShownTooLate(ulAgeMs, ulSmoothedMs)) {
            time.ulDelayMs = ulDelayMs;
            time.bTooLate = IsShownTooLate(ulAgeMs, ulDelayMs);
            m_ullLastPlayNtpMs = ullNowMs + time.ulDelayMs;
            m_planned = {ulRtpTimestamp, ulNow + ulSmoothedMs, ulNow + time.ulDelayMs, true};
            return time;
        }
        ForgetReport();
        time.bReportGivenUp = true;
        time.bNtpValid = false;
    }
    time.ulDelayMs = PlayStep{ulIntervalMs, ulNow - m_ulLastPlayMs}.GetDelayWithin(kFreeWindowMs, fCoefficient);
    time.bTooLate = IsShownTooLate(ulAgeMs, time.ulDelayMs);
    m_ulLastPlayMs = ulNow + time.ulDelayMs;
    m_planned = {ulRtpTimestamp, m_ulLastPlayMs, m_ulLastPlayMs, false};
    return time;
}

bool CRoomPlayClock::SenderReport::AgreesWith(const SenderReport& other, uint32_t ulToleranceMs) const
{
    const auto llClockMs = static_cast<int64_t>(NtpToMs(ullNtp) - NtpToMs(other.ullNtp));
    const int64_t llTimestampMs =
        static_cast<int32_t>(ulRtpTimestamp - other.ulRtpTimestamp) / static_cast<int32_t>(kRtpVideoTicksPerMs);
    return std::abs(llClockMs - llTimestampMs) <= static_cast<int64_t>(ulToleranceMs);
}

bool CRoomPlayClock::SenderReport::IsNewerThan(const SenderReport& other) const
{
    return static_cast<int64_t>(ullNtp - other.ullNtp) > 0;
}

uint32_t CRoomPlayClock::GetRemainingDelay()
{
    const CAutoLock lock(m_cs);
    const uint32_t ulNow = NowMs();
    ForgetExpiredReport(ulNow);
    const uint32_t ulRemainingMs = RemainingUntil(m_planned.ulDueMs, ulNow);
    uint64_t ullFrameMs = 0;
    uint64_t ullNowMs = 0;
    if (!m_planned.bSynchronised || !m_sync.RtpToNtpMs(m_planned.ulRtpTimestamp, &ullFrameMs) ||
        !m_sync.LocalToNtpMs(ulNow, &ullNowMs))
        return ulRemainingMs;

    // While a report is in doubt the picture waits for the smoothing alone, as one given its play time then does.
    const uint32_t ulSmoothedMs = RemainingUntil(m_planned.ulSmoothedMs, ulNow);
    const uint32_t ulDelayMs =
        std::min(ulRemainingMs, m_inDoubt ? ulSmoothedMs : SynchronisedDelay(ullFrameMs, ullNowMs, ulSmoothedMs));
    m_planned.ulDueMs = ulNow + ulDelayMs;
    m_ullLastPlayNtpMs = ullNowMs + ulDelayMs;
    m_ulLastPlayMs = ulNow + ulDelayMs; // the smoothing keeps its rhythm while a report is in doubt
    return ulDelayMs;
}

uint32_t CRoomPlayClock::SinceLastPlay(uint64_t ullNowMs) const
{
    return static_cast<uint32_t>(std::min<uint64_t>(ullNowMs - m_ullLastPlayNtpMs, UINT32_MAX));
}

void CRoomPlayClock::ForgetExpiredReport(uint32_t ulNow)
{
    if (m_report && HasSenderReportExpired(m_ulReportMs, ulNow))
        ForgetReport();
}

// The far end's next report is taken as the first was.
void CRoomPlayClock::ForgetReport()
{
    m_report.reset();
    m_inDoubt.reset();
    m_sync.ForgetSenderReport();
}

bool CRoomPlayClock::CameTooLongAgo(uint32_t ulArrivalMs, uint32_t ulNow)
{
    return IsShownTooLate(ulNow - ulArrivalMs, 0);
}

} // namespace vantu
