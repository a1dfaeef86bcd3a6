#pragma once

#include "transport/fec/client_fec_rtp_packet_group.h"
#include "transport/fec/sequence_set.h"
#include "transport/rtp/rtp_packet.h"

namespace vantu {

// The state behind CRsFECRecover. A group is settled as soon as all its source packets are here, or as many packets
// of either kind as it has sources; what never settles is swept out as the sequence numbers move on.
class ClientRtpPacketProcess
{
public:
    // Both return the packets rebuilt. The parsed packet points into the buffer.
    PacketList ProcessFecPacket(const RtpPacket& packet, CSimpleBuffer* pBuffer, CSimpleBufferPool& pool);
    PacketList ProcessDataPacket(const RtpPacket& packet, CSimpleBuffer* pBuffer, CSimpleBufferPool& pool);

private:
    ClientFecRtpPacketGroup* FindGroupOf(uint16_t usSeq);
    PacketList Recover(const ClientFecRtpPacketGroup& group, CSimpleBufferPool& pool);
    void Settle(SequenceRange sources);
    void Age(uint16_t usSeq);
    void Sweep(uint16_t usSeq);

    ClientDataRtpPacketList m_data;
    std::map<uint16_t, ClientFecRtpPacketGroup> m_mapGroups; // by base sequence number
    CSequenceSet m_doneBases;
    CSequenceSet m_seenPackets;
    uint32_t m_ulCallsSinceSweep = 0;
    uint16_t m_usLastSweepSeq = 0;
};

} // namespace vantu
