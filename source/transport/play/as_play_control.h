#pragma once

#include "transport/play/cursor_pacer.h"
#include "transport/play/play_control.h"

namespace vantu {

// Play-out of sharing data, whose frames come only when the screen changes.
class CASPlayControl : public CPlayControl
{
public:
    // The longest that a frame waits for the audio.
    static constexpr uint32_t kMaxLeadMs = 5000;

    CASPlayControl();

    // Forgets everything. Always true.
    [[nodiscard]] bool Init();

    PlayTime GetPlayTime_Smooth(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog);

    // True drops the frame, because rendering cannot keep up.
    [[nodiscard]] bool SkipRendering(uint32_t ulCntBufferedBsData, uint32_t ulNow);

    // The delay of a cursor update stamped in milliseconds, with ulCursorCount more waiting; none to drop it.
    std::optional<uint32_t> GetCursorPlayTime(uint32_t ulCursorCount, uint32_t ulCursorTimeMs, uint32_t ulNow);

private:
    uint32_t FollowAudio(uint64_t ullNowNTPTimeMs, uint64_t ullFrameNTPTimeMs, uint32_t ulIntervalMs,
                         float fCoefficient);

    CCursorPacer m_cursor;
};

} // namespace vantu
