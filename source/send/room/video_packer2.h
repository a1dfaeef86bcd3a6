#pragma once

#include "send/packet/rtp_writer.h"
#include "transport/packet_list.h"

namespace vantu {

// Packs H.264 pictures as RFC 6184 says, in single NAL unit packets and FU-A fragments. For one thread.
class CVideoPacker2
{
public:
    using Nal = std::span<const uint8_t>;

    void Init(uint8_t uPayloadType, uint32_t ulSSRC);

    // The whole picture, or nothing when buffers run out. Empty units are left out.
    PacketList Pack(std::span<const Nal> nals, uint32_t ulTimestamp90K, CSimpleBufferPool& pool);

    void DumpToLog(const char* szTag) const;

private:
    [[nodiscard]] bool PackOneNal(Nal nal, bool bLastNal, CSimpleBufferPool& pool, PacketList& packets);
    TraceSite Site(const char* szOperation) const { return {this, "CVideoPacker2", szOperation}; }

    CRtpWriter m_writer;
};

} // namespace vantu
