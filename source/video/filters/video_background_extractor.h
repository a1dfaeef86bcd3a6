#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "video/filters/camera_frame.h"
#include "video/filters/video_filter.h"
#include "video/frame_maker.h"
#include "video/video_glt_process.h"

namespace vantu {

// The owner's calls only record a setting; the producer's thread hands it to the library before the next frame.
// Nothing that fails stops the stream: the frame then goes on as it came.
class CVideoBackgroundExtractor final : public CImplements<CVideoFilter, IVideoBackgroundExtractor>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoFrameAllocator* pAllocator, IVideoBackgroundExtractor** ppOut);
    CVideoBackgroundExtractor() : CImplements("CVideoBackgroundExtractor") {}
    // Before the filter is shared, and so without the lock.
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator) VANTU_NO_THREAD_SAFETY_ANALYSIS
    {
        return m_frames.Init(Site(__func__), pAllocator);
    }

    KvResult CalcBackgroundStatInfo(float x, float y, BackgroundStatInfo* pInfo) override;
    KvResult InputBackgroundStatInfo(const BackgroundStatInfo* pInfo) override;
    KvResult SelectVirtulBackgroundImage(BitmapHandle hBitmap) override;
    KvResult EnableHardwareAcceleration(bool bEnable) override;

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;

private:
    static constexpr uint32_t kPoolAlignment = 32;

    struct PooledPicture
    {
        BufferPtr pBuffer;
        PictureView picture;
        VideoRegion content;
    };

    void OnLock() override { ForgetFrame(); }
    void OnUnlock() override { ForgetFrame(); }
    void ForgetFrame();

    std::optional<PooledPicture> TakePicture(const TraceSite& site, ColorSpace space, VideoSize size)
        VANTU_REQUIRES(m_cs);
    std::optional<PooledPicture> ConvertVideoFrame2RGBPlanarExpanded16(IVideoFrame* pFrame) VANTU_REQUIRES(m_cs);
    std::optional<BackgroundStatInfo> Sample(const TraceSite& site, float x, float y, const PooledPicture& rgb)
        VANTU_REQUIRES(m_cs);
    RefPtr<IVideoFrame> Process(const TraceSite& site, IVideoFrame* pFrame);
    void ApplySettings(const TraceSite& site) VANTU_REQUIRES(m_cs);
    RefPtr<IVideoFrame> DoProcess_Transform(IVideoFrame* pFrame) VANTU_REQUIRES(m_cs);

    CCriticalSection m_cs; // Guards what follows; not held while delivering.
    CFrameMaker m_frames VANTU_GUARDED_BY(m_cs){CFrameMaker::Wording::kResultOnly};
    CVideoGltProcess m_process VANTU_GUARDED_BY(m_cs);
    CSimpleBufferPool m_pool VANTU_GUARDED_BY(m_cs){kPoolAlignment};
    RefPtr<IVideoFrame> m_pFrame VANTU_GUARDED_BY(m_cs); // The last one received, for sampling.
    bool m_bActive VANTU_GUARDED_BY(m_cs) = false;
    std::optional<bool> m_pendingGpuSwitch VANTU_GUARDED_BY(m_cs);
    std::optional<BackgroundStatInfo> m_pendingStatistics VANTU_GUARDED_BY(m_cs);
    std::optional<PooledPicture> m_pendingBackground VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
