#pragma once

#include "core/frames/frame_check.h"
#include "core/os/condition_variable.h"
#include "core/ref_ptr.h"

namespace vantu {

struct PendingFrame
{
    RefPtr<IVideoFrame> pFrame;
    FrameView view;
    uint32_t ulTimestamp;
    VideoFrameExtraInfo extra;

    bool IsRepeat() const { return extra.ulFlags & kFrameRepeated; }
    float StatedRate() const { return extra.fFrameRate > 0 ? extra.fFrameRate : VideoFrameExtraInfo{}.fFrameRate; }
};

// Hands the newest frame from the capture thread to a channel's worker, so that a slow encoder drops frames and never
// stalls the capture.
class CFrameMailbox
{
public:
    // Replaces a frame that has not been taken, which is traced at the site.
    void Post(const TraceSite& site, PendingFrame frame);
    // Waits for a frame; nothing once stopped.
    std::optional<PendingFrame> Take();
    void Stop();

private:
    CCriticalSection m_csMailbox;
    CConditionVariable m_cvMailbox;
    std::optional<PendingFrame> m_pending VANTU_GUARDED_BY(m_csMailbox);
    bool m_bStop VANTU_GUARDED_BY(m_csMailbox) = false;
};

} // namespace vantu
