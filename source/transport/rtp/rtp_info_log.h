#pragma once

#include "transport/rtp/rtp_packet.h"

#include <string>

namespace vantu {

// Describes each packet of one flow in a trace line. Used by one thread at a time.
class CRtpInfoLog
{
public:
    enum class Family
    {
        kCamera,
        kSharing, // as data or as video
        kDesktop,
    };

    enum class Flow
    {
        kSource,  // sent
        kReceive, // received
        kRecover, // rebuilt from FEC
    };

    // Sets the prefix of each line, such as "as_receive_rtp_info_42.txt". No file is written.
    void SetName(Family family, Flow flow, uint32_t ulSSRC);

    // Packets of any other type are described as FEC packets.
    void SetMediaPayloadType(uint8_t uPayloadType) { m_uMediaPayloadType = uPayloadType; }

    // Show element 3 and element 4. A malformed packet gives no line.
    void DumpVideoPacket(std::span<const uint8_t> packet) const;
    void DumpSharePacket(std::span<const uint8_t> packet) const;

private:
    enum class Element
    {
        kVideo,
        kSharing,
    };

    void Dump(std::span<const uint8_t> bytes, Element element) const;

    uint8_t m_uMediaPayloadType = kVideoPayloadType;
    std::string m_strName;
};

} // namespace vantu
