/*
 * Runs one video engine for a test, both by calling its channels and by answering its callbacks as
 * its sink. Outgoing packets leave through the relay, and a listening host adds a route to the
 * speaker that feeds its own receive or parse channel. What a listener's channel asks for again
 * goes the other way, as a posted call to the speaker's sender. Received pictures are checked
 * against a redrawn scene, and the latest pictures and the counters stay in members for the test
 * to read. Each handle's destroy call is registered with AtEnd right after its creation.
 */
#include "facade/support/video_host.h"

namespace vantu::test {
namespace {

constexpr double kCorruptBelowPsnr = 25;

VideoEngine& CreateEngine(GVeneer& veneer, VideoEngineSink* pSink)
{
    VideoEngine* pEngine = nullptr;
    EXPECT_OK(veneer.CreateVideoEngine(pSink, &pEngine));
    return *pEngine;
}

} // namespace

LumaView HostPicture::Luma() const
{
    // The stride is the width of the whole format, not of the region. With a width of 320 and a
    // region at x = 8, y = 2 the view begins at byte 2 * 320 + 8 = 648. This takes the luma plane
    // to come first, with one byte per pixel.
    return {data.data() + size_t{region.ulY} * format.ulWidth + region.ulX, static_cast<ptrdiff_t>(format.ulWidth),
            region.ulWidth, region.ulHeight};
}

std::optional<SceneMark> Recognise(const LumaView& luma, double dPsnr)
{
    const std::optional<SceneMark> mark = luma.pData ? ReadSceneMark(luma) : std::nullopt;
    if (!mark)
        return std::nullopt;
    // A readable mark is not enough: the scene is drawn again from the mark, and the picture must
    // come within dPsnr of it, so one that is damaged elsewhere is refused.
    ScenePicture source(luma.ulWidth, luma.ulHeight);
    DrawScene(*mark, source);
    return LumaPsnr(luma, source) >= dPsnr ? mark : std::nullopt;
}

// engine is bound before the channel members, whose initialisers in the class call it, so it must
// stay declared ahead of them. Without a sink the engine is given null.
CVideoHost::CVideoHost(GVeneer& veneer, uint32_t ulOwnSSRC, bool bWithSink)
    : CHost(ulOwnSSRC), engine(CreateEngine(veneer, bWithSink ? this : nullptr)), m_veneer(veneer)
{
    AtEnd([this] { EXPECT_OK(m_veneer.DestroyVideoEngine(&engine)); });
}

void CVideoHost::OpenCamera(IVideoCapDevice* hDevice, const VideoFormat& format)
{
    ASSERT_OK(capture.CreateCapture(hDevice, &format, FramesPerSecond(), &hCapture));
    AtEnd([this] { EXPECT_OK(capture.DestroyCapture(hCapture)); });
}

void CVideoHost::CreateSender()
{
    ASSERT_OK(send.CreateSendChannel(ulSSRC, 0, &hSender));
    AtEnd([this] {
        if (hSender) { // unless the test has destroyed it
            EXPECT_OK(send.DestroySendChannel(hSender));
        }
    });
    Ladder(m_veneer, kSize, false).GiveTo(send, hSender);
    EXPECT_OK(send.SetBitstreamEncryption(hSender, kEncryptEveryLayer));
    EXPECT_OK(send.UpdateNTPTimestamp(hSender, kNtpTime));
    ReportBandwidth();
    // Connects only a camera that is open by now, so OpenCamera has to come before CreateSender.
    if (hCapture) {
        EXPECT_OK(capture.ConnectCaptureToSendChannel(hCapture, hSender));
        AtEnd([this] { EXPECT_OK(capture.DisconnectCaptureFromSendChannel(hCapture, hSender)); });
    }
}

Route& CVideoHost::ListenTo(CVideoHost& speaker)
{
    m_pSpeaker = &speaker;
    m_ulSpeakerSSRC = speaker.ulSSRC;
    Route& route = speaker.AddRoute();
    // RTCP goes to the engine as a whole. RTP is left to the caller, which directs it to one
    // handle.
    route.onRtcp = [this](std::span<const uint8_t> packet) {
        EXPECT_OK(engine.ReceiveRTCPPacket(packet.data(), packet.size()));
    };
    return route;
}

void CVideoHost::Watch(CVideoHost& speaker)
{
    // The route is in place before the receiver exists, and the lambda reads hReceiver when a
    // packet comes; a packet sent before the next step would meet a null handle.
    ListenTo(speaker).onRtp = [this](std::span<const uint8_t> packet) {
        recv.ReceiveRTPPacket(hReceiver, packet.data(), packet.size(), SystemNowMs());
    };
    ASSERT_OK(recv.CreateRecvChannel(speaker.ulSSRC, 0, &hReceiver));
    AtEnd([this] { EXPECT_OK(recv.DestroyRecvChannel(hReceiver)); });
    EXPECT_OK(recv.EnableVideoDataCB(hReceiver, true));
}

void CVideoHost::Parse(CVideoHost& speaker)
{
    ListenTo(speaker).onRtp = [this](std::span<const uint8_t> packet) {
        parse.ReceiveRTPPacket(hParser, packet.data(), packet.size());
    };
    ASSERT_OK(parse.CreateParseChannel(speaker.ulSSRC, &hParser));
    AtEnd([this] { EXPECT_OK(parse.DestroyParseChannel(hParser)); });
}

uint32_t CVideoHost::EncodeLevel() const
{
    uint32_t ulLevel = 0;
    uint32_t ulOther = 0;
    float fFps = 0;
    EXPECT_OK(send.GetCurEncodeStatus(hSender, &ulLevel, &ulOther, &ulOther, &fFps, &ulOther));
    return ulLevel;
}

uint32_t CVideoHost::FrameCount() const
{
    uint32_t ulCount = 0;
    EXPECT_OK(capture.GetCaptureFrameCount(hCapture, &ulCount));
    return ulCount;
}

void CVideoHost::ReportBandwidth()
{
    send.UpdateUplinkBandwidth(hSender, ulBandwidth, 0);
}

KvResult CVideoHost::OnVideoCapDeviceChange(const wchar_t* szDevicePath, VideoCapDeviceChange change)
{
    deviceChanges.emplace_back(szDevicePath, change);
    return kOk;
}

KvResult CVideoHost::OnCaptureVideoData(VideoCaptureHandle hCookie, const uint8_t* pData, uint32_t ulLen,
                                        const VideoFormat* pFormat, const VideoRegion* pRegion)
{
    EXPECT_EQ(hCookie, hCapture);
    // Stored before onCaptured runs, so that the hook finds this picture in captured.
    captured.Set({captured.Get().ulCount + 1, *pFormat, *pRegion, 0, {pData, pData + ulLen}});
    if (onCaptured)
        onCaptured();
    return kOk;
}

KvResult CVideoHost::OnRecvVideoData(uint32_t ulCookie, const uint8_t* pData, uint32_t ulLen,
                                     const VideoFormat* pFormat, const VideoRegion* pRegion, uint32_t ulRotation)
{
    EXPECT_EQ(ulCookie, m_ulSpeakerSSRC);
    HostPicture picture{received.Get().ulCount + 1, *pFormat, *pRegion, ulRotation, {pData, pData + ulLen}};
    // Adds 1 for a picture that is not recognised. This has to come before the move below, which
    // gives the picture's data away.
    ulUnrecognised += !Recognise(picture.Luma(), kCorruptBelowPsnr);
    received.Set(std::move(picture));
    return kOk;
}

KvResult CVideoHost::SendRtpPacket(uint32_t ulCookie, const uint8_t* pData, uint32_t ulLen)
{
    EXPECT_EQ(ulCookie, ulSSRC);
    return relay.SendRtpPacket(ulCookie, pData, ulLen);
}

KvResult CVideoHost::SendRtcpPacket(uint32_t ulCookie, const uint8_t* pData, uint32_t ulLen, uint32_t ulParam1,
                                    uint32_t ulParam2)
{
    EXPECT_EQ(std::tuple(ulCookie, ulParam1, ulParam2), std::tuple(ulSSRC, 1U, 0U));
    ++ulReportsSent;
    return relay.SendRtcpPacket(ulCookie, pData, ulLen, ulParam1, ulParam2);
}

KvResult CVideoHost::Request(uint32_t ulCookie, std::atomic<uint32_t>& ulCount, std::span<const uint8_t> block)
{
    EXPECT_EQ(ulCookie, m_ulSpeakerSSRC);
    // The task owns a copy of the block, because pInfo belongs to the callback's caller. ulCount
    // rises only after the speaker's sender has been called, so a test that sees the new count
    // knows that the request was passed on. ListenTo must have set m_pSpeaker by then.
    Post([&speaker = *m_pSpeaker, &ulCount, copy = PacketBytes(block.begin(), block.end())] {
        EXPECT_OK(speaker.send.RecoverSequence(speaker.hSender, copy.data(), copy.size()));
        ++ulCount;
    });
    return kOk;
}

KvResult CVideoHost::OnRecvAskForRecoverSequence(uint32_t ulCookie, const uint8_t* pInfo, uint32_t ulLen)
{
    return Request(ulCookie, ulRecvRequests, {pInfo, ulLen});
}

KvResult CVideoHost::OnParseAskForRecoverSequence(uint32_t ulCookie, const uint8_t* pInfo, uint32_t ulLen)
{
    return Request(ulCookie, ulParseRequests, {pInfo, ulLen});
}

KvResult CVideoHost::OnSendEncryptEstimate(uint32_t ulCookie, uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen,
                                           uint32_t* pulEstimatedLen)
{
    EXPECT_EQ(ulCookie, ulSSRC);
    return m_cipher.EncryptEstimate(puMethod, pData, ulLen, pulEstimatedLen);
}

KvResult CVideoHost::OnSendEncrypt(uint32_t, uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                                   uint32_t* pulOutLen)
{
    return m_cipher.Encrypt(puMethod, pData, ulLen, pOut, pulOutLen);
}

KvResult CVideoHost::OnRecvDecryptEstimate(uint32_t, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                           uint32_t* pulEstimatedLen)
{
    // Fails as long as hReceiver is null, which it is until Watch has created the receiver.
    return hReceiver ? m_cipher.DecryptEstimate(uMethod, pData, ulLen, pulEstimatedLen) : kFailed;
}

KvResult CVideoHost::OnRecvDecrypt(uint32_t ulCookie, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                   uint8_t* pOut, uint32_t* pulOutLen)
{
    // Counts each call for the speaker's stream, even one that the next line turns down for want
    // of a receiver.
    ulDecrypted += ulCookie == m_ulSpeakerSSRC;
    return hReceiver ? m_cipher.Decrypt(uMethod, pData, ulLen, pOut, pulOutLen) : kFailed;
}

KvResult CVideoHost::OnParseDecryptEstimate(uint32_t, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                            uint32_t* pulEstimatedLen)
{
    return hParser ? m_cipher.DecryptEstimate(uMethod, pData, ulLen, pulEstimatedLen) : kFailed;
}

KvResult CVideoHost::OnParseDecrypt(uint32_t, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                                    uint32_t* pulOutLen)
{
    return hParser ? m_cipher.Decrypt(uMethod, pData, ulLen, pOut, pulOutLen) : kFailed;
}

KvResult CVideoHost::OnSendBitstream(uint32_t ulCookie, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t,
                                     uint32_t, uint32_t, uint32_t, uint32_t, const BitstreamPictureInfo* pInfo)
{
    // Only key pictures are kept, each replacing the one before. OnParseBitstream does the same at
    // the listener, so a test can compare the two.
    if (ulCookie == ulSSRC && pInfo->bIDR)
        sentKeyPicture.Set({pData, pData + ulLen});
    return kOk;
}

KvResult CVideoHost::OnParseBitstream(uint32_t ulCookie, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t,
                                      uint32_t, uint32_t, uint32_t, uint32_t, const BitstreamPictureInfo* pInfo)
{
    if (ulCookie == m_ulSpeakerSSRC && pInfo->bIDR)
        parsedKeyPicture.Set({pData, pData + ulLen});
    return kOk;
}

} // namespace vantu::test
