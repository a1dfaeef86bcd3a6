#pragma once

#include "transport/packet_list.h"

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
    bool Init();

    // Lets go of every packet held. Their pool must still exist.
    void Uninit();

    // Refuses a negative type.
    bool SetFecPayloadType(int8_t iPayloadType);
    uint8_t GetFecPayloadType() const;

    // Takes any received packet, keeping a reference for as long as it may be of use, and appends the packets that it
    // allowed to be rebuilt, in sequence order.
    void ProcessRtpPacket(CSimpleBuffer* pPacket, CSimpleBufferPool& pool, PacketList& recovered);

private:
    std::unique_ptr<ClientRtpPacketProcess> m_pProcess;
};

} // namespace vantu
