#pragma once

#include "video/filters/video_filter.h"
#include "video/frame_maker.h"
#include "video/frame_straightener.h"

namespace vantu {

// The body of the reshaper and the effector: it redraws I420, YV12 and BGR24 frames, and keeps the result so that a
// repeated frame costs nothing.
class CKeepingFilter : public CVideoFilter
{
public:
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator)
    {
        return m_frames.InitAligned(Site(__func__), pAllocator);
    }

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) final;

protected:
    explicit CKeepingFilter(const char* szClass) : CVideoFilter(szClass) {}

    // Both run under the lock. Redraw gives null after a failure.
    virtual bool NeedsRedrawing(const FrameView& frame) const = 0;
    virtual RefPtr<IVideoFrame> Redraw(const FrameView& frame, uint32_t ulFlags) = 0;

    // For Redraw to return.
    std::nullptr_t StepFailed(const char* szStep) const;

    // Guards what follows and the settings of the derived class; held while a frame is drawn and delivered.
    CCriticalSection m_cs;
    CFrameMaker m_frames{CFrameMaker::Wording::kSize};
    CVideoProcess m_process;
    CFrameStraightener m_straightener{this, m_szClass, m_process};
    RefPtr<IVideoFrame> m_pKeptFrame; // To be dropped whenever a setting changes.

private:
    void OnLock() final;
    void OnUnlock() final;
};

} // namespace vantu
