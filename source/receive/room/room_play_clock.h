#pragma once

#include "core/os/lock.h"
#include "core/time/rtp_ntp_sync.h"
#include "transport/play/play_control.h"

namespace vantu {

// Says when a room system's picture is due: with its audio once a sender report has come, and otherwise a little faster
// than its time stamps run, so that bursts are smoothed and lag drains away. Any thread may call.
class CRoomPlayClock
{
public:
    CRoomPlayClock();

    void SetSenderReport(uint64_t ullNtp, uint32_t ulRtpTimestamp);
    void SetAudioReference(uint64_t ullNtp, uint32_t ulNow);

    // ulQueued counts the pictures that wait behind this one.
    PlayTime GetPlayTime_Smooth(uint32_t ulRtpTimestamp, uint32_t ulQueued);

private:
    uint32_t SynchronisedDelay(uint64_t ullFrameMs, uint64_t ullNowMs, uint32_t ulIntervalMs, float fCoefficient)
        VANTU_REQUIRES(m_cs);

    CCriticalSection m_cs;
    CRtpNtpSync m_sync VANTU_GUARDED_BY(m_cs);
    uint32_t m_ulLastFrameMs VANTU_GUARDED_BY(m_cs) = 0; // its time stamp
    uint32_t m_ulLastPlayMs VANTU_GUARDED_BY(m_cs) = 0;
    uint64_t m_ullLastPlayNtpMs VANTU_GUARDED_BY(m_cs) = 0;
};

} // namespace vantu
