/*
 * Matches incoming source and FEC packets by sequence number and returns source packets that it
 * could rebuild. Either kind of packet may be the one that completes a group, so both entry points
 * store their packet, test the group and recover it if possible. Settle then drops the group's
 * packets and remembers its base, so that late FEC packets do not open it again. Age and Sweep
 * keep the stored state bounded as the sequence numbers advance.
 */
#include "transport/fec/client_rtp_packet_process.h"

#include "core/trace.h"
#include "transport/fec/fec_source.h"

namespace vantu {
namespace {

// Counts calls of Age, which FEC packets and newly stored data packets both make.
constexpr uint32_t kCallsPerSweep = 1000;

// How far from the current sequence number a sweep finds things stale.
constexpr uint16_t kStaleGroupDistance = 990;
constexpr uint16_t kStalePacketDistance = 1000;

// When few packets are protected, the sequence numbers could come full circle between two sweeps, and packets from
// the last round would pass for new ones. Moving this far forces a sweep.
constexpr uint16_t kMaxDistancePerSweep = 16384;

bool IsWellFormed(const FecHeader& header)
{
    // A group of 0 sources would count as complete with nothing to rebuild. An fec_num of 0 fails
    // too, as no index is below it.
    return header.src_num > 0 && header.src_num <= kFecMaxGroupSize && header.fec_num <= kFecMaxGroupSize &&
           header.idx < header.fec_num;
}

} // namespace

PacketList ClientRtpPacketProcess::ProcessFecPacket(const RtpPacket& packet, CSimpleBuffer* pBuffer,
                                                    CSimpleBufferPool& pool)
{
    const std::optional<FecPayload> fec = ParseFecPayload(packet.payload);
    if (!fec || !IsWellFormed(fec->header))
        return {};

    const uint16_t usBase = fec->header.base_seq;
    // Ageing comes before the group is looked up, because a sweep may erase groups and would leave
    // the reference below dangling.
    Age(usBase);
    if (m_doneBases.Contains(usBase))
        return {};

    // Opens the group on its first FEC packet. Later ones find it by the base and join it.
    ClientFecRtpPacketGroup& group = m_mapGroups.try_emplace(usBase, fec->header).first->second;
    if (!group.AddFecPacket(*fec, pBuffer) || !group.HasEnough(m_data))
        return {};

    Trace(kTraceInfo, "FEC ProcessFecPacket Recover,baseseq = %d, Start", usBase);
    PacketList rebuilt = Recover(group, pool);
    Trace(kTraceInfo, "FEC ProcessFecPacket Recover End");
    return rebuilt;
}

PacketList ClientRtpPacketProcess::ProcessDataPacket(const RtpPacket& packet, CSimpleBuffer* pBuffer,
                                                     CSimpleBufferPool& pool)
{
    const std::optional<LayerProtection> marks = FindProtection(packet);
    if (!marks)
        return {};
    // Tested before the protection flag, so unprotected packets also drive the forced sweep. A
    // full circle is 65536 numbers, four times this distance.
    if (IsDistant(packet.seq, m_usLastSweepSeq, kMaxDistancePerSweep))
        Sweep(packet.seq);
    // A repeated packet must stop here: its group may be settled already, and it would then sit in
    // the data list until a sweep.
    if (!marks->b_protect || m_seenPackets.Contains(packet.seq))
        return {};

    Age(packet.seq);
    m_seenPackets.Insert(packet.seq);
    m_data.Add(packet.seq, *marks, pBuffer);
    // A group complete by its marks needs no recovery, so its packets are released without waiting
    // for an FEC packet.
    if (const std::optional<SequenceRange> whole = m_data.FindWholeGroup(packet.seq))
        Settle(*whole);

    const ClientFecRtpPacketGroup* pGroup = FindGroupOf(packet.seq);
    if (!pGroup || !pGroup->HasEnough(m_data))
        return {};

    Trace(kTraceInfo, "FEC ProcessDataPacket Recover,baseseq = %d,src packet number = %d Start",
          pGroup->GetSources().usBase, pGroup->GetSources().ulCount);
    PacketList rebuilt = Recover(*pGroup, pool);
    Trace(kTraceInfo, "FEC ProcessDataPacket Recover End");
    return rebuilt;
}

// Only the nearest base at or before the packet, going round the circle, is considered.
ClientFecRtpPacketGroup* ClientRtpPacketProcess::FindGroupOf(uint16_t usSeq)
{
    if (m_mapGroups.empty())
        return nullptr;
    const auto after = m_mapGroups.upper_bound(usSeq);
    // When no base is at or before the packet, the highest one is nearest going round. With bases
    // 100 and 65530, packet 5 gets 65530 and lies at position 11, so it belongs there if the group
    // has at least 12 sources.
    ClientFecRtpPacketGroup& group = std::prev(after == m_mapGroups.begin() ? m_mapGroups.end() : after)->second;
    return group.GetSources().Contains(usSeq) ? &group : nullptr;
}

// The group is gone afterwards, whether or not it gave packets.
PacketList ClientRtpPacketProcess::Recover(const ClientFecRtpPacketGroup& group, CSimpleBufferPool& pool)
{
    // Must run before Settle, which erases the source packets it reads and destroys the group that
    // the reference names.
    PacketList rebuilt = group.Recover(m_data, pool);
    Settle(group.GetSources());
    return rebuilt;
}

// Takes the range by value, since the group it was read from may be erased here.
void ClientRtpPacketProcess::Settle(SequenceRange sources)
{
    m_data.Erase(sources);
    m_mapGroups.erase(sources.usBase);
    m_doneBases.Insert(sources.usBase);
}

void ClientRtpPacketProcess::Age(uint16_t usSeq)
{
    if (++m_ulCallsSinceSweep >= kCallsPerSweep)
        Sweep(usSeq);
}

void ClientRtpPacketProcess::Sweep(uint16_t usSeq)
{
    m_ulCallsSinceSweep = 0;
    m_usLastSweepSeq = usSeq;
    std::erase_if(m_mapGroups, [&](const auto& entry) {
        const bool bStale = IsDistant(entry.first, usSeq, kStaleGroupDistance);
        // A stale group takes its sources along. Its limit is lower than that for single packets,
        // so the sweep below does not first wear away a group that is still waiting.
        if (bStale)
            m_data.Erase(entry.second.GetSources());
        return bStale;
    });
    m_data.EraseDistant(usSeq, kStalePacketDistance);
    m_doneBases.EraseDistant(usSeq, kStalePacketDistance);
    m_seenPackets.EraseDistant(usSeq, kStalePacketDistance);
}

} // namespace vantu
