// A run of packets through both depacketisers, and the pictures that come out through their decodability rules.

#include "fuzz/discarding_trace.h"
#include "fuzz/split_packets.h"
#include "receive/decode/as_decode_helper.h"
#include "receive/decode/video_decode_helper.h"
#include "receive/unpack/unpacker.h"

#include <cstdlib>

namespace vantu {
namespace {

class CIgnoredRequests final : public IRequestRecovering
{
    void RequestRecovering(bool, uint8_t, uint8_t, uint16_t, uint16_t, bool, uint16_t, bool) override {}
};

BsRecordList Unpack(PayloadFormat format, const PacketList& packets, CSimpleBufferPool& pool)
{
    CUnpacker unpacker(format);
    BsRecordList records;
    size_t bytesIn = 0;
    for (const BufferPtr& pPacket : packets) {
        const std::optional<RtpPacket> packet = RtpParsePacket(pPacket->Bytes());
        if (!packet || !unpacker.CanBeHandled(*packet))
            continue;
        // Counted before the packet is fed, and without its header, so that the sum covers the
        // payloads that the unpacker has had.
        bytesIn += packet->payload.size();
        unpacker.FeedRtpPacket(pPacket);
        unpacker.Produce(pool, records);
    }
    unpacker.Inquire();

    size_t bytesOut = 0;
    for (const BsRecord& record : records)
        bytesOut += record.Size();
    // Unpacking may drop bytes but must not make them: payloads of 10 and 20 bytes allow records
    // of 30 in sum, and 31 abort.
    if (bytesOut > bytesIn)
        std::abort();
    return records;
}

void Run(const PacketList& packets, CSimpleBufferPool& pool)
{
    CVideoDecodeHelper layeredRules(CVideoDecodeHelper::kCameraClass);
    for (const BsRecord& record : Unpack(PayloadFormat::kLayeredVideo, packets, pool)) {
        // The verdict comes back as the decoding result, as though a decoder managed exactly what
        // it was let decode. One helper sees the whole run, so later records are judged by what it
        // learned from earlier ones.
        if (layeredRules.PerCheckDecodable(record))
            layeredRules.UpdateResult(record, layeredRules.CheckDecodable(record));
    }

    CASDecodeHelper sharingRules;
    CIgnoredRequests requests;
    for (const BsRecord& record : Unpack(PayloadFormat::kSharingData, packets, pool)) {
        if (sharingRules.PerPerDecoding(record))
            sharingRules.UpdateResult(record,
                                      sharingRules.PerDecoding(record, requests) == CASDecodeHelper::Verdict::kDecode);
    }
}

} // namespace
} // namespace vantu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    const vantu::CDiscardingTrace trace;
    vantu::CSimpleBufferPool pool;
    // The packet list is a temporary that dies with this statement. Under a name it would still
    // hold its buffers at the count below, which would then abort on input that held a packet.
    vantu::Run(vantu::SplitPackets({pData, size}, pool), pool);
    if (pool.OutstandingCount() != 0)
        std::abort();
    return 0;
}
