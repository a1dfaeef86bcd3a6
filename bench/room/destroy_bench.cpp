// How long a host waits in the Destroy of a room receive channel that another of its threads is feeding, through the
// facade, over the Destroy of a channel that was never fed, whose threads only have to leave: one when the Destroy
// waits for nothing that the stream brought. Fed at the stream's pace, the channel is waiting for a play time or
// decoding; flooded with damaged H.263 pictures, it holds a backlog, whose teardown the Destroy pays for.
#include "core/os/condition_variable.h"
#include "room/room_peer.h"
#include "support/bench.h"
#include "vantu/vantu.h"
#include "vantu/veneer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

namespace vantu::test {
namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr float kRate = 15;
constexpr int kClipPictures = 30;
constexpr size_t kMaxPayload = 1200;
constexpr size_t kBitsPerH263Packet = 8 * 700;
constexpr int kH263IntraPeriod = 12;
constexpr auto kPictureInterval = std::chrono::milliseconds(66); // the clip's own pace
constexpr auto kFloodWindow = std::chrono::milliseconds(500);
constexpr size_t kShownBeforeDestroy = 5;
constexpr int kPacedRounds = 15;
constexpr int kFloodedRounds = 5;
constexpr uint32_t kPatienceMs = 60000;

using Feed = std::function<void(VideoRecvChannel2&, VideoRecv2Handle, const std::atomic<bool>& bStop)>;

class CHost final : private VideoEngine2Sink
{
public:
    explicit CHost(GVeneer& veneer) : m_veneer(veneer)
    {
        if (Failed(veneer.CreateVideoEngine2(this, &m_pEngine)))
            std::abort();
    }
    ~CHost() { (void)m_veneer.DestroyVideoEngine2(m_pEngine); }
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    VideoRecvChannel2& Facade() { return *m_pEngine->GetVideoRecvChannel2(); }

    VideoRecv2Handle Create(uint32_t ulType)
    {
        VideoRecv2Handle hChannel = nullptr;
        if (Failed(Facade().CreateRecvChannel(kRoomSSRC, kRoomPayloadType, false, ulType, 0, &hChannel)) ||
            Failed(Facade().EnableVideoDataCB(hChannel, 1)))
            std::abort();
        const CAutoLock lock(m_cs);
        m_nShown = 0;
        return hChannel;
    }

    double TimeDestroy(VideoRecv2Handle hChannel)
    {
        const double dStart = bench::WallSeconds();
        if (Failed(Facade().DestroyRecvChannel(hChannel)))
            std::abort();
        return bench::WallSeconds() - dStart;
    }

    void WaitShown(size_t nPictures)
    {
        const CAutoLock lock(m_cs);
        if (!m_cvShown.WaitUntil(m_cs, kPatienceMs, [&] { return m_nShown >= nPictures; }))
            std::abort();
    }

private:
    KvResult OnRecv2VideoData(uint32_t, const uint8_t*, uint32_t, const VideoFormat*, const VideoRegion*) override
    {
        const CAutoLock lock(m_cs);
        ++m_nShown;
        m_cvShown.Wake();
        return kOk;
    }

