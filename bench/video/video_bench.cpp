/*
 * Measures the video path in two ways. The first compares the mixer's time for a wall of nine
 * cameras with that of libyuv's scaling alone. The second sends frames through a chain of filters
 * and counts the large memory blocks requested per frame, by way of a replacement for malloc that
 * covers the whole program. The count is a global that main and the chain's warm-up reset, so the
 * order of the steps matters.
 */
#include "core/frames/graph.h"
#include "core/frames/video_frame_allocator.h"
#include "core/os/event.h"
#include "support/bench.h"
#include "vantu/content.h"
#include "vantu/video_filters.h"
#include "video/mixer/video_mixer.h"
#include "video/test_pictures.h"

#include <cstdlib>
#include <libyuv/scale.h>

using namespace vantu;

namespace {

constexpr uint32_t kAlignment = 64;
constexpr VideoFormat kCamera{vtI420, 1280, 720};

// Unlike assert, this also checks in release builds, so calls with side effects can stand inside
// it.
void Require(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

RefPtr<IVideoFrame> CameraFrame(const VideoFormat& format, uint32_t ulRotation = 0)
{
    return PaintFrame(format, Quadrants({0, 0, format.ulWidth, format.ulHeight}), {}, ulRotation);
}

// Nine different cameras in a 3 x 3 grid, over libyuv's box filter scaling them into the same places.
double MixOverLibyuv()
{
    constexpr VideoFormat kWall{vtI420, 1920, 1080};
    constexpr int kTileWidth = 640, kTileHeight = 360;
    const auto pAllocator = MakeComponent<CVideoFrameAllocator>(kAlignment);
    const auto pBackground = MakeFrame(kWall), pCanvas = MakeFrame(kWall);
    RefPtr<CVideoMixer> pMixer;
    Require(CreateComponent<CVideoMixer>(pMixer.Put(), pAllocator.Get()) == kOk);
    pMixer->SetBackground(ViewOf(pBackground).pData, kWall.ulWidth, kWall.ulHeight);

    struct Tile
    {
        RefPtr<IVideoMixerInputPort> pPort;
        Planes<uint8_t> src, dst;
    } tiles[9];
    for (int i = 0; Tile & tile : tiles) {
        // Tile 5, for example, is in column 2 of row 1, so its corner is at 1280, 360.
        const int x = i % 3 * kTileWidth, y = i / 3 * kTileHeight;
        const MixerInputPortDesc desc{true, x, y, x + kTileWidth, y + kTileHeight};
        const auto pFrame = CameraFrame(kCamera);
        pMixer->CreateInputPort(tile.pPort.Put());
        tile.pPort->Set(&desc);
        // Each port receives its picture once, before the timing. The rounds then repeat DoMix
        // alone.
        tile.pPort->ReceiveVideoFrame(pFrame.Get(), 0, nullptr);
        tile.src = ViewOf(pFrame).ContentPlanes();
        // All nine destinations lie in one canvas, so libyuv writes with the same row spacing and
        // to the same places as a wall needs.
        tile.dst = LocatePlanes(*LayoutOf(vtI420), ViewOf(pCanvas).pData, kWall.ulWidth, kWall.ulHeight, x, y);
        ++i;
    }

    const auto scaleTiles = [&] {
        for (const auto& [pPort, s, d] : tiles)
            libyuv::I420Scale(s.data[0], s.pitch[0], s.data[1], s.pitch[1], s.data[2], s.pitch[2], kCamera.ulWidth,
                              kCamera.ulHeight, d.data[0], d.pitch[0], d.data[1], d.pitch[1], d.data[2], d.pitch[2],
                              kTileWidth, kTileHeight, libyuv::kFilterBox);
    };
    return bench::MedianRatio([&] { Require(bool(pMixer->DoMix())); }, scaleTiles);
}

// Stands at the end of the chain and wakes the benchmark when a new frame arrives. Frames flagged
// as repeated are let through without a signal, or a repeat could pass for the frame being waited
// for.
class CSignallingSink final : public CComponent<IVideoInput>
{
public:
    KvResult ReceiveVideoFrame(IVideoFrame*, uint32_t, const VideoFrameExtraInfo* pExtra) override
    {
        if (!(pExtra->ulFlags & kFrameRepeated))
            news.Set();
        return kOk;
    }

    CEvent news;
};

// Atomic, because malloc runs on whichever thread asks for memory, and the filters may work on
// several.
std::atomic<uint32_t> g_ulLargeAllocations;

// Every frame is new, and is converted, turned, scaled and blended.
double ChainAllocationsPerFrame(GContent& content)
{
    constexpr int kWarmUpFrames = 10, kFrames = 100;
    const auto overlay = PaintOverlay({64, 64}, kBlue, 128);
    const EffectorPicDesc desc{overlay.data(), 64, 64, 0.75, 0, 1, 0.25};
    const auto pFrame = CameraFrame({vtBGR24VFlip, 640, 480}, 90);
    const auto pSink = MakeComponent<CSignallingSink>();

    RefPtr<IKvUnknown> pTee;
    RefPtr<IVideoEffector> pEffector;
    RefPtr<IVideoReshaper> pReshaper;
    RefPtr<IVideoRepeater> pRepeater;
    content.CreateVideoTee(pTee.Put());
    content.CreateVideoEffector(nullptr, pEffector.Put());
    content.CreateVideoReshaper(nullptr, pReshaper.Put());
    content.CreateVideoRepeater(pRepeater.Put());
    // Frames run from the repeater through the reshaper and the effector to the tee, which hands
    // them to the sink. All links are made before the first frame is sent.
    Require(ConnectVideoComponent(pRepeater.Get(), pReshaper.Get()) &&
            ConnectVideoComponent(pReshaper.Get(), pEffector.Get()) &&
            ConnectVideoComponent(pEffector.Get(), pTee.Get()));
    Query<IVideoTeeOutput>(pTee)->ConnectInput(pSink.Get());
    pReshaper->SetCondition(1280, 720, 1280, 720);
    pEffector->AddPicture(1, &desc);
    pRepeater->SetFrameRate(500);

    // Frames -10 to -1 warm the chain up. At 0 the count is cleared, so the 100 frames that follow
    // are charged only for what they ask for themselves.
    for (int i = -kWarmUpFrames; i < kFrames; ++i) {
        if (i == 0) {
            Require(g_ulLargeAllocations != 0); // The count sees the pool filling.
            g_ulLargeAllocations = 0;
        }
        // The next frame goes in only after this one has come out, so each counted frame has
        // passed through the whole chain.
        Query<IVideoInput>(pRepeater)->ReceiveVideoFrame(pFrame.Get(), 0, nullptr);
        (void)pSink->news.Wait(); // It waits for ever, so it cannot time out.
    }
    // A single large block for every frame would give 1, and 0 means that the chain lives on
    // memory it already has.
    return double(g_ulLargeAllocations) / kFrames;
}

} // namespace

// Counts every block that could hold a picture, whoever asks for it: pools, work buffers or the codec library.
extern "C" void* __libc_malloc(size_t nSize);
// Default visibility lets shared libraries bind to this malloc too. It must not allocate anything
// itself, or it would call itself without end.
extern "C" __attribute__((visibility("default"))) void* malloc(size_t nSize) noexcept
{
    // Far below the pictures used here: a 1280 x 720 I420 frame takes 1,382,400 bytes, and one of
    // its chroma planes alone 230,400.
    constexpr size_t kPictureSized = 32 * 1024;
    if (nSize >= kPictureSized)
        ++g_ulLargeAllocations;
    return __libc_malloc(nSize);
}

int main()
{
    GContent& content = *static_cast<GContent*>(GetAPISet(kApiSetContent));
    content.Init();
    bench::Report("mix9_vs_libyuv", MixOverLibyuv());
    // Drops what the mixer's run added, so that the check after the warm-up sees the chain's own
    // blocks.
    g_ulLargeAllocations = 0;
    bench::Report("chain_frame_allocations", ChainAllocationsPerFrame(content));
    content.Uninit();
}
