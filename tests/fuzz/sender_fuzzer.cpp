// Whole send channels with the real codec, under all that peers and the server can tell them. The first byte chooses
// the channel and its connect type; the rest is a run of steps. Whatever was asked, the stream must stay decodable.

#include "core/global_share.h"
#include "core/libraries/codec_wrappers.h"
#include "fuzz/discarding_trace.h"
#include "send/ladders.h"
#include "send/sender_host.h"
#include "support/frames.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "transport/payload/recovery_request.h"
#include "vantu/content.h"

#include <cstdlib>
#include <thread>

namespace vantu::test {
namespace {

constexpr uint32_t kSsrc = 1;
constexpr uint32_t kFastLink = 4'000'000;
constexpr Resolution kSmall{48, 32};
constexpr Resolution kMedium{64, 48};
constexpr Resolution kLarge{96, 64};
constexpr uint32_t kEveryClass = 0x01'01'01;
// The choice byte is reduced by this, which gives connect types 0 to 4.
constexpr uint32_t kConnectTypes = 5;
// Bounds both the frames of a run and the table of scenes, so a frame number below it is always a
// valid index.
constexpr uint32_t kMaxFrames = 40;
constexpr uint32_t kMsPerTick = 8;

GContent& Content()
{
    return *static_cast<GContent*>(GetAPISet(kApiSetContent));
}

// Unlike assert, this also holds in builds that define NDEBUG.
void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

// Gives zeros once it is used up.
class CScript
{
public:
    explicit CScript(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool IsEmpty() const { return m_bytes.empty(); }

    // Copies raw bytes over a zeroed value, so T must be trivially copyable. If a uint32_t is
    // asked for with two bytes left, those fill its first two bytes in memory and the other two
    // stay zero.
    template <class T>
    T Take()
    {
        T value{};
        const size_t size = std::min(sizeof value, m_bytes.size());
        std::copy_n(m_bytes.begin(), size, reinterpret_cast<uint8_t*>(&value));
        m_bytes = m_bytes.subspan(size);
        return value;
    }

private:
    std::span<const uint8_t> m_bytes;
};

// The kinds of channel share no interface for this, so the members that a type has decide at
// compile time what it is told. Those with encode parameters get levels, operation points and an
// uplink; the others get a network bandwidth, and a subscription if they take one.
template <class Channel>
void Start(Channel& channel, uint32_t ulConnectType)
{
    if constexpr (requires { &Channel::SetEncodeParamList; }) {
        const EncodeParam levels[] = {MakeLevel({{kSmall, 10, 20'000}, {kMedium, 15, 40'000}}),
                                      MakeLevel({{kSmall, 10, 20'000}, {kMedium, 25, 60'000}}),
                                      MakeLevel({{kSmall, 25, 30'000}, {kLarge, 25, 120'000}})};
        const OperationPoint points[] = {{kSmall.ulWidth, kSmall.ulHeight, 30, 0},
                                         {kLarge.ulWidth, kLarge.ulHeight, 30, 0}};
        const EncodeControllerInfo info = MakeInfo(ulConnectType, kLarge);
        channel.SetEncodeParamList(levels, std::size(levels), &info);
        // The index of the last level, here 2, which reaches the large resolution.
        channel.UpdateLevelThresold(std::size(levels) - 1);
        channel.SetOperationPoints(points, std::size(points));
        channel.UpdateUplinkBandwidth(kFastLink, 0);
    } else {
        if constexpr (requires { &Channel::UpdateSubscriptionInfo; })
            channel.UpdateSubscriptionInfo(&kEveryClass);
        channel.UpdateNetworkBandwidth(kFastLink, 0);
    }
}

// Drawn once for all runs.
const Bytes& SceneOf(uint32_t nFrame)
{
    // Filled at the first call and constant afterwards. An index of kMaxFrames or more makes at()
    // throw.
    static const auto s_scenes = [] {
        std::array<Bytes, kMaxFrames> scenes;
        for (uint32_t n = 0; n < kMaxFrames; ++n)
            scenes[n] = Scene(kLarge, n);
        return scenes;
    }();
    return s_scenes.at(nFrame);
}

// The channel's thread takes a frame in much less than the millisecond that a sleep lasts at least, so the wait spins.
template <class Condition>
void SpinUntil(Condition condition)
{
    // The wait has a limit, so a channel that never takes the frame fails the run instead of
    // hanging it. The unsigned difference stays right when the counter wraps: 5 minus 0xFFFFFFFE
    // is 7.
    for (const uint32_t ulStart = SystemNowMs(); !condition(); std::this_thread::yield())
        Require(SystemNowMs() - ulStart < kPatienceMs);
}

// Hands over one frame and waits until the channel has counted it, so that frame 0 needs a count
// of 1. This keeps frames from piling up, and the next step of the script comes after this frame
// was taken. The count matches only if every frame is delivered once and in order.
void Deliver(IVideoSendChannel& channel, uint32_t nFrame)
{
    const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, kLarge.ulWidth, kLarge.ulHeight});
    std::ranges::copy(SceneOf(nFrame), ViewOf(pFrame).pData);
    Require(channel.ReceiveVideoFrame(pFrame.Get(), NowMs(), nullptr) == kOk);
    SpinUntil([&] {
        uint32_t ulProcessed = 0;
        channel.GetSendStatistics(nullptr, nullptr, nullptr, nullptr, nullptr, &ulProcessed, nullptr, nullptr);
        return ulProcessed > nFrame;
    });
}

// Chosen by overload for the sharing channels, which take raw pixels with regions instead of a
// frame object. There is no wait here; the call only has to return kOk.
void Deliver(IASInput& channel, uint32_t nFrame)
{
    // A copy, so that the scene shared by all runs stays as drawn whatever happens to these
    // pixels.
    Bytes pixels = SceneOf(nFrame);
    const ASFormat format{atI420, kLarge.ulWidth, kLarge.ulHeight};
    const ASRgn all{0, 0, kLarge.ulWidth, kLarge.ulHeight};
    const ASSize logicalSize{kLarge.ulWidth, kLarge.ulHeight};
    Require(channel.ReceiveASData(nFrame + 1, pixels.data(), static_cast<uint32_t>(pixels.size()), &format, &all, &all,
                                  1, &logicalSize, NowMs()) == kOk);
}

template <class Channel>
void AskForRecovery(Channel& channel, CScript& script)
{
    // The larger block is taken for every kind of channel, so this step uses up the same number of
    // bytes on each of them.
    const auto block = script.Take<std::array<uint8_t, kSharingRecoveryBlockSize>>();
    if constexpr (requires { &Channel::RecoverSequenceEx; }) {
        const VideoRecoveryRequest request = *ReadVideoRecoveryBlock(std::span(block).first(kVideoRecoveryBlockSize));
        channel.RecoverSequenceEx(request.spatial_id, request.layer_id, request.last_success_layer_id,
                                  request.b_last_success_layer_id_valid);
    } else {
        // The channel refuses the size that is not its own.
        channel.RecoverSequence(block.data(), kVideoRecoveryBlockSize);
        channel.RecoverSequence(block.data(), kSharingRecoveryBlockSize);
    }
}

template <class Channel>
void AnnounceNewcomer(Channel& channel, CScript& script)
{
    // Both values are drawn before the kind of channel is looked at, so the step costs four bytes
    // even where neither is used.
    const auto values = script.Take<std::array<uint16_t, 2>>();
    if constexpr (requires { &Channel::NewAttendeeKeyPictureRequest; })
        channel.NewAttendeeKeyPictureRequest(static_cast<uint8_t>(values[0]), values[1]);
    else if constexpr (requires { &Channel::ForceIDRFrameBySize; })
        channel.ForceIDRFrameBySize(values[0], values[1]);
    else
        channel.ForceIDRFrame();
}

// The uplink stays fast, so that the send switch holds no picture back.
template <class Channel>
void ReportOnReceivers(Channel& channel, CScript& script)
{
    // Twenty bytes go for each report, also on a channel that has neither of the calls below and
    // so ignores it.
    const auto values = script.Take<std::array<uint32_t, 5>>();
    if constexpr (requires { &Channel::UpdateSwitchFeedback; }) {
        channel.UpdateSwitchFeedback(values[0] % 2, values[1], values[2], values[3], values[4]);
        channel.UpdateDownlinkBandwidth(values[0], static_cast<uint16_t>(values[1]));
        channel.UpdateRtt(values[4]);
    } else if constexpr (requires { &Channel::UpdateSubscriptionInfo; }) {
        channel.UpdateSubscriptionInfo(values.data());
    }
}

// Reads one byte per step, and the step then takes what it needs from the same script. The run
// ends when the script is used up or after kMaxFrames frames; steps that deliver no frame do not
// count towards that limit.
template <class Channel>
void Play(Channel& channel, uint32_t ulConnectType, CScript& script)
{
    CManualClock clock;
    Start(channel, ulConnectType);
    for (uint32_t nFrame = 0; nFrame < kMaxFrames && !script.IsEmpty();) {
        const auto uStep = script.Take<uint8_t>();
        switch (uStep % 4) {
        case 0: AskForRecovery(channel, script); break;
        case 1: AnnounceNewcomer(channel, script); break;
        case 2: ReportOnReceivers(channel, script); break;
        // The same byte also sets how far time moves before the frame: 3 gives 24 ms, 7 gives 56
        // ms and 255 gives 2040 ms.
        default: clock.Advance(uStep * kMsPerTick); Deliver(channel, nFrame++);
        }
    }
}

// Splits what was sent into one stream per spatial layer, in the order of sending, and decodes
// each from its first picture. A layer that sent nothing passes. A spatial id outside the array
// makes at() throw, which ends the run as a failure too.
void RequireDecodable(tovCodecKind kind, const CSenderHost& host)
{
    std::array<std::vector<Bytes>, kMaxSpatialLayers> streams;
    for (const SentLayer& layer : host.layers)
        streams.at(layer.SpatialId()).push_back(layer.data);
    for (const std::vector<Bytes>& pictures : streams)
        Require(pictures.empty() || !Decode(kind, pictures).IsEmpty());
    Require(host.ulEncodeErrors == 0);
}

// The two member pointers choose which session and channel are made, and the types follow from
// them, so all four kinds share one course: create, play, then check what the host collected.
template <class Session, class Observer, class Channel>
void Run(KvResult (GContent::*pfnCreateSession)(IRtpTransport*, Session**),
         KvResult (Session::*pfnCreateChannel)(uint32_t, uint32_t, Observer*, Channel**), tovCodecKind kind,
         uint32_t ulConnectType, CScript& script)
{
    // The session and the channel are given the host's address, so it is declared first and
    // destroyed last. The channel in turn is released before its session.
    CSenderHost host;
    RefPtr<Session> pSession;
    RefPtr<Channel> pChannel;
    Require((Content().*pfnCreateSession)(&host, pSession.Put()) == kOk);
    Require((pSession.Get()->*pfnCreateChannel)(kSsrc, 0, &host, pChannel.Put()) == kOk);
    Play(*pChannel.Get(), ulConnectType, script);
    RequireDecodable(kind, host);
}

// The remainder by 4 picks the channel and the quotient the connect type: 14 gives sharing video
// with type 3. An empty input reads as 0, a camera channel that is set up and then plays no steps.
void Run(CScript script)
{
    const CDiscardingTrace trace;
    const auto uChoice = script.Take<uint8_t>();
    const uint32_t ulType = uChoice / 4 % kConnectTypes;
    switch (uChoice % 4) {
    case 0:
        return Run(&GContent::CreateVideoSession, &IVideoSession::CreateVideoSendChannel, kTovCodecCamera, ulType,
                   script);
    case 1: return Run(&GContent::CreateASSession, &IASSession::CreateASSendChannel, kTovCodecScreen, ulType, script);
    case 2:
        return Run(&GContent::CreateASSession, &IASSession::CreateASVideoSendChannel, kTovCodecScreenVideo, ulType,
                   script);
    default: return Run(&GContent::CreateDSSession, &IDSSession::CreateDSSendChannel, kTovCodecScreen, ulType, script);
    }
}

} // namespace
} // namespace vantu::test

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vantu;
    // Comes first, as each run creates its sessions through this object.
    test::Content().Init();
    // The codec library stays loaded between runs.
    return CGlobalShare::GetGlobalShare().Rob<CTovWrapper>() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    vantu::test::Run(vantu::test::CScript({pData, size}));
    return 0;
}
