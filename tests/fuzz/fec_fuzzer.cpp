// A run of packets through the FEC receiver, and as one layer through the FEC sender.

#include "fuzz/split_packets.h"
#include "transport/fec/fec_sender.h"
#include "transport/fec/rs_fec_recover.h"
#include "transport/rtp/fec_payload.h"

#include <algorithm>
#include <cstdlib>

using namespace vantu;

namespace {

void Run(const PacketList& packets, CSimpleBufferPool& pool)
{
    CRsFECRecover recover;
    if (!recover.Init())
        std::abort();
    PacketList made;
    // One receiver sees all packets in order, so groups can build up across them. What it makes is
    // gathered in one list.
    for (const BufferPtr& pPacket : packets)
        recover.ProcessRtpPacket(pPacket.Get(), pool, made);
    if (std::ranges::any_of(made, [](const BufferPtr& p) { return p->DataLength() > kFecMaxPacketSize; }))
        std::abort();

    RsFecPackerState state;
    // The index is that of the last loss threshold.
    RsFecPacker_ProtectLayer(state, packets, kFecLossThresholds.size() - 1, kDefaultFecPayloadType, pool, made);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    CSimpleBufferPool pool;
    Run(SplitPackets({pData, size}, pool), pool);
    // The split packets died with the statement above and the lists inside Run with that call, so
    // a buffer still out now has been kept by someone.
    if (pool.OutstandingCount() != 0)
        std::abort();
    return 0;
}
