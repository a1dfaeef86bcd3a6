// A run of packets, through both room-system depacketisers with both payload formats. Each packet is a byte of marker
// and time stamp, a signed step of the sequence number, a length and the payload. An empty one also stands for a packet
// of another payload type. Time stamps lie pictures apart, or far apart, so that packets both follow on from the stream
// and leave it. The run is fed a packet at a time, and as a channel that falls behind feeds it: several before it asks
// for frames.
#include "fuzz/discarding_trace.h"
#include "receive/room/video_unpacker2.h"
#include "vantu/session.h"

#include <algorithm>
#include <cstdlib>

using namespace vantu;

namespace {

constexpr size_t kHeadSize = 3;
constexpr uint32_t kNearCodes = 64;
constexpr uint32_t kTicksPerPicture = 3000;
constexpr int kFarShift = 26;
constexpr size_t kBatches[] = {1, 4};

uint32_t TimestampOf(uint8_t uHead)
{
    const uint32_t ulCode = uHead >> 1;
    return ulCode < kNearCodes ? ulCode * kTicksPerPicture : (ulCode - kNearCodes) << kFarShift;
}

template <class Unpacker>
void Unpack(std::span<const uint8_t> input, uint32_t ulType, size_t nBatch)
{
    Unpacker unpacker;
    if (!unpacker.Init(ulType))
        std::abort(); // Both types have a depacketiser.
    RtpHeaderInfo header{.seq = 65530};
    for (size_t nFed = 0, nProduced = 0, nPackets = 0; input.size() >= kHeadSize;) {
        header.marker = input[0] & 1;
        header.timestamp = TimestampOf(input[0]);
        header.seq += static_cast<int8_t>(input[1]);
        const auto payload = input.subspan(kHeadSize, std::min<size_t>(input[2], input.size() - kHeadSize));
        input = input.subspan(kHeadSize + payload.size());

        std::vector<uint8_t> packet(kRtpFixedHeaderSize + payload.size());
        CRtpPacketHelper::Build(header, {}, payload, packet);
        CSimpleBufferPool pool; // a new one, so that no buffer is larger than asked for and hides an overrun
        unpacker.FeedRtpPacket(pool.AllocCopy(packet));
        if (payload.empty())
            unpacker.NotePacketWithoutMedia(header.seq);
        nFed += payload.size();
        if (++nPackets % nBatch != 0 && input.size() >= kHeadSize)
            continue;
        for (const UnpackedFrame& frame : unpacker.Produce(pool)) {
            if ((nProduced += frame.Size()) > nFed || (!frame.bIntegrated && !frame.units.empty()))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    const CDiscardingTrace trace;
    for (const uint32_t ulType : {kVideoChannelTypeH264, kVideoChannelTypeH263}) {
        for (const size_t nBatch : kBatches) {
            Unpack<CVideoUnpacker2>({pData, size}, ulType, nBatch);
            Unpack<CVideoUnpacker2_NoTs>({pData, size}, ulType, nBatch);
        }
    }
    return 0;
}
