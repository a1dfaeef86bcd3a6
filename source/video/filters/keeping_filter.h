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
    // Before the filter is shared, and so without the lock.
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator) VANTU_NO_THREAD_SAFETY_ANALYSIS
    {
        return m_frames.InitAligned(Site(__func__), pAllocator);
    }

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) final;

protected:
    explicit CKeepingFilter(const char* szClass) : CVideoFilter(szClass) {}

    // Both run under the lock. Redraw gives null after a failure.
    virtual bool NeedsRedrawing(const FrameView& frame) const VANTU_REQUIRES(m_cs) = 0;
    virtual RefPtr<IVideoFrame> Redraw(const FrameView& frame, uint32_t ulFlags) VANTU_REQUIRES(m_cs) = 0;

    // For Redraw to return.
    std::nullptr_t StepFailed(const char* szStep) const;

    // Guards what follows and the settings of the derived class; held while a frame is drawn and delivered.
    CCriticalSection m_cs;
    CFrameMaker m_frames VANTU_GUARDED_BY(m_cs){CFrameMaker::Wording::kSize};
    CVideoProcess m_process VANTU_GUARDED_BY(m_cs);
    CFrameStraightener m_straightener VANTU_GUARDED_BY(m_cs){this, m_szClass, m_process};
    RefPtr<IVideoFrame> m_pKeptFrame VANTU_GUARDED_BY(m_cs); // To be dropped whenever a setting changes.

private:
    void OnLock() final;
    void OnUnlock() final;
};

} // namespace vantu
