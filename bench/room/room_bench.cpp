// What the room receive channel costs on top of its decoder: 1080p at 4 Mbit/s, a picture at a time as in a call.
// And what the room facade adds to the channel behind its handle, and what hostile packets leave behind in an H.263
// channel.
#include "core/component.h"
#include "core/os/condition_variable.h"
#include "room/room_peer.h"
#include "support/bench.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "transport/rtp/rtcp_reports.h"
#include "vantu/content.h"
#include "vantu/vantu.h"
#include "vantu/veneer.h"

#include <functional>
#include <random>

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

// An H.263 channel of a looped CIF stream, numbers and time stamps following on from lap to lap, whose observer hears
// of each picture's time before it is shown.
class CLoopedH263Receiver final : private IVideoRecvChannel2Observer_RealTime
{
public:
    static constexpr uint32_t kTicksPerPicture = kVideoClockRate / 15;

    CLoopedH263Receiver(IVideoSession2& session, const std::vector<ByteVector>& lap, uint32_t ulSSRC)
        : m_session(session), m_lap(lap)
    {
        m_source.header.ssrc = ulSSRC;
        m_source.ulTicksPerPicture = kTicksPerPicture;
        m_bSound = Succeeded(session.CreateVideoRecvChannel2(ulSSRC, kRoomPayloadType, false, kVideoChannelTypeH263, 0,
                                                             this, nullptr, m_pChannel.Put()));
    }

    // Seven packets in ten with bits flipped, the rest of that lap clean, then a clean lap shown.
    void Damage(size_t nPackets)
    {
        std::mt19937 random(1);
        const auto below = [&](size_t nEnd) { return std::uniform_int_distribution<size_t>(0, nEnd - 1)(random); };
        for (size_t nSent = 0; nSent < nPackets || m_nPicture % m_lap.size() != 0;) {
            for (ByteVector packet : NextPicture()) {
                if (nSent++ < nPackets && random() % 10 >= 3) {
                    for (size_t n = 1 + below(8); n > 0; --n) {
                        const size_t nBit = below(packet.size() * 8);
                        packet[nBit / 8] ^= static_cast<uint8_t>(1 << nBit % 8);
                    }
                }
                Receive(packet);
            }
        }
        m_bSound = m_bSound && PlayLap();
    }

    // All at once, after a sender report, as a far end sends one every few seconds and a report counts for 20 s; until
    // its last picture is on its way to be shown.
    bool PlayLap()
    {
        Report();
        for (size_t i = 0; i < m_lap.size(); ++i) {
            for (const ByteVector& packet : NextPicture())
                Receive(packet);
        }
        const uint64_t ullLastMs =
            NtpToMs(m_ullReportNtp) +
            (m_source.header.timestamp - kTicksPerPicture - m_ulReportTimestamp) / kRtpVideoTicksPerMs;
        const CAutoLock lock(m_cs);
        return m_cvShown.WaitUntil(m_cs, kPatienceMs, [&] { return m_ullLastNtpMs + kSlackMs >= ullLastMs; });
    }

    bool Sound() const { return m_bSound; }

private:
    static constexpr uint64_t kSlackMs = 2; // of rounding, far less than a picture's time
    static constexpr size_t kBitsPerPacket = 8 * 700;

    Packets NextPicture() { return m_source.H263(m_lap[m_nPicture++ % m_lap.size()], kBitsPerPacket); }

    // Of the far end's clock, which runs with its time stamps.
    void Report()
    {
        const uint32_t ulTimestamp = m_source.header.timestamp;
        m_ullReportNtp += NtpReference::MsToNtp((ulTimestamp - m_ulReportTimestamp) / kRtpVideoTicksPerMs);
        m_ulReportTimestamp = ulTimestamp;
        uint8_t report[kRtcpSenderReportSize];
        CRtcpPacketHelper_SR::Build({m_ullReportNtp, ulTimestamp}, m_source.header.ssrc, {}, report);
        m_session.ReceiveRTCPPacket(report, sizeof report);
    }

    void Receive(const ByteVector& packet)
    {
        (void)m_pChannel->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), 0);
    }

    KvResult OnAskForRecoverSequence() override { return kOk; }
    KvResult OnFrameNtpTime(uint32_t ulLow, uint32_t ulHigh) override
    {
        const CAutoLock lock(m_cs);
        m_ullLastNtpMs = static_cast<uint64_t>(ulHigh) << 32 | ulLow;
        m_cvShown.Wake();
        return kOk;
    }
    KvResult OnRecvEvent(uint32_t, uint32_t) override { return kOk; }

    IVideoSession2& m_session;
    const std::vector<ByteVector>& m_lap;
    CPacketiser m_source;
    size_t m_nPicture = 0;
    // An hour behind the audio, so that no picture waits for its play time: they come as fast as they are made.
    uint64_t m_ullReportNtp = GetNtpTime() - (uint64_t{3600} << 32);
    uint32_t m_ulReportTimestamp = m_source.header.timestamp;
    RefPtr<IVideoRecvChannel2> m_pChannel;
    bool m_bSound = false;

    CCriticalSection m_cs;
    CConditionVariable m_cvShown;
    uint64_t m_ullLastNtpMs = 0;
};

// A clean lap after many damaged packets over one after a tenth as many: one when the damage leaves nothing behind
// that makes later packets dearer.
bool MeasureAfterDamage(GContent& content)
{
    constexpr size_t kFewDamaged = 2'000;
    constexpr size_t kManyDamaged = 20'000;
    constexpr int kLap = 48;
    constexpr int kIntraPeriod = 12;
    CTestEncoder encoder{H263{}};
    encoder.Configure({Layer(352, 288, 15, 300'000)});
    std::vector<ByteVector> lap;
    for (int i = 0; i < kLap; ++i) {
        if (i % kIntraPeriod == 0)
            encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{});
        lap.push_back(EncodeScene(encoder, 352, 288, 1, i).at(0).stream);
    }

    RefPtr<IVideoSession2> pSession;
    if (Failed(content.CreateVideoSession2(nullptr, pSession.Put())))
        return false;
    CLoopedH263Receiver few(*pSession, lap, kRoomSSRC);
    CLoopedH263Receiver many(*pSession, lap, kRoomSSRC + 1);
    few.Damage(kFewDamaged);
    many.Damage(kManyDamaged);
    bool bSound = few.Sound() && many.Sound();
    if (bSound)
        bench::Report("room_h263_clean_lap_after_many_vs_few_damaged",
                      bench::MedianRatio([&] { bSound &= many.PlayLap(); }, [&] { bSound &= few.PlayLap(); }));
    return bSound;
}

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
    const bool bSound = vantu::test::Measure(content, veneer) && vantu::test::MeasureAfterDamage(content);
    content.Uninit();
    return bSound ? 0 : 1;
}
