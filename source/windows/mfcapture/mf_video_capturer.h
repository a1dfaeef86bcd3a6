#pragma once

#include "capture/mjpg_process.h"
#include "windows/dscapture/capturer_base.h"
#include "windows/mfcapture/mf_source_reader_sync.h"
#include "windows/mfcapture/mf_video_cap_device.h"

namespace vantu {

// Runs one Media Foundation camera. Each sample is copied, or for MJPG decoded, into an engine frame and delivered on
// the reader's thread. The source and its format are fixed by Init.
class CMFVideoCapturer final : public CVideoCapturerBase
{
public:
    [[nodiscard]] static KvResult CreateInstance(CMFVideoCapDevice* pDevice, const VideoFormat* pFormat,
                                                 float fFramesPerSecond, IVideoFrameAllocator* pAllocator,
                                                 IVideoCapturer** ppOut)
    {
        return CreateComponent<CMFVideoCapturer>(ppOut, pDevice, pFormat, fFramesPerSecond, pAllocator);
    }

    CMFVideoCapturer() : CVideoCapturerBase("CMFVideoCapturer") {}
    [[nodiscard]] bool Init(CMFVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFramesPerSecond,
                            IVideoFrameAllocator* pAllocator);

    KvResult Start() override;
    KvResult Stop() override;
    KvResult GetOutputVideoFormat(VideoFormat* pFormat, float* pfFramesPerSecond) override;

private:
    // An engine frame and the memory to fill.
    struct Destination
    {
        RefPtr<IVideoFrame> pFrame;
        std::span<uint8_t> data;
    };

    void OnFinalRelease() override;

    CMFVideoCapDevice& Device() const { return static_cast<CMFVideoCapDevice&>(*m_pDevice); }
    ComPtr<IMFMediaType> ChooseMediaType(const VideoFormat* pFormat, float fFramesPerSecond);
    [[nodiscard]] bool AdoptFormat(IMFMediaType* pType);
    void FindCameraControl();
    VideoFormat OutputFormat() const;

    void OnReadSample(IMFSample* pSample);
    RefPtr<IVideoFrame> MakeVideoFrame(IMFMediaBuffer* pBuffer);
    RefPtr<IVideoFrame> DecodeFrame(std::span<const uint8_t> jpeg);
    template <class Copy>
    RefPtr<IVideoFrame> CopyFrame(DWORD dwLength, Copy copy);
    Destination TakeFrame(uint64_t size);

    CSharedService<CMFAPIWrapper> m_pMFAPIWrapper;
    ComPtr<IMFMediaSource> m_pSource;
    ComPtr<IMFMediaType> m_pChosenType; // null when the source keeps its own
    VideoFormat m_format{};             // as the camera sends it
    float m_fFramesPerSecond = 0;
    CMjpgProcess m_mjpgprocess;
    CCriticalSection m_csStartStop;
    CMFSourceReaderSync m_reader VANTU_GUARDED_BY(m_csStartStop){[this](IMFSample* pSample) { OnReadSample(pSample); }};
};

} // namespace vantu