    GVeneer& m_veneer;
    VideoEngine2* m_pEngine = nullptr;
    CCriticalSection m_cs;
    CConditionVariable m_cvShown;
    size_t m_nShown = 0;
};

// The Destroy's time, with `feed` still running on a thread of its own; `settle` is what the host waits for first.
double DestroyWhileFed(CHost& host, uint32_t ulType, const Feed& feed, const std::function<void()>& settle)
{
    const VideoRecv2Handle hChannel = host.Create(ulType);
    std::atomic<bool> bStop = false;
    std::thread feeder([&] { feed(host.Facade(), hChannel, bStop); });
    settle();
    const double dSeconds = host.TimeDestroy(hChannel);
    bStop = true;
    feeder.join();
    return dSeconds;
}

void Send(VideoRecvChannel2& facade, VideoRecv2Handle hChannel, const ByteVector& packet)
{
    (void)facade.ReceiveRTPPacket(hChannel, packet.data(), static_cast<uint32_t>(packet.size()), 0);
}

// An H.264 clip looped at its pace, numbers and time stamps following on.
Feed Paced(const std::vector<CodedLayer>& clip)
{
    return [&clip](VideoRecvChannel2& facade, VideoRecv2Handle hChannel, const std::atomic<bool>& bStop) {
        CPacketiser source;
        for (size_t i = 0; !bStop.load(std::memory_order_relaxed); ++i) {
            for (const ByteVector& packet : source.H264(clip[i % clip.size()].nals, kMaxPayload))
                Send(facade, hChannel, packet);
            std::this_thread::sleep_for(kPictureInterval); // the far end's pace, not a wait for an event
        }
    };
}

// An H.263 clip looped as fast as the host can send it, seven packets in ten with a bit flipped.
Feed Flood(const std::vector<ByteVector>& clip)
{
    return [&clip](VideoRecvChannel2& facade, VideoRecv2Handle hChannel, const std::atomic<bool>& bStop) {
        CPacketiser source;
        std::mt19937 random(1);
        for (size_t i = 0; !bStop.load(std::memory_order_relaxed); ++i) {
            for (ByteVector packet : source.H263(clip[i % clip.size()], kBitsPerH263Packet)) {
                if (random() % 10 >= 3) {
                    const size_t nBit = random() % (packet.size() * 8);
                    packet[nBit / 8] ^= static_cast<uint8_t>(1 << nBit % 8);
                }
                Send(facade, hChannel, packet);
            }
        }
    };
}

std::vector<ByteVector> EncodeH263()
{
    CTestEncoder encoder{H263{}};
    encoder.Configure({Layer(kWidth, kHeight, kRate, 300'000)});
    std::vector<ByteVector> clip;
    for (int i = 0; i < kClipPictures; ++i) {
        if (i % kH263IntraPeriod == 0)
            encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{});
        clip.push_back(EncodeScene(encoder, kWidth, kHeight, 1, i).at(0).stream);
    }
    return clip;
}

// The median over the rounds of the fed channel's Destroy over an idle one's, taken in turns.
double MedianOverIdle(CHost& host, int nRounds, uint32_t ulType, const Feed& feed, const std::function<void()>& settle)
{
    std::vector<double> ratios;
    for (int i = 0; i < nRounds; ++i) {
        const double dIdle = host.TimeDestroy(host.Create(ulType));
        ratios.push_back(DestroyWhileFed(host, ulType, feed, settle) / dIdle);
    }
    return bench::Median(std::move(ratios));
}

} // namespace
} // namespace vantu::test

int main()
{
    using namespace vantu;
    using namespace vantu::test;
    auto& veneer = *static_cast<GVeneer*>(GetAPISet(kApiSetVeneer));
    CTestEncoder encoder;
    encoder.Configure({Layer(kWidth, kHeight, kRate, 500'000)}, kRate, kTovConnectRoomCamera);
    const std::vector<CodedLayer> h264 = EncodeScene(encoder, kWidth, kHeight, kClipPictures);
    const std::vector<ByteVector> h263 = EncodeH263();
    if (h264.empty())
        return 1;

    CHost host(veneer);
    bench::Report("destroy_decoding_vs_idle_channel",
                  MedianOverIdle(host, kPacedRounds, kVideoChannelTypeH264, Paced(h264),
                                 [&] { host.WaitShown(kShownBeforeDestroy); }));
    bench::Report("destroy_flooded_vs_idle_channel",
                  MedianOverIdle(host, kFloodedRounds, kVideoChannelTypeH263, Flood(h263), [] {
                      std::this_thread::sleep_for(kFloodWindow); // the flood's length, not a wait for an event
                  }));
    return 0;
}
