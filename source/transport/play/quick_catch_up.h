#pragma once

#include "core/trace.h"

namespace vantu {

// Notices when video stays behind the audio without gaining on it, so that the queue may be played out faster.
class CQuickCatchUp
{
public:
    // For each frame that is behind the audio.
    void Update(uint32_t ulLagMs, uint32_t ulCntBufferedBsData, uint32_t ulNow, const TraceSite& site);

    // For each frame that is not.
    void Stop();

    bool IsOn() const { return m_b_fast_catch_up_mode; }

private:
    friend class CASVideoPlayControl; // traces the whole state

    uint32_t m_uiVideoBehindFrameCnt = 0;
    uint32_t m_uiFirstVideoBehindBuffSize = 0;
    uint32_t m_uiFirstVideoBehindTime = 0;
    uint32_t m_uiFirstVideoBehindDiffMs = 0;
    bool m_b_fast_catch_up_mode = false;
};

} // namespace vantu
