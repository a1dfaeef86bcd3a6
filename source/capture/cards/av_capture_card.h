#pragma once

#include <memory>

#include "capture/cards/capture_card.h"
#include "core/ref_ptr.h"
#include "vantu/video_capturer.h"
#include "vantu/video_filters.h"

namespace vantu {

// A card that is captured like any camera, through the engine's own capturer.
class CAVCaptureCard final : public CCaptureCard, private IVideoDataCB_RealTime
{
public:
    // Null for an unknown type. A card that is not plugged in gives an object without a device.
    static std::unique_ptr<CCaptureCard> Create(GContent& content, CaptureCardSink* pSink, uint32_t ulType);
    ~CAVCaptureCard() override;

    int DeviceVideoCount() override { return m_pDevice ? 1 : 0; }
    int StartCapture() override;
    void StopCapture(bool bDeviceRemoved) override;

private:
    struct Params;

    CAVCaptureCard(GContent& content, CaptureCardSink* pSink) : CCaptureCard("CAVCaptureCard", content, pSink) {}
    [[nodiscard]] bool Init(uint32_t ulType);
    RefPtr<IVideoCapDevice> GetVideoCapDevice() const;
    [[nodiscard]] bool StartCapturer();

    KvResult OnVideoDataCB(const uint8_t* pData, uint32_t ulDataLen, const VideoFormat* pFormat,
                           const VideoRegion* pValidRegion, uint32_t ulRotation, uint32_t ulTimestamp,
                           const VideoFrameExtraInfo* pExtra) override;
    bool IsNoSignalPicture(const PictureView& picture) const override;

    const Params* m_pParams = nullptr;
    RefPtr<IVideoCapDevice> m_pDevice;
    RefPtr<IVideoCapturer> m_pCapturer;
    RefPtr<IKvUnknown> m_pVideoGrabber;
};

} // namespace vantu
