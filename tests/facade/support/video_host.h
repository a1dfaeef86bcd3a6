#pragma once

#include "facade/support/host.h"
#include "test_scene/test_scene.h"

namespace vantu::test {

// A picture as a data callback gave it.
struct HostPicture
{
    uint32_t ulCount = 0; // Of the pictures so far.
    VideoFormat format{};
    VideoRegion region{};
    uint32_t ulRotation = 0;
    std::vector<uint8_t> data;

    LumaView Luma() const;
};

// The picture's mark, if the picture is the scene's picture of that mark to within dPsnr.
std::optional<SceneMark> Recognise(const LumaView& luma, double dPsnr);

// A host of a video engine, with at most one handle of each kind. Its sink checks every cookie.
class CVideoHost final : public CHost, private VideoEngineSink
{
public:
    static constexpr VideoSize kSize{320, 180};

    CVideoHost(GVeneer& veneer, uint32_t ulOwnSSRC, bool bWithSink = true);
    ~CVideoHost() override { TakeDown(); }
    using CHost::AtEnd;

    void OpenCamera(IVideoCapDevice* hDevice, const VideoFormat& format = {vtYUY2, kSize.ulWidth, kSize.ulHeight});
    // The sender encrypts. It is connected to the camera, if that is open.
    void CreateSender();
    // Before the speaker sends anything.
    void Watch(CVideoHost& speaker);
    void Parse(CVideoHost& speaker);

    uint32_t EncodeLevel() const;
    uint32_t FrameCount() const;

    VideoEngine& engine;
    VideoCapture& capture = *engine.GetVideoCapture();
    VideoSendChannel& send = *engine.GetVideoSendChannel();
    VideoRecvChannel& recv = *engine.GetVideoRecvChannel();
    VideoParseChannel& parse = *engine.GetVideoParseChannel();
    VideoCaptureHandle hCapture = nullptr;
    VideoSendHandle hSender = nullptr;
    VideoRecvHandle hReceiver = nullptr;
    VideoParseHandle hParser = nullptr;

    CLatest<HostPicture> captured;
    // Runs inside each data callback of the capture, on the camera's thread. Set it while no frame can come.
    std::function<void()> onCaptured;
    CLatest<HostPicture> received;
    CLatest<std::vector<uint8_t>> sentKeyPicture;
    CLatest<std::vector<uint8_t>> parsedKeyPicture;
    std::atomic<uint32_t> ulUnrecognised = 0; // Received pictures that are not of the scene.
    std::atomic<uint32_t> ulReportsSent = 0;
    std::atomic<uint32_t> ulDecrypted = 0;
    std::atomic<uint32_t> ulRecvRequests = 0;
    std::atomic<uint32_t> ulParseRequests = 0;
    std::vector<std::pair<std::wstring, VideoCapDeviceChange>> deviceChanges;

private:
    void ReportBandwidth() override;
    Route& ListenTo(CVideoHost& speaker);
    KvResult Request(uint32_t ulCookie, std::atomic<uint32_t>& ulCount, std::span<const uint8_t> block);

    KvResult OnVideoCapDeviceChange(const wchar_t* szDevicePath, VideoCapDeviceChange change) override;
    KvResult OnCaptureVideoData(VideoCaptureHandle, const uint8_t*, uint32_t, const VideoFormat*,
                                const VideoRegion*) override;
    KvResult OnRecvVideoData(uint32_t, const uint8_t*, uint32_t, const VideoFormat*, const VideoRegion*,
                             uint32_t) override;
    KvResult SendRtpPacket(uint32_t, const uint8_t*, uint32_t) override;
    KvResult SendRtcpPacket(uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t) override;
    KvResult OnRecvAskForRecoverSequence(uint32_t, const uint8_t*, uint32_t) override;
    KvResult OnParseAskForRecoverSequence(uint32_t, const uint8_t*, uint32_t) override;
    KvResult OnSendEncryptEstimate(uint32_t, uint8_t*, const uint8_t*, uint32_t, uint32_t*) override;
    KvResult OnSendEncrypt(uint32_t, uint8_t*, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override;
    KvResult OnRecvDecryptEstimate(uint32_t, uint8_t, const uint8_t*, uint32_t, uint32_t*) override;
    KvResult OnRecvDecrypt(uint32_t, uint8_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override;
    KvResult OnParseDecryptEstimate(uint32_t, uint8_t, const uint8_t*, uint32_t, uint32_t*) override;
    KvResult OnParseDecrypt(uint32_t, uint8_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override;
    KvResult OnSendBitstream(uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t, const BitstreamPictureInfo*) override;
    KvResult OnParseBitstream(uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                              uint32_t, const BitstreamPictureInfo*) override;

    GVeneer& m_veneer;
    CVideoHost* m_pSpeaker = nullptr;
    uint32_t m_ulSpeakerSSRC = 0;
};

} // namespace vantu::test
