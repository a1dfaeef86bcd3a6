#pragma once

#include "vantu/video_sources.h"
#include "video/paced_thread.h"
#include "video/sources/video_source.h"

namespace vantu {

class CStillImageSource final : public CVideoSource<IStillImageSource>
{
public:
    [[nodiscard]] static KvResult CreateInstance(const uint8_t* pImageData, const VideoFormat* pFmt,
                                                 const VideoRegion* pRegion, float fFramesPerSecond,
                                                 bool bSharingContent, IVideoFrameAllocator* pAllocator,
                                                 IStillImageSource** ppOut);
    [[nodiscard]] bool Init(const uint8_t* pImageData, const VideoFormat* pFmt, const VideoRegion* pRegion,
                            float fFramesPerSecond, bool bSharingContent, IVideoFrameAllocator* pAllocator);

    KvResult Start() override { return m_thread.Start(); }
    KvResult Stop() override { return m_thread.Stop(); }
    KvResult OneShot() override;

private:
    static constexpr const char* kClass = "CStillImageSource";

    void OnFinalRelease() override { (void)Stop(); } // It always succeeds.
    [[nodiscard]] bool Tick();

    // Neither changes after Init.
    RefPtr<IVideoFrame> m_pFrame;
    VideoFrameExtraInfo m_extra;

    bool m_bTicked = false; // The thread's own.
    CPacedThread m_thread{this, kClass, [this] { return Tick(); }};
};

} // namespace vantu
