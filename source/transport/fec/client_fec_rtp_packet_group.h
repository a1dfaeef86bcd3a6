#pragma once

#include "transport/fec/client_data_rtp_packet_list.h"
#include "transport/rtp/fec_payload.h"

#include <map>

namespace vantu {

// The FEC packets received for one group. Its source packets stay in the data list and are looked up there each time,
// because ageing or an overlapping group may take them away.
class ClientFecRtpPacketGroup
{
public:
    explicit ClientFecRtpPacketGroup(const FecHeader& header);

    SequenceRange GetSources() const { return m_sources; }

    // False for an index that the group already has. The payload points into the packet.
    [[nodiscard]] bool AddFecPacket(const FecPayload& payload, CSimpleBuffer* pPacket);

    bool HasEnough(const ClientDataRtpPacketList& data) const;

    // The missing source packets: all of them, or none when the inputs do not add up.
    PacketList Recover(const ClientDataRtpPacketList& data, CSimpleBufferPool& pool) const;

private:
    struct Inputs;

    struct FecPacket
    {
        BufferPtr pPacket;
        FecPayload payload;
    };

    void CollectSources(const ClientDataRtpPacketList& data, Inputs& inputs) const;
    void CollectParity(Inputs& inputs) const;

    SequenceRange m_sources;
    uint32_t m_ulFecCount;
    std::map<uint8_t, FecPacket> m_mapFecPackets; // by index
};

} // namespace vantu
