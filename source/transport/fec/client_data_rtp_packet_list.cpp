/*
 * Holds source packets by sequence number and answers which of a range are present. FindWholeGroup
 * walks outwards from one packet to the group's marks, without needing an FEC packet. Ranges may
 * run across 65535, since positions are cut back to 16 bits.
 */
#include "transport/fec/client_data_rtp_packet_list.h"

#include "transport/fec/fec_tables.h"
#include "transport/fec/sequence_set.h"

namespace vantu {

void ClientDataRtpPacketList::Add(uint16_t usSeq, const LayerProtection& marks, CSimpleBuffer* pPacket)
{
    // A packet already held under this number is replaced, marks included.
    m_mapPackets[usSeq] = {RefPtr(pPacket), marks.b_fec_start, marks.b_fec_end};
}

const CSimpleBuffer* ClientDataRtpPacketList::Find(uint16_t usSeq) const
{
    const auto it = m_mapPackets.find(usSeq);
    // The pointer is borrowed: it stays good while the entry is held, so not beyond an Erase that
    // covers it.
    return it == m_mapPackets.end() ? nullptr : it->second.pPacket.Get();
}

uint32_t ClientDataRtpPacketList::Count(SequenceRange range) const
{
    uint32_t ulHeld = 0;
    for (uint32_t i = 0; i < range.ulCount; ++i)
        ulHeld += m_mapPackets.contains(range.At(i));
    return ulHeld;
}

std::optional<SequenceRange> ClientDataRtpPacketList::FindWholeGroup(uint16_t usSeq) const
{
    // Forwards first: while packets arrive in order, that fails at the first step.
    const std::optional<uint32_t> ulAfter = CountStepsToMark(usSeq, 1, &Entry::bEnd);
    if (!ulAfter)
        return std::nullopt;
    const std::optional<uint32_t> ulBefore = CountStepsToMark(usSeq, -1, &Entry::bStart);
    if (!ulBefore)
        return std::nullopt;
    // With marks at 10 and 13 and packet 12 given, one step forwards and two back yield base 10
    // and count 2 + 1 + 1 = 4.
    return SequenceRange{static_cast<uint16_t>(usSeq - *ulBefore), *ulBefore + 1 + *ulAfter};
}

void ClientDataRtpPacketList::Erase(SequenceRange range)
{
    // Numbers that are not held are passed over, so a partly filled group can be erased as well.
    for (uint32_t i = 0; i < range.ulCount; ++i)
        m_mapPackets.erase(range.At(i));
}

void ClientDataRtpPacketList::EraseDistant(uint16_t usSeq, uint16_t usDistance)
{
    std::erase_if(m_mapPackets, [&](const auto& entry) { return IsDistant(entry.first, usSeq, usDistance); });
}

// Nothing when a packet on the way is missing.
std::optional<uint32_t> ClientDataRtpPacketList::CountStepsToMark(uint16_t usSeq, int iStep, bool Entry::*pbMark) const
{
    // The packet itself is tested at step 0, so one with both marks is a group of its own.
    // Stepping back from 0 gives 65535. The bound ends the walk when no mark turns up.
    for (uint32_t ulSteps = 0; ulSteps < kFecMaxGroupSize; ++ulSteps, usSeq += iStep) {
        const auto it = m_mapPackets.find(usSeq);
        if (it == m_mapPackets.end())
            break;
        if (it->second.*pbMark)
            return ulSteps;
    }
    return std::nullopt;
}

} // namespace vantu
