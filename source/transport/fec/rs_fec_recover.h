#pragma once

#include "transport/packet_list.h"
#include "transport/rtp/rtp_packet.h"

#include <memory>

namespace vantu {

class ClientRtpPacketProcess;

// Rebuilds a channel's lost packets from its FEC packets. It takes no lock.
class CRsFECRecover
{
public:
    CRsFECRecover();
    ~CRsFECRecover();

    // False when out of memory. The FEC payload type starts as 110.
    [[nodiscard]] bool Init();

    // Lets go of every packet held.
    void Uninit();

    // Refuses a negative type.
    [[nodiscard]] bool SetFecPayloadType(int8_t iPayloadType);
    uint8_t GetFecPayloadType() const { return m_uFecPayloadType; }

    // Takes any received packet, keeping a reference for as long as it may be of use, and appends the packets that it
    // allowed to be rebuilt, in sequence order.
    void ProcessRtpPacket(CSimpleBuffer* pPacket, CSimpleBufferPool& pool, PacketList& recovered);

private:
    std::unique_ptr<ClientRtpPacketProcess> m_pProcess;
    uint8_t m_uFecPayloadType = kDefaultFecPayloadType;
};

} // namespace vantu
