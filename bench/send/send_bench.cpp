// What the camera channel costs on top of its codec: 720p at 1.8 Mbit/s, with FEC for 10 % loss.
#include "send/encoder/source_picture.h"
#include "send/ladders.h"
#include "send/sender_host.h"
#include "support/bench.h"
#include "support/frames.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "tov/support/codecs.h"
#include "vantu/content.h"
#include "vantu/vantu.h"

namespace vantu::test {
namespace {

constexpr uint32_t kBitrate = 1'800'000;
constexpr uint32_t kIntervalMs = 33;
constexpr float kFps = 30;
constexpr int kRounds = 61; // the two sides run on different threads, which scatters the ratios

using Clip = std::vector<RefPtr<IVideoFrame>>;

// There and back, so that it can be played in a loop.
Clip MakeClip()
{
    // With a turn at 8 the 16 frames show scenes 0 to 8 and then 7 down to 1. Scene 0 follows
    // again when the loop restarts, so no step is larger than one scene.
    constexpr uint32_t kTurn = 8;
    Clip clip;
    for (uint32_t i = 0; i < 2 * kTurn; ++i) {
        clip.push_back(MakeFrame({vtI420, kSize720p.ulWidth, kSize720p.ulHeight}));
        std::ranges::copy(Scene(kSize720p, i < kTurn ? i : 2 * kTurn - i), ViewOf(clip.back()).pData);
    }
    return clip;
}

// The channel's own count is how the benchmark learns that a picture handed over has been dealt
// with, since that happens on another thread.
uint32_t FramesProcessed(IVideoSendChannel& channel)
{
    uint32_t ulCount = 0;
    channel.GetSendStatistics(nullptr, nullptr, nullptr, nullptr, nullptr, &ulCount, nullptr, nullptr);
    return ulCount;
}

void Start(IVideoSendChannel& channel)
{
    const EncodeParam level = MakeLevel({{kSize720p, kFps, kBitrate}});
    const EncodeControllerInfo info = MakeInfo(kConnectMultiLayer);
    const OperationPoint point{1280, 720, kFps, 0};
    channel.SetEncodeParamList(&level, 1, &info);
    channel.UpdateLevelThresold(0);
    channel.SetOperationPoints(&point, 1);
    // Ten times the level's bitrate, 18 Mbit/s, so that the level's own 1.8 Mbit/s and not the
    // link sets the rate.
    channel.UpdateUplinkBandwidth(10 * kBitrate, 100);
    channel.SetFecConfig(1, 110);
}

bool Measure(GContent& content)
{
    const Clip clip = MakeClip();
    CManualClock clock;
    // The session is given a pointer to the host, so the host is declared first and destroyed
    // after the session and the channel.
    CSenderHost host;
    RefPtr<IVideoSession> pSession;
    RefPtr<IVideoSendChannel> pChannel;
    if (Failed(content.CreateVideoSession(&host, pSession.Put())) ||
        Failed(pSession->CreateVideoSendChannel(1, 0, nullptr, pChannel.Put())))
        return false;
    Start(*pChannel);

    bool bSound = true;
    const auto send = [&] {
        // Each pass starts from an empty list, so the check at the end judges the last pass alone.
        host.layers.clear();
        for (const RefPtr<IVideoFrame>& pFrame : clip) {
            // The count is read before the picture is handed over. Read afterwards, it could
            // already include this picture, and the wait below would fail.
            const uint32_t ulBefore = FramesProcessed(*pChannel);
            clock.Advance(kIntervalMs);
            pChannel->ReceiveVideoFrame(pFrame.Get(), NowMs(), nullptr);
            // Waiting for each picture puts the channel's work inside the timed call, and the
            // default clock adds up the processor time of all threads.
            bSound &= Eventually([&] { return FramesProcessed(*pChannel) > ulBefore; });
        }
    };

    // The bare encoder gets the same size, frame rate and bitrate as the channel, so that the
    // ratio shows what the channel adds.
    COwnedEncodeConfig config;
    config.Start(kTovConnectLayeredRecording, 0, kFps);
    config.AddLayer(kSize720p, kFps, kBitrate).temporal_num = 3;
    CTestEncoder encoder;
    encoder.Set<EncodeConfig>(OPTION_ENCODE_CONFIG, config);
    const auto encode = [&] {
        for (const RefPtr<IVideoFrame>& pFrame : clip) {
            const SourcePicture picture = *MakeSourcePicture(ViewOf(pFrame));
            EncodedOutput output;
            // The operator &= does not short-circuit, so encoding goes on after a failure and one
            // failure still spoils the result.
            bSound &= encoder->Encode(&picture, &output) == Code_Ok;
        }
    };

    // The last pass of send must have left at least 15 layers for its 16 pictures.
    bench::Report("send_vs_encoder", bench::MedianRatio(send, encode, kRounds));
    // A channel that skipped pictures or FEC would look cheap.
    return bSound && host.layers.size() + 1 >= clip.size() && host.uLastFecPayloadType != 0;
}

} // namespace
} // namespace vantu::test

int main()
{
    auto& content = *static_cast<vantu::GContent*>(vantu::GetAPISet(vantu::kApiSetContent));
    content.Init();
    // Measure releases its session and channel on return, before Uninit.
    const bool bSound = vantu::test::Measure(content);
    content.Uninit();
    return bSound ? 0 : 1;
}
