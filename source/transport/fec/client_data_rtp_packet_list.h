#pragma once

#include "transport/packet_list.h"
#include "transport/rtp/rtp_header_extension.h"

#include <unordered_map>

namespace vantu {

// The consecutive sequence numbers of one FEC group's source packets.
struct SequenceRange
{
    uint16_t usBase;
    uint32_t ulCount;

    uint16_t At(uint32_t ulPosition) const { return static_cast<uint16_t>(usBase + ulPosition); }
    bool Contains(uint16_t usSeq) const { return static_cast<uint16_t>(usSeq - usBase) < ulCount; }
};

// The protected source packets that the FEC receiver holds until their group is settled.
class ClientDataRtpPacketList
{
public:
    void Add(uint16_t usSeq, const LayerProtection& marks, CSimpleBuffer* pPacket);

    // Null when the packet is not held.
    const CSimpleBuffer* Find(uint16_t usSeq) const;

    uint32_t Count(SequenceRange range) const;

    // The group around a packet, when it is all here from its start mark to its end mark.
    std::optional<SequenceRange> FindWholeGroup(uint16_t usSeq) const;

    void Erase(SequenceRange range);
    void EraseDistant(uint16_t usSeq, uint16_t usDistance);

private:
    struct Entry
    {
        BufferPtr pPacket;
        bool bStart;
        bool bEnd;
    };

    std::optional<uint32_t> CountStepsToMark(uint16_t usSeq, int iStep, bool Entry::*pbMark) const;

    std::unordered_map<uint16_t, Entry> m_mapPackets;
};

} // namespace vantu
