#pragma once

#include "core/os/lock.h"
#include "core/time/rtp_ntp_sync.h"
#include "transport/play/play_control.h"

#include <optional>

namespace vantu {

// Why a sender report was not taken.
enum class ReportRefusal
{
    kNone,
    kInDoubt,
    kStale,          // it agrees with the report in force but is no newer, and so leaves the doubt as it is
    kFarFromPackets, // its time stamp, from the newest packet's
};

struct RoomPlayTime : PlayTime
{
    bool bReportGivenUp = false; // its time would have shown the picture too late
    bool bTooLate = false;       // even shown at once: the picture is not to be shown
};

// Says when a room system's picture is due: with its audio once a sender report has come, and otherwise a little faster
// than its time stamps run, so that bursts are smoothed and lag drains away. Any thread may call.
// A far end's reports map its time stamps onto its clock alike, within the gap between its pictures. One that
// disagrees with the report in force, damaged on the way or sent by a far end whose packets run ahead of its clock,
// would have every picture wait for a time that the next report takes back, and the pictures held meanwhile go at
// once: while a report is in doubt, no picture waits for its reported time. The next newer report that agrees with
// either of the two ends the doubt; a copy of either, from a network that duplicates or a replay, does not.
// A far end makes its reports from the clock of its packets, so a report far from the newest packet's time stamp is
// not taken at all. A report stops counting 20 s after it came, as a camera stream's does, and no picture is given a
// time that shows it over 5 s after it came: the report that would is given up, and the next is taken as the first.
class CRoomPlayClock
{
public:
    // No picture is shown later than this after it came, whatever the far end's time says.
    static constexpr uint32_t kLatestShowMs = 5000;

    CRoomPlayClock();

    // False when the report is not taken, for the reason given in pWhy.
    bool SetSenderReport(uint64_t ullNtp, uint32_t ulRtpTimestamp, ReportRefusal* pWhy = nullptr);
    void SetAudioReference(uint64_t ullNtp, uint32_t ulNow);
    // Of each packet of the stream as it arrives.
    void NotePacket(uint32_t ulRtpTimestamp);

    // ulQueued counts the pictures that wait behind this one; the picture came at arrivalMs, or now.
    RoomPlayTime GetPlayTime_Smooth(uint32_t ulRtpTimestamp, uint32_t ulQueued,
                                    std::optional<uint32_t> arrivalMs = std::nullopt);
    // What is left of the delay of the picture last given a play time, by the sender report that has come since: a
    // report may bring the picture forward, but never put it back, so that no run of reports holds it for long. While a
    // report is in doubt, what is left is the smoothing's wait alone.
    uint32_t GetRemainingDelay();
    // For a picture whose wait has ended: one that came at ulArrivalMs is shown no more, however late its wait ended.
    static bool CameTooLongAgo(uint32_t ulArrivalMs, uint32_t ulNow);

private:
    struct SenderReport
    {
        uint64_t ullNtp;
        uint32_t ulRtpTimestamp;

        bool AgreesWith(const SenderReport& other, uint32_t ulToleranceMs) const;
        bool IsNewerThan(const SenderReport& other) const;
    };

    // The picture last given a play time, whose wait may not be over.
    struct Planned
    {
        uint32_t ulRtpTimestamp = 0;
        uint32_t ulSmoothedMs = 0; // when the smoothing alone would play it
        uint32_t ulDueMs = 0;
        bool bSynchronised = false;
    };

    uint32_t SinceLastPlay(uint64_t ullNowMs) const VANTU_REQUIRES(m_cs);
    ReportRefusal JudgeReport(const SenderReport& report) VANTU_REQUIRES(m_cs);
    void ForgetExpiredReport(uint32_t ulNow) VANTU_REQUIRES(m_cs);
    void ForgetReport() VANTU_REQUIRES(m_cs);

    CCriticalSection m_cs;
    CRtpNtpSync m_sync VANTU_GUARDED_BY(m_cs);
    std::optional<SenderReport> m_report VANTU_GUARDED_BY(m_cs);   // in force, as m_sync has it
    std::optional<SenderReport> m_inDoubt VANTU_GUARDED_BY(m_cs);  // the last that disagreed with it
    uint32_t m_ulReportMs VANTU_GUARDED_BY(m_cs) = 0;              // when the one in force came
    std::optional<uint32_t> m_newestPacket VANTU_GUARDED_BY(m_cs); // its time stamp
    Planned m_planned VANTU_GUARDED_BY(m_cs);
    uint32_t m_ulLastFrameMs VANTU_GUARDED_BY(m_cs) = 0;  // its time stamp
    uint32_t m_ulLastGapMs VANTU_GUARDED_BY(m_cs) = 0;    // between the time stamps of the last two pictures
    uint32_t m_ulLongestGapMs VANTU_GUARDED_BY(m_cs) = 0; // since the report in force, and when it was taken
    uint32_t m_ulLastPlayMs VANTU_GUARDED_BY(m_cs) = 0;
    uint64_t m_ullLastPlayNtpMs VANTU_GUARDED_BY(m_cs) = 0;
};

} // namespace vantu
