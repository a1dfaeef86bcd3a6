/*
 * Sorts received packets by payload type and passes them to the FEC or the data side of one
 * ClientRtpPacketProcess, which exists between Init and Uninit.
 */
#include "transport/fec/rs_fec_recover.h"

#include "transport/fec/client_rtp_packet_process.h"

namespace vantu {

// Defined here because destroying the unique_ptr needs the complete ClientRtpPacketProcess, which
// the header only declares.
CRsFECRecover::CRsFECRecover() = default;
CRsFECRecover::~CRsFECRecover() = default;

bool CRsFECRecover::Init()
{
    // Init puts the default back, so another type has to be set after it.
    m_uFecPayloadType = kDefaultFecPayloadType;
    m_pProcess.reset(new (std::nothrow) ClientRtpPacketProcess);
    return m_pProcess != nullptr;
}

void CRsFECRecover::Uninit()
{
    m_pProcess.reset();
}

bool CRsFECRecover::SetFecPayloadType(int8_t iPayloadType)
{
    if (iPayloadType < 0)
        return false;
    m_uFecPayloadType = static_cast<uint8_t>(iPayloadType);
    return true;
}

void CRsFECRecover::ProcessRtpPacket(CSimpleBuffer* pPacket, CSimpleBufferPool& pool, PacketList& recovered)
{
    // Before Init and after Uninit packets are ignored, as are those that do not parse.
    if (!m_pProcess || !pPacket)
        return;
    const std::optional<RtpPacket> packet = RtpParsePacket(pPacket->Bytes());
    if (!packet)
        return;

    const PacketList rebuilt = packet->pt == m_uFecPayloadType ? m_pProcess->ProcessFecPacket(*packet, pPacket, pool)
                                                               : m_pProcess->ProcessDataPacket(*packet, pPacket, pool);
    recovered.insert(recovered.end(), rebuilt.begin(), rebuilt.end());
}

} // namespace vantu
