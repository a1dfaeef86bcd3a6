// What a far end that sends faster than room channels decode makes a host hold: one thread sends a looped H.264 stream
// into its channel as fast as it can, another damaged H.263 packets into its own. The resident memory after a minute
// over that after ten seconds, less one; zero when what waits for the channels is bounded.
#include "core/component.h"
#include "core/os/clock.h"
#include "room/room_peer.h"
#include "support/bench.h"
#include "tov/support/scenes.h"
#include "vantu/content.h"
#include "vantu/vantu.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace vantu::test {
namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kPicturesPerLap = 60;
constexpr int kIntraPeriod = 12;
constexpr size_t kMaxPayload = 1200;
constexpr size_t kBitsPerPacket = 8 * 700;
constexpr auto kFirstLook = std::chrono::seconds(10);
constexpr auto kLastLook = std::chrono::seconds(60);

void Receive(IVideoRecvChannel2& channel, const ByteVector& packet)
{
    (void)channel.ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), NowMs());
}

// The lap again and again, numbers and time stamps following on.
void SendH264(IVideoRecvChannel2& channel, const std::vector<CodedLayer>& lap, const std::atomic<bool>& bStop)
{
    CPacketiser source;
    for (size_t i = 0; !bStop.load(std::memory_order_relaxed); ++i) {
        for (const ByteVector& packet : source.H264(lap[i % lap.size()].nals, kMaxPayload))
            Receive(channel, packet);
    }
}

// Seven packets in ten with bits flipped.
void SendDamagedH263(IVideoRecvChannel2& channel, const std::vector<ByteVector>& lap, const std::atomic<bool>& bStop)
{
    CPacketiser source;
    source.header.ssrc = kRoomSSRC + 1;
    std::mt19937 random(1);
    const auto below = [&](size_t nEnd) { return std::uniform_int_distribution<size_t>(0, nEnd - 1)(random); };
    for (size_t i = 0; !bStop.load(std::memory_order_relaxed); ++i) {
        for (ByteVector packet : source.H263(lap[i % lap.size()], kBitsPerPacket)) {
            if (random() % 10 >= 3) {
                for (size_t n = 1 + below(8); n > 0; --n) {
                    const size_t nBit = below(packet.size() * 8);
                    packet[nBit / 8] ^= static_cast<uint8_t>(1 << nBit % 8);
                }
            }
            Receive(channel, packet);
        }
    }
}

bool Measure(GContent& content)
{
    CTestEncoder h264;
    h264.Configure({Layer(kWidth, kHeight, 15, 500'000)}, 15, kTovConnectRoomCamera);
    const std::vector<CodedLayer> h264Lap = EncodeScene(h264, kWidth, kHeight, kPicturesPerLap);
    CTestEncoder h263{H263{}};
    h263.Configure({Layer(kWidth, kHeight, 15, 300'000)});
    std::vector<ByteVector> h263Lap;
    for (int i = 0; i < kPicturesPerLap; ++i) {
        if (i % kIntraPeriod == 0)
            h263.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{});
        h263Lap.push_back(EncodeScene(h263, kWidth, kHeight, 1, i).at(0).stream);
    }

    RefPtr<IVideoSession2> pSession;
    RefPtr<IVideoRecvChannel2> pH264;
    RefPtr<IVideoRecvChannel2> pH263;
    if (h264Lap.empty() || Failed(content.CreateVideoSession2(nullptr, pSession.Put())) ||
        Failed(pSession->CreateVideoRecvChannel2(kRoomSSRC, kRoomPayloadType, false, kVideoChannelTypeH264, 0, nullptr,
                                                 nullptr, pH264.Put())) ||
        Failed(pSession->CreateVideoRecvChannel2(kRoomSSRC + 1, kRoomPayloadType, false, kVideoChannelTypeH263, 0,
                                                 nullptr, nullptr, pH263.Put())))
        return false;

    std::atomic<bool> bStop = false;
    const auto start = std::chrono::steady_clock::now();
    std::thread h264Sender(SendH264, std::ref(*pH264), std::cref(h264Lap), std::cref(bStop));
    std::thread h263Sender(SendDamagedH263, std::ref(*pH263), std::cref(h263Lap), std::cref(bStop));
    std::this_thread::sleep_until(start + kFirstLook);
    const double dFirst = bench::ResidentBytes();
    std::this_thread::sleep_until(start + kLastLook);
    const double dLast = bench::ResidentBytes();
    bStop = true;
    h264Sender.join();
    h263Sender.join();
    bench::Report("flood_memory_growth", dLast / dFirst - 1);
    return true;
}

} // namespace
} // namespace vantu::test

int main()
{
    auto& content = *static_cast<vantu::GContent*>(vantu::GetAPISet(vantu::kApiSetContent));
    content.Init();
    const bool bSound = vantu::test::Measure(content);
    content.Uninit();
    return bSound ? 0 : 1;
}
