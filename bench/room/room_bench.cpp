// What the room receive channel costs on top of its decoder: 1080p at 4 Mbit/s, a picture at a time as in a call.
// And what the room facade adds to the channel behind its handle.
#include "core/component.h"
#include "core/os/condition_variable.h"
#include "room/room_peer.h"
#include "support/bench.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "vantu/content.h"
#include "vantu/vantu.h"
#include "vantu/veneer.h"

#include <functional>

namespace vantu::test {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 30;
constexpr size_t kMaxPayload = 1200;
constexpr uint32_t kIntervalMs = 34;

class CDisplay : public CComponent<IVideoInput>
{
public:
    KvResult ReceiveVideoFrame(IVideoFrame*, uint32_t, const VideoFrameExtraInfo*) override
    {
        Show();
        return kOk;
    }

    void Show()
    {
        const CAutoLock lock(m_cs);
        ++m_nShown;
        m_cvShown.Wake();
    }

    // A stream's first picture waits for the second.
    bool WaitFor(size_t nPictures)
    {
        const CAutoLock lock(m_cs);
        return nPictures == 1 || m_cvShown.WaitUntil(m_cs, kPatienceMs, [&] { return m_nShown == nPictures; });
    }

private:
    CCriticalSection m_cs;
    CConditionVariable m_cvShown;
    size_t m_nShown = 0;
};

// Plays the clip on, a picture at a time, to whatever `deliver` gives the packets, and waits for each to be shown.
class CPlayer
{
public:
    using Deliver = std::function<void(const ByteVector&)>;

    CPlayer(CManualClock& clock, const std::vector<CodedLayer>& clip, CDisplay& display, Deliver deliver)
        : m_clock(clock), m_clip(clip), m_display(display), m_deliver(std::move(deliver))
    {}

    void Play()
    {
        for (const CodedLayer& picture : m_clip) {
            m_clock.Advance(kIntervalMs);
            for (const ByteVector& packet : m_source.H264(picture.nals, kMaxPayload))
                m_deliver(packet);
            m_bSound = m_bSound && m_display.WaitFor(++m_nSent);
        }
    }

    bool Sound() const { return m_bSound; }

private:
    CManualClock& m_clock;
    const std::vector<CodedLayer>& m_clip;
    CDisplay& m_display;
    const Deliver m_deliver;
    CPacketiser m_source;
    size_t m_nSent = 0;
    bool m_bSound = true;
};

// A receive channel behind a handle of the facade, whose host is shown each picture by the data callback.
class CFacadeReceiver final : private VideoEngine2Sink
{
public:
    explicit CFacadeReceiver(GVeneer& veneer) : m_veneer(veneer)
    {
        m_bSound = Succeeded(veneer.CreateVideoEngine2(this, &m_pEngine)) &&
                   Succeeded(Facade().CreateRecvChannel(kRoomSSRC, kRoomPayloadType, false, kVideoChannelTypeH264, 0,
                                                        &m_hChannel)) &&
                   Succeeded(Facade().EnableVideoDataCB(m_hChannel, 1));
    }

    ~CFacadeReceiver()
    {
        if (m_pEngine)
            Facade().DestroyRecvChannel(m_hChannel);
        m_veneer.DestroyVideoEngine2(m_pEngine);
    }

    void Receive(const ByteVector& packet)
    {
        Facade().ReceiveRTPPacket(m_hChannel, packet.data(), static_cast<uint32_t>(packet.size()), NowMs());
    }

    bool Sound() const { return m_bSound; }
    CDisplay& Display() { return *m_pDisplay; }

private:
    VideoRecvChannel2& Facade() { return *m_pEngine->GetVideoRecvChannel2(); }

    KvResult OnRecv2VideoData(uint32_t, const uint8_t*, uint32_t, const VideoFormat*, const VideoRegion*) override
    {
        m_pDisplay->Show();
        return kOk;
    }

    GVeneer& m_veneer;
    const RefPtr<CDisplay> m_pDisplay = MakeComponent<CDisplay>();
    VideoEngine2* m_pEngine = nullptr;
    VideoRecv2Handle m_hChannel = nullptr;
    bool m_bSound = false;
};

bool Measure(GContent& content, GVeneer& veneer)
{
    CTestEncoder encoder;
    encoder.Configure({Layer(kWidth, kHeight, 30, 4'000'000)}, 30, kTovConnectRoomCamera);
    const std::vector<CodedLayer> clip = EncodeScene(encoder, kWidth, kHeight, kPictures);

    CManualClock clock;
    const RefPtr<CDisplay> pDisplay = MakeComponent<CDisplay>();
    RefPtr<IVideoSession2> pSession;
    RefPtr<IVideoRecvChannel2> pChannel;
    if (clip.empty() || Failed(content.CreateVideoSession2(nullptr, pSession.Put())) ||
        Failed(pSession->CreateVideoRecvChannel2(kRoomSSRC, kRoomPayloadType, false, kVideoChannelTypeH264, 0, nullptr,
                                                 nullptr, pChannel.Put())))
        return false;
    pChannel->ConnectInput(pDisplay.Get());
    const auto receive = [&](const ByteVector& packet) {
        pChannel->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), NowMs());
    };
    CPlayer straight(clock, clip, *pDisplay, receive);

    bool bSound = true;
    CTestDecoder decoder;
    const auto decode = [&] {
        for (const CodedLayer& picture : clip)
            bSound &= decoder.DecodeNals(picture.nals) == Code_Ok;
    };
    bench::Report("room_receive_vs_decoder", bench::MedianRatio([&] { straight.Play(); }, decode));

    // All that receiving costs a host through the facade, and what the facade costs a packet on the host's thread,
    // against the least that a channel does with one: drop a packet of another source.
    CFacadeReceiver facade(veneer);
    CPlayer throughFacade(clock, clip, facade.Display(), [&](const ByteVector& packet) { facade.Receive(packet); });
    CPacketiser stranger;
    stranger.header.ssrc = kRoomSSRC + 1;
    const ByteVector strange = stranger.Packet(clip.front().nals.front(), true);
    if (facade.Sound()) {
        bench::Report("room_facade_vs_channel",
                      bench::MedianRatio([&] { throughFacade.Play(); }, [&] { straight.Play(); }));
        bench::Report("room_facade_call_vs_channel_call",
                      bench::MedianRatio([&] { facade.Receive(strange); }, [&] { receive(strange); }));
    }
    return bSound && facade.Sound() && straight.Sound() && throughFacade.Sound();
}

} // namespace
} // namespace vantu::test

int main()
{
    auto& content = *static_cast<vantu::GContent*>(vantu::GetAPISet(vantu::kApiSetContent));
    auto& veneer = *static_cast<vantu::GVeneer*>(vantu::GetAPISet(vantu::kApiSetVeneer));
    content.Init();
    const bool bSound = vantu::test::Measure(content, veneer);
    content.Uninit();
    return bSound ? 0 : 1;
}
