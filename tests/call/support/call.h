// A real sender, the relay and any number of real receivers, moved in lock step on a manual clock.
#pragma once

#include "receive/support/receiver.h"
#include "support/manual_clock.h"
#include "support/relay.h"
#include "vantu/content.h"
#include "vantu/sharing_send_channel.h"
#include "vantu/video_send_channel.h"

namespace vantu::test {

struct LayerRate
{
    VideoSize size;
    float fFps;
    uint32_t ulBitrate;
};

// One level of a ladder; the smallest layer first.
EncodeParam Level(std::initializer_list<LayerRate> layers);

// What the sender is given: a moving scene for a camera, a page of scrolling text for a screen.
struct Source
{
    VideoSize size{320, 180};
    uint32_t ulFrameMs = 40;
    uint32_t ulRotation = 0;   // camera
    uint32_t ulScrollRows = 2; // screens: in each frame
    ASType astype = atI420;    // screens
    uint32_t ulMargin = 0;     // 32-bit screens: around the valid region
    uint32_t ulStampOffsetMs = 0;
    ByteVector page; // screens: luma twice as high as the source; empty for made-up text
};

struct Viewer
{
    Viewer(Route& way, const ChannelType& type, const ReceiverOptions& options) : route(way), receiver(type, options) {}

    // How many of its pictures the other, who lost nothing, has not seen at that place in the stream.
    size_t CorruptPictures(const Viewer& reference) const;

    Route& route;
    CReceiver receiver;
};

class CCall final : private IASSendChannelObserver_RealTime
{
public:
    static constexpr uint32_t kFastLink = 8'000'000;
    static constexpr ASSize kLogicalSize{1600, 900};

    // Leaves the sender unconfigured.
    CCall(GContent& content, CManualClock& clock, CDecodeWatch& watch, Stream stream, uint32_t ulSeed = 1);
    ~CCall();

    // For CHANNEL_CALL on the sender.
    template <class Use>
    KvResult Call(Use use) const
    {
        return CallIfOffered(m_pSender, use);
    }

    // The least that makes any sender send the source at its own size.
    void Start(uint32_t ulBitrate = 500'000, uint32_t ulConnectType = kConnectMultiLayer);
    // With an operation point for each layer of the top level.
    void SetLadder(const std::vector<EncodeParam>& levels, uint32_t ulConnectType = kConnectMultiLayer);
    // Also to the viewers who have joined.
    void Protect(IBitstreamEncryptionFilter* pCipher, uint32_t ulStrategy = kEncryptEveryLayer);
    void EnableFec();

    // Its requests are carried back to the sender.
    Viewer& Join(const ChannelType& type, const ReceiverOptions& options = {});

    // Each frame is sent and played as far as it has come. Once a second the sender hears of bandwidth and loss.
    void Frames(uint32_t ulCount);
    void Seconds(uint32_t ulCount) { Frames(ulCount * 1000 / source.ulFrameMs); }
    void Report(uint16_t usLoss);
    void SendCursor(const ASCursor& cursor);

    // Of the viewer's last picture against the last frame, at the picture's size.
    double Psnr(const Viewer& viewer) const;
    // The first packet of each picture sent since that time of the relay.
    std::vector<WirePacket> PicturesSince(uint32_t ulMs) const;

    Source source;
    uint32_t ulBandwidth = kFastLink;
    bool bWaitsForDecoders = true; // clear it while a viewer is stalled
    CRelay relay;

private:
    void SendCameraFrame();
    void SendScreen();
    void Recover(const ByteVector& block);
    void Settle();

    void OnExtensionData(uint32_t, const uint8_t* pData, uint32_t ulLen) override
    {
        relay.SendExtensionData({pData, ulLen});
    }
    void OnEncodeError(const char*, uint32_t) override {}

    GContent& m_content;
    CManualClock& m_clock;
    CDecodeWatch& m_watch;
    const Stream m_stream;
    uint32_t m_ulFrames = 0;
    uint32_t m_ulScreenId = 0;
    uint32_t m_ulScrolledRows = 0;
    ByteVector m_page; // luma, twice as high as the source
    ByteVector m_luma; // of the last frame
    std::deque<Viewer> m_viewers;
    RefPtr<IKvUnknown> m_pSession;
    std::variant<RefPtr<IVideoSendChannel>, RefPtr<IASSendChannel>, RefPtr<IASVideoSendChannel>, RefPtr<IDSSendChannel>>
        m_pSender;
};

} // namespace vantu::test
