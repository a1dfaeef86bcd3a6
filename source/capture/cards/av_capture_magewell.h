#pragma once

#include <memory>
#include <string>

#include "capture/cards/capture_card.h"
#include "xistream/xistream.h"

namespace vantu {

// A card that is captured through its maker's library, which also gives its audio.
class AVCaptureMagewell final : public CCaptureCard
{
public:
    // Null when the library cannot be started.
    static std::unique_ptr<CCaptureCard> Create(GContent& content, CaptureCardSink* pSink);
    ~AVCaptureMagewell() override;

    int DeviceVideoCount() override;
    int DeviceAudioCount() override;
    // The card works without audio, so only the steps for video can make it fail.
    int StartCapture() override;
    void StopCapture(bool bDeviceRemoved) override;

private:
    // The library's functions for one of the two media.
    struct Medium;
    static const Medium kVideo;
    static const Medium kAudio;

    // Where starting a medium failed. Those of audio are reported after those of video.
    enum StartResult
    {
        kStarted = 0,
        kNoDevice = -1,
        kNoMatchingDevice = -2,
        kOpenFailed = -3,
        kFormatRefused = -4,
        kCallbackRefused = -5,
        kStartFailed = -6,
    };

    struct Search
    {
        StartResult result;
        std::wstring strId = {};
    };

    AVCaptureMagewell(GContent& content, CaptureCardSink* pSink) : CCaptureCard("AVCaptureMagewell", content, pSink) {}
    [[nodiscard]] bool Init();
    Search FindDevice(const Medium& medium, const char* szOperation) const;
    int CountDevices(const Medium& medium, const char* szOperation) const;
    StartResult StartMedium(const Medium& medium, const Search& device, XisCapture*& hDevice);
    static void CloseMedium(const Medium& medium, XisCapture*& hDevice);

    static void OnVideo(const uint8_t* pPicture, int32_t lPitch, void* pContext);
    static void OnAudio(const uint8_t* pSamples, int32_t lLength, void* pContext);
    bool IsNoSignalPicture(const PictureView& picture) const override;

    bool m_bHaveMagewell = false; // the library has been started
    XisCapture* m_hVideoDevice = nullptr;
    XisCapture* m_hAudioDevice = nullptr;
    bool m_bBlackWithoutSignal = true; // other models show colour bars; set only while no pictures come
};

} // namespace vantu
