// A room system's video through a whole receive channel with the real codecs. The first byte chooses H.264 or H.263,
// with time stamps or without; the rest is a run of RTP packets and sender reports, which are given the channel's
// source and payload type. The channel is released with its threads still at work.
#include "core/global_share.h"
#include "core/libraries/codec_wrappers.h"
#include "fuzz/discarding_trace.h"
#include "fuzz/element_rig.h"
#include "fuzz/split_packets.h"
#include "receive/room/video_recv_channel2.h"
#include "receive/support/receiver.h"
#include "transport/session/video_session2.h"
#include "vantu/content.h"

#include <cstdlib>

namespace vantu::test {
namespace {

constexpr uint32_t kRoomSSRC = 0x0A0B0C0D;
constexpr uint8_t kRoomPayloadType = 96;
constexpr uint8_t kRtcpSenderReport = 200;
constexpr size_t kPayloadTypeOffset = 1;
constexpr size_t kRtpSourceOffset = 8;
constexpr size_t kRtcpSourceOffset = 4;
constexpr uint8_t kMarkerBit = 0x80;

// Agrees to everything and keeps nothing, so the channel's callbacks have no effect on the run.
class CQuietObserver final : public IVideoRecvChannel2Observer_RealTime
{
public:
    KvResult OnAskForRecoverSequence() override { return kOk; }
    KvResult OnFrameNtpTime(uint32_t, uint32_t) override { return kOk; }
    KvResult OnRecvEvent(uint32_t, uint32_t) override { return kOk; }
};

// The channel's waits for play times end at once.
KvResult CreateRecvChannel(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp, uint32_t ulType, uint32_t ulMode,
                           IVideoRecvChannel2Observer_RealTime* pObserver, ITimeSchedule*,
                           IVideoFrameAllocator* pAllocator, IVideoSession2Obj* pSession, IVideoRecvChannel2** ppOut)
{
    // Detached and never released, so the one schedule serves all runs and outlives any thread of
    // a channel that still waits on it. The schedule that the session passes in is left unused.
    static CInstantSchedule* const s_pSchedule = MakeComponent<CInstantSchedule>().Detach();
    return CVideoRecvChannel2::CreateInstance(ulSSRC, uPayloadType, bNoTimestamp, ulType, ulMode, pObserver,
                                              s_pSchedule, pAllocator, pSession, ppOut);
}

// Builds a session and one channel, then feeds the packets in order. Locals are destroyed in
// reverse, so the channel's reference goes before the sink, the allocator, the observer and the
// session that it was given. Keep that order of declaration.
void Run(uint8_t uChoice, std::span<const uint8_t> bytes)
{
    const CDiscardingTrace trace;
    Video2ChannelFactories factories = kVideo2Channels;
    // Only the maker of receive channels is replaced; the others stay the defaults.
    factories.pfnRecv = CreateRecvChannel;
    RefPtr<IVideoSession2> pSession;
    if (Failed(CVideoSession2::CreateInstance(nullptr, pSession.Put(), factories)))
        std::abort();

    CQuietObserver observer;
    // The choice byte doubles as the value that fresh frames are filled with.
    const auto pAllocator = MakeComponent<CSoilingAllocator>(uChoice);
    const auto pSink = MakeComponent<CRecordingSink>();
    RefPtr<IVideoRecvChannel2> pChannel;
    // Bit 0 chooses H.263 and bit 1 drops the time stamps, so 3 means H.263 without them and 0
    // means H.264 with them.
    const uint32_t ulType = uChoice & 1 ? kVideoChannelTypeH263 : kVideoChannelTypeH264;
    if (Failed(pSession->CreateVideoRecvChannel2(kRoomSSRC, kRoomPayloadType, uChoice & 2, ulType, 0, &observer,
                                                 pAllocator.Get(), pChannel.Put())))
        std::abort();
    pChannel->ConnectInput(pSink.Get());

    CSimpleBufferPool pool;
    for (const BufferPtr& pPacket : SplitPackets(bytes, pool)) {
        const std::span<uint8_t> packet = pPacket->Bytes();
        // RTP and RTCP are told apart by the second byte alone. In RTP it holds the marker and the
        // payload type, so 200 there sends the packet down the RTCP path whatever the rest looks
        // like.
        if (packet.size() > kPayloadTypeOffset && packet[kPayloadTypeOffset] == kRtcpSenderReport) {
            // A report under 8 bytes has no room for the source, so it goes in as it came, which
            // also tries the handling of short reports.
            if (packet.size() >= kRtcpSourceOffset + sizeof kRoomSSRC)
                StoreBigEndian<uint32_t>(&packet[kRtcpSourceOffset], kRoomSSRC);
            pSession->ReceiveRTCPPacket(packet.data(), static_cast<uint32_t>(packet.size()));
            continue;
        }
        if (packet.size() >= kRtpSourceOffset + sizeof kRoomSSRC) {
            // Only the marker survives from the input: 0x85 becomes 0xE0 and 0x05 becomes 0x60.
            // Without the right type and source, hardly any packet would match the channel.
            // Packets under 12 bytes pass unchanged.
            packet[kPayloadTypeOffset] = (packet[kPayloadTypeOffset] & kMarkerBit) | kRoomPayloadType;
            StoreBigEndian<uint32_t>(&packet[kRtpSourceOffset], kRoomSSRC);
        }
        pChannel->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), NowMs());
    }
}

} // namespace
} // namespace vantu::test

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vantu;
    static_cast<GContent*>(GetAPISet(kApiSetContent))->Init();
    // The codec libraries stay loaded between runs.
    CGlobalShare& share = CGlobalShare::GetGlobalShare();
    return share.Rob<CTovWrapper>() && share.Rob<CPexWrapper>() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    // An empty input has no choice byte to read.
    if (size > 0)
        vantu::test::Run(pData[0], {pData + 1, size - 1});
    return 0;
}
