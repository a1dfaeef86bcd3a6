// How the facade's check of a host's handle scales with the host's threads, each on a channel of its own, against
// calls on a null handle, which the facade refuses before it looks anything up: the machine's own scaling.
#include "support/bench.h"
#include "vantu/content.h"
#include "vantu/vantu.h"
#include "vantu/veneer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace vantu {
namespace {

constexpr size_t kThreads = 16;
constexpr uint8_t kPayloadType = 96;
constexpr uint32_t kFirstSSRC = 0x100;
constexpr auto kWindow = std::chrono::milliseconds(200);
constexpr int kRounds = 5;

// An RTP header of a source that none of the channels receives, which each drops at once.
constexpr std::array<uint8_t, 16> kStrangePacket = {0x80, kPayloadType, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                                    0x0F, 0x0E,         0x0D, 0x0C, 0x00, 0x00, 0x00, 0x00};

class CChannels
{
public:
    explicit CChannels(GVeneer& veneer) : m_veneer(veneer)
    {
        if (Failed(veneer.CreateVideoEngine2(nullptr, &m_pEngine)))
            std::abort();
        for (size_t i = 0; i < kThreads; ++i) {
            if (Failed(Facade().CreateRecvChannel(kFirstSSRC + uint32_t(i), kPayloadType, false, kVideoChannelTypeH264,
                                                  0, &m_handles[i])))
                std::abort();
        }
    }

    ~CChannels()
    {
        for (VideoRecv2Handle hChannel : m_handles)
            (void)Facade().DestroyRecvChannel(hChannel);
        (void)m_veneer.DestroyVideoEngine2(m_pEngine);
    }

    CChannels(const CChannels&) = delete;
    CChannels& operator=(const CChannels&) = delete;

    VideoRecvChannel2& Facade() { return *m_pEngine->GetVideoRecvChannel2(); }
    VideoRecv2Handle Handle(size_t i) const { return m_handles[i]; }

private:
    GVeneer& m_veneer;
    VideoEngine2* m_pEngine = nullptr;
    std::array<VideoRecv2Handle, kThreads> m_handles{};
};

// The calls a second that nThreads make together in one window, thread i on handle(i).
template <class HandleOf>
double CallsPerSecond(VideoRecvChannel2& facade, size_t nThreads, HandleOf handleOf)
{
    std::atomic<bool> bGo = false;
    std::atomic<bool> bStop = false;
    std::atomic<uint64_t> ullCalls = 0;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < nThreads; ++i) {
        threads.emplace_back([&, hChannel = handleOf(i)] {
            while (!bGo.load(std::memory_order_acquire))
                std::this_thread::yield();
            uint64_t ullMine = 0;
            while (!bStop.load(std::memory_order_relaxed)) {
                bench::KeepAlive(facade.ReceiveRTPPacket(hChannel, kStrangePacket.data(), kStrangePacket.size(), 0));
                ++ullMine;
            }
            ullCalls += ullMine;
        });
    }
    const double dStart = bench::WallSeconds();
    bGo.store(true, std::memory_order_release);
    std::this_thread::sleep_for(kWindow); // the window of the measurement, not a wait for an event
    bStop = true;
    for (std::thread& thread : threads)
        thread.join();
    return double(ullCalls) / (bench::WallSeconds() - dStart);
}

template <class HandleOf>
double Scaling(VideoRecvChannel2& facade, HandleOf handleOf)
{
    std::vector<double> ratios;
    for (int i = 0; i < kRounds; ++i) {
        const double dOne = CallsPerSecond(facade, 1, handleOf);
        ratios.push_back(CallsPerSecond(facade, kThreads, handleOf) / dOne);
    }
    return bench::Median(std::move(ratios));
}

} // namespace
} // namespace vantu

int main()
{
    using namespace vantu;
    auto& veneer = *static_cast<GVeneer*>(GetAPISet(kApiSetVeneer));
    CChannels channels(veneer);
    bench::Report("facade_16_threads_vs_1", Scaling(channels.Facade(), [&](size_t i) { return channels.Handle(i); }));
    bench::Report("null_16_threads_vs_1", Scaling(channels.Facade(), [](size_t) { return VideoRecv2Handle(nullptr); }));
    return 0;
}
