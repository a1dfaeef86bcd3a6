#pragma once

#include "transport/play/cursor_pacer.h"
#include "transport/play/layered_play_control.h"

namespace vantu {

// Play-out of desktop sharing, where the host can trade lip sync for low delay.
class CDSPlayControl : public CLayeredPlayControl
{
public:
    CDSPlayControl();

    // Forgets everything. Always true.
    [[nodiscard]] bool Init();

    PlayTime GetPlayTime_Smooth(bool bDisableAvSync, uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog);
    PlayTime GetPlayTime_Smooth_AV(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog);

    // The delay of a cursor update stamped at 90 kHz, with ulCursorCount more waiting; none to drop it.
    std::optional<uint32_t> GetCursorPlayTime(uint32_t ulCursorCount, uint32_t ulCursorRtpTimestamp, uint32_t ulNow);

private:
    void SwitchAvSync(bool bDisableAvSync, uint32_t ulNow);
    PlayTime GetPlayTimeWithoutSync(uint32_t ulNow, uint32_t ulRtpTimestamp, uint32_t ulCntBufferedBsData);

    CCursorPacer m_cursor;
    bool m_b_disable_av_sync = true;
    std::optional<uint32_t> m_ulSyncDisabledTime;
};

} // namespace vantu
